# The same tree as the release after this one, for the installer's upgrade check: included at the
# end of project() (-DCMAKE_PROJECT_TalmoorVersionConfig_INCLUDE=<this file>), it adds one to the
# version's last field wherever project() put the version.
math(EXPR PROJECT_VERSION_TWEAK "${PROJECT_VERSION_TWEAK} + 1")
set(PROJECT_VERSION
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK})
set(TalmoorVersionConfig_VERSION ${PROJECT_VERSION})
set(TalmoorVersionConfig_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
set(CMAKE_PROJECT_VERSION ${PROJECT_VERSION})
set(CMAKE_PROJECT_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
set(CMAKE_PROJECT_VERSION ${PROJECT_VERSION} CACHE STATIC "Value Computed by CMake" FORCE)
