# Cross-builds the Windows programs with Debian's MinGW-w64, posix thread model (std::thread and
# std::mutex need it). Use: cmake -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# It only names the target and its compilers, so it also serves scripts/build-qt-mingw for Qt
# itself; what the project needs on top when cross-compiling is in cmake/CrossWindows.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALMOOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALMOOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALMOOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TALMOOR_MINGW_TRIPLE}-windres)

# Look for libraries and headers of the target only; programs come from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TALMOOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) is linked in, so each .exe runs on
# its own under Wine or on a bare Windows machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
