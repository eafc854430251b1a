# Flags shared by every target of the project; each target opts in with talmoor_target_defaults().
add_library(talmoor_defaults INTERFACE)
if(WIN32)
    # The system's UTF-16 API, without the min and max macros and the seldom used headers.
    target_compile_definitions(talmoor_defaults INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
endif()
if(MINGW)
    # Windows 10 or later, where Windows reads it first: the header's system versions (GNU ld
    # writes 5.2 otherwise, while Qt 6 needs what Windows 10 brought).
    target_link_options(talmoor_defaults INTERFACE
        -Wl,--major-subsystem-version,10,--minor-subsystem-version,0
        -Wl,--major-os-version,10,--minor-os-version,0)
    # No link time in the header, so that one commit built twice gives the same bytes (and so
    # the same CheckSum); and aware of terminal servers, so that Windows runs the programs there
    # as they are, without the compatibility layer it puts under programs that do not say so.
    target_link_options(talmoor_defaults INTERFACE -Wl,--no-insert-timestamp -Wl,--tsaware)
endif()
if(NOT MSVC)
    # The checkout's and the build folder's names stay out of the programs (in the file names
    # that assertions and the like carry), so that they neither tell where they were built nor
    # differ between two folders. The debug information keeps them, for the debugger's sake.
    target_compile_options(talmoor_defaults INTERFACE
        -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
        -fmacro-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()
if(MSVC)
    # Sources are UTF-8; the warning level matches GCC's -Wall -Wextra -Wconversion.
    target_compile_options(talmoor_defaults INTERFACE /W4 /permissive- /utf-8)
    if(TALMOOR_WARNINGS_AS_ERRORS)
        target_compile_options(talmoor_defaults INTERFACE /WX)
    endif()
    if(TALMOOR_SANITIZE)
        target_compile_options(talmoor_defaults INTERFACE /fsanitize=address)
    endif()
else()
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
endif()

# Hardening as Debian builds its packages, for every build of the programs on Linux and its kin,
# not only the packaged one: position-independent executables (so that their addresses are
# random), the stack protector, checked string and memory functions where the optimiser can see
# their sizes, and relocations read-only once the program has started (full RELRO with BIND_NOW).
# The sanitizer builds go without: their runtimes replace the same functions.
if(NOT WIN32 AND NOT MSVC AND NOT TALMOOR_SANITIZE)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    target_compile_options(talmoor_defaults INTERFACE -fstack-protector-strong
                                                      -fstack-clash-protection)
    # Checked functions need the optimiser, and a package build may define the macro already.
    if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS}" MATCHES "_FORTIFY_SOURCE")
        target_compile_definitions(talmoor_defaults INTERFACE
                                   $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
    target_link_options(talmoor_defaults INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

# Link-time optimisation for the command-line tool and the two libraries it is made of, in every
# build but Debug and the sanitizers': optimised as one program, the tool's code is a third smaller
# and every run of a pipeline maps fewer pages at start (bench/RESULTS.md has the figures). A
# program linked the usual way from these libraries, the window or a test, has the linker
# optimise their part of it just the same.
if(NOT TALMOOR_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    include(CheckIPOSupported)
    check_ipo_supported(RESULT TALMOOR_HAVE_LINK_TIME_OPTIMISATION LANGUAGES CXX)
endif()

function(talmoor_optimise_at_link target)
    if(TALMOOR_HAVE_LINK_TIME_OPTIMISATION)
        set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
    endif()
endfunction()

function(talmoor_target_defaults target)
    target_link_libraries(${target} PRIVATE talmoor_defaults)
endfunction()
