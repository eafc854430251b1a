# Flags shared by every target of the project; each target opts in with talmoor_target_defaults().
add_library(talmoor_defaults INTERFACE)
target_compile_options(talmoor_defaults INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                  -Wsign-conversion)
if(TALMOOR_WARNINGS_AS_ERRORS)
    target_compile_options(talmoor_defaults INTERFACE -Werror)
endif()
if(TALMOOR_SANITIZE)
    set(_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(talmoor_defaults INTERFACE ${_sanitizers})
    target_link_options(talmoor_defaults INTERFACE ${_sanitizers})
endif()

function(talmoor_target_defaults target)
    target_link_libraries(${target} PRIVATE talmoor_defaults)
endfunction()
