# Packages made by cpack in a build folder: elsewhere than on Windows a tarball. The Windows
# installer and portable zip: cmake/WindowsPackages.cmake; the Debian packages: debian/.
set(CPACK_PACKAGE_NAME talmoor-version-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Reads the version stamp of a Talmoor client executable, tells whether it is consistent, "
       "and writes a new version with its check value: a desktop window, talmoor-version-config, "
       "and a command line for build pipelines, talmoor-stamp.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # The Windows packages have one road, the windows_packages target: cpack makes none there, so
    # that no second zip, different from the portable one, comes beside it.
    if(TARGET talmoor-version-config)
        include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackages.cmake)
    endif()
    return()
else()
    # The Debian packages come from debian/, built with Debian's own tools by
    # scripts/build-debian-packages; cpack here makes only a tarball of what is installed.
    set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
