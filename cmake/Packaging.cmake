# Packages made by cpack in a build folder: on Debian and its kin a .deb named
# talmoor-version-config_<version>_<arch>.deb, holding both programs, the icons and the desktop
# entry; on Windows a .zip of what was built. The Windows installer: cmake/WindowsPackages.cmake.
set(CPACK_PACKAGE_NAME talmoor-version-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Reads the version stamp of a Talmoor client executable, tells whether it is consistent, "
       "and writes a new version with its check value: a desktop window, talmoor-version-config, "
       "and a command line for build pipelines, talmoor-stamp.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(TARGET talmoor-version-config)
        include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackages.cmake)
    endif()
else()
    set(TALMOOR_PACKAGE_MAINTAINER "Talmoor Version Config maintainers <maintainers@example.invalid>"
        CACHE STRING "Maintainer named in the Debian package")
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALMOOR_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    # The libraries the window links (Qt, the C++ runtime) become dependencies, found by
    # dpkg-shlibdeps from the dpkg-dev package; talmoor-stamp is linked statically and needs none.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The faces the window is laid out for, added to those: Liberation Sans for the controls and
    # Liberation Mono for the version label. Without them a face measured to fit stands in.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
endif()

include(CPack)
