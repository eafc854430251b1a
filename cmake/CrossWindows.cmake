# What the project needs on top of cmake/mingw-w64.cmake when it cross-builds for Windows; the
# top-level CMakeLists.txt includes it only then. A toolchain file is read again for each of
# CMake's trial compilations, so nothing here belongs in one.
#
# The window needs a Qt for MinGW: TALMOOR_QT_MINGW names the static one scripts/build-qt-mingw
# prints. Without one, build only the core and talmoor-stamp (-DTALMOOR_BUILD_WINDOW=OFF).

# Test programs run under Wine; CTest and gtest_discover_tests start them through it. They are
# listed when CTest runs rather than when they are built, so that building needs no Wine prefix.
find_program(TALMOOR_WINE wine)
if(TALMOOR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TALMOOR_WINE})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# nlohmann-json is header-only, so Debian's copy serves Windows too. Its own package files would
# put all of /usr/include on the include path, where glibc's headers would shadow MinGW's; a
# folder holding just the library stands in for it.
function(talmoor_host_header_package package target header_dir)
    set(stage ${CMAKE_BINARY_DIR}/host-headers)
    file(MAKE_DIRECTORY ${stage}/include ${stage}/${package})
    file(CREATE_LINK /usr/include/${header_dir} ${stage}/include/${header_dir} SYMBOLIC)
    file(WRITE ${stage}/${package}/${package}Config.cmake
         "if(NOT TARGET ${target})\n"
         "    add_library(${target} INTERFACE IMPORTED)\n"
         "    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${stage}/include)\n"
         "endif()\n")
    set(${package}_DIR ${stage}/${package} CACHE PATH "Header-only ${package} for Windows builds" FORCE)
endfunction()
talmoor_host_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)

set(TALMOOR_QT_MINGW "" CACHE PATH "A static Qt for MinGW (from scripts/build-qt-mingw)")
set(TALMOOR_QT_HOST_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH
    "The host Qt's CMake packages, for its moc, rcc and uic")
if(TALMOOR_QT_MINGW)
    # Qt's libraries are the target's, found inside the root; its tools are the host's.
    list(APPEND CMAKE_FIND_ROOT_PATH ${TALMOOR_QT_MINGW})
    list(APPEND CMAKE_PREFIX_PATH ${TALMOOR_QT_MINGW})
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR ${TALMOOR_QT_HOST_CMAKE_DIR})
endif()
