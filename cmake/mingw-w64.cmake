# Cross-builds the Windows programs with Debian's MinGW-w64, posix thread model (std::thread and
# std::mutex need it). Use: cmake -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#                                  -DTALMOOR_BUILD_WINDOW=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALMOOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALMOOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALMOOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TALMOOR_MINGW_TRIPLE}-windres)

# Look for libraries and headers of the target only; programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TALMOOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) is linked in, so each .exe runs on
# its own under Wine or on a bare Windows machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine; CTest and gtest_discover_tests start them through it. They are
# listed when CTest runs rather than when they are built, so that building needs no Wine prefix.
find_program(TALMOOR_WINE wine)
if(TALMOOR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TALMOOR_WINE})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# CLI11 and nlohmann-json are header-only, so Debian's copies serve Windows too. Their own
# package files would put all of /usr/include on the include path, where glibc's headers would
# shadow MinGW's; a folder holding just the two libraries stands in for it.
function(talmoor_host_header_package package target header_dir)
    set(stage ${CMAKE_BINARY_DIR}/host-headers)
    file(MAKE_DIRECTORY ${stage}/include ${stage}/${package})
    file(CREATE_LINK /usr/include/${header_dir} ${stage}/include/${header_dir} SYMBOLIC)
    file(WRITE ${stage}/${package}/${package}Config.cmake
         "if(NOT TARGET ${target})\n"
         "    add_library(${target} INTERFACE IMPORTED)\n"
         "    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${stage}/include)\n"
         "endif()\n")
    set(${package}_DIR ${stage}/${package} CACHE PATH "Header-only ${package} for Windows builds")
endfunction()
if(CMAKE_BINARY_DIR AND NOT CMAKE_BINARY_DIR MATCHES "CMakeFiles/CMakeScratch|CMakeTmp")
    talmoor_host_header_package(CLI11 CLI11::CLI11 CLI)
    talmoor_host_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
endif()
