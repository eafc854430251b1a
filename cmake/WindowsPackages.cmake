# The Windows packages, made on any machine by `cmake --build <folder> --target windows_packages`
# (scripts/package-windows does it all): an MSI installer built by wixl from msitools, and a
# portable zip. Both hold the programs stripped of their symbols and the licences as Windows text
# (CRLF); the zip has one top folder, with a short README besides. One commit built twice, in any
# two folders at any two times, gives the same bytes: every date in them is the last commit's
# (SOURCE_DATE_EPOCH where it is set), and the installer's codes are made from what it holds.
find_program(TALMOOR_WIXL wixl)
find_program(TALMOOR_MSIBUILD msibuild)
find_program(TALMOOR_FAKETIME faketime)
find_program(TALMOOR_TOUCH touch)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(stage ${CMAKE_BINARY_DIR}/windows-packages)
set(program_folder ${stage}/programs)
set(package_name talmoor-version-config-${PROJECT_VERSION}-x64)
set(msi ${stage}/${package_name}.msi)
set(zip ${stage}/${package_name}-portable.zip)
# The product version Windows Installer compares, every field of the project's kept in order; a
# version that has none stops the build here rather than making a package that upgrades wrongly.
include(${CMAKE_CURRENT_LIST_DIR}/InstallerVersion.cmake)
talmoor_installer_version(${PROJECT_VERSION} TALMOOR_MSI_VERSION why_no_msi_version)
if(NOT TALMOOR_MSI_VERSION)
    message(FATAL_ERROR "No Windows installer can be made: ${why_no_msi_version}")
endif()
# The same for every version, so that each package finds the others.
set(TALMOOR_UPGRADE_CODE 92199CD2-7D1C-478C-BB99-F7E2F4FC44C5)
# The program list's links: the project's page, and its README for help.
set(TALMOOR_HOMEPAGE https://talmoor-version-config.example.org/)
set(TALMOOR_HELP_LINK ${TALMOOR_HOMEPAGE}README.md)

# The date every file in the packages carries: the last commit's, unless SOURCE_DATE_EPOCH says;
# in a source without git (an unpacked archive), the newest release's date in debian/changelog,
# which is where dpkg-buildpackage takes the Debian packages' date from.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog release_line REGEX "^ -- .*>  "
         LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" release_date "${release_line}")
    execute_process(COMMAND date -u -d "${release_date}" +%s
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The Windows packages take their date from the last commit or from "
                        "debian/changelog, and found neither: set SOURCE_DATE_EPOCH")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP package_date "%Y-%m-%d %H:%M:%S" UTC)

# wixl takes paths relative to the folder it runs in only: the icon goes beside the programs.
set(wxs ${stage}/talmoor-version-config.wxs)
configure_file(${PROJECT_SOURCE_DIR}/resources/talmoor-version-config.wxs.in ${wxs} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/icons/talmoor-version-config.ico ${stage} COPYONLY)
set(readme ${stage}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/resources/portable-README.txt.in ${readme} @ONLY
               NEWLINE_STYLE CRLF)

# The licences under the names Windows opens as text, the notices as plain text.
set(windows_text ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/windows-text.py)
set(licences ${program_folder}/LICENSE.txt ${program_folder}/THIRD-PARTY-NOTICES.txt)
set(programs ${program_folder}/talmoor-version-config.exe ${program_folder}/talmoor-stamp.exe)
add_custom_command(OUTPUT ${programs} ${licences}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${program_folder}
    # strip writes a time into the header: the package date's, not the current one.
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} ${CMAKE_STRIP}
            -o ${program_folder}/talmoor-version-config.exe $<TARGET_FILE:talmoor-version-config>
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} ${CMAKE_STRIP}
            -o ${program_folder}/talmoor-stamp.exe $<TARGET_FILE:talmoor-stamp>
    COMMAND ${windows_text} ${PROJECT_SOURCE_DIR}/LICENSE ${program_folder}/LICENSE.txt
    COMMAND ${windows_text} --markdown --rename LICENSE=LICENSE.txt
            ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md ${program_folder}/THIRD-PARTY-NOTICES.txt
    DEPENDS talmoor-version-config talmoor-stamp ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md ${CMAKE_CURRENT_LIST_DIR}/windows-text.py
            VERBATIM)

# The zip's one folder, named as the zip is, its files named one by one so that their order is
# the same whatever a folder lists first, all with the package date (cmake/reproducible-zip.py).
set(zip_entries)
foreach(file IN LISTS licences readme programs)
    get_filename_component(name ${file} NAME)
    list(APPEND zip_entries ${package_name}/${name})
endforeach()
list(SORT zip_entries)
add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/zip/${package_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${licences} ${readme} ${stage}/zip/${package_name}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/reproducible-zip.py ${zip} ${epoch}
            ${stage}/zip ${zip_entries}
    DEPENDS ${programs} ${licences} ${readme} ${CMAKE_CURRENT_LIST_DIR}/reproducible-zip.py
    VERBATIM)
set(packages ${zip})

if(TALMOOR_WIXL AND TALMOOR_MSIBUILD AND TALMOOR_FAKETIME AND TALMOOR_TOUCH)
    # What wixl does not write, put into the tables afterwards:
    # - each program's version in the File table, which Windows Installer compares with an
    #   installed file's to decide whether to replace it, and no hash for them (the MsiFileHash
    #   table is for files without a version);
    # - the PATH entry: its row in the Environment table (the folder set at the end of the system's
    #   PATH, taken away at removal), the actions that write and remove it, and the condition of
    #   its component;
    # - the installed product of an earlier version, or an earlier build of this one, removed
    #   before anything of this one is installed (right after InstallValidate, where wixl puts it
    #   after InstallFinalize): so every file comes from this package even where its version
    #   equals the installed file's, and an install folder given anew takes the whole product;
    # - the upgrade row's attributes: migrate features, and the maximum included, so that a
    #   rebuild of the same version is found and replaced rather than installed beside it;
    # - the refusal of an ADD_TO_PATH that is none of 1, 0, yes, no, true and false (any case),
    #   after the actions that take the spellings (resources/talmoor-version-config.wxs.in), in
    #   both sequences, so that the message comes before anything is changed;
    # - the install folder and the PATH choice among the properties that a per-machine install
    #   takes from the command line.
    # A list would part a value at its semicolons; the generator expression puts them in only when
    # the command is written.
    set(path_refusal "ADD_TO_PATH must be 1, 0, yes, no, true or false (in any case), not \"[ADD_TO_PATH]\".")
    set(program_version "Version = '${PROJECT_VERSION}', Language = '2057'")
    set(secure WIX_DOWNGRADE_DETECTED WIX_UPGRADE_DETECTED INSTALLDIR ADD_TO_PATH)
    list(JOIN secure "$<SEMICOLON>" secure)
    set(additions
        "UPDATE `File` SET ${program_version} WHERE `File` = 'WindowExe'"
        "UPDATE `File` SET ${program_version} WHERE `File` = 'StampExe'"
        "DELETE FROM `MsiFileHash` WHERE `File_` = 'WindowExe'"
        "DELETE FROM `MsiFileHash` WHERE `File_` = 'StampExe'"
        "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
        "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PathEntry', '=-*PATH', '[~]$<SEMICOLON>[INSTALLDIR]', 'PathEntry')"
        "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
        "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
        "UPDATE `InstallExecuteSequence` SET `Sequence` = 1401 WHERE `Action` = 'RemoveExistingProducts'"
        "UPDATE `Component` SET `Condition` = 'ADD_TO_PATH = \"1\"' WHERE `Component` = 'PathEntry'"
        "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
        "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${TALMOOR_UPGRADE_CODE}}', '${TALMOOR_MSI_VERSION}', 513, 'WIX_UPGRADE_DETECTED')"
        "UPDATE `Property` SET `Value` = '${secure}' WHERE `Property` = 'SecureCustomProperties'"
        "INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('RefusePathChoice', 19, '${path_refusal}')")
    foreach(sequence InstallExecuteSequence InstallUISequence)
        list(APPEND additions "INSERT INTO `${sequence}` (`Action`, `Condition`, `Sequence`) VALUES ('RefusePathChoice', 'ADD_TO_PATH <> \"1\" AND ADD_TO_PATH <> \"0\"', 56)")
    endforeach()
    set(queries)
    foreach(addition IN LISTS additions)
        list(APPEND queries -q "${addition}")
    endforeach()
    # msitools writes the time it reads into the package's summary and knows no SOURCE_DATE_EPOCH,
    # so its tools run with the clock stopped at the package date (faketime -f, an absolute date).
    # faketime's plain form only sets the clock back by whole seconds and lets it run: a tool that
    # read it once the second faketime started in had ended wrote the next second. The monotonic
    # clock goes into no file and stays real, so that nothing waiting on it waits for ever.
    set(at_package_date ${CMAKE_COMMAND} -E env TZ=UTC ${TALMOOR_FAKETIME} --exclude-monotonic
        -f ${package_date})
    add_custom_command(OUTPUT ${msi}
        COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DWXS=${wxs} -DMSI=${msi} -DWIXL=${TALMOOR_WIXL}
                -DMSIBUILD=${TALMOOR_MSIBUILD} "-DAT_PACKAGE_DATE=${at_package_date}"
                -DTOUCH=${TALMOOR_TOUCH} -DEPOCH=${epoch} -DNAMESPACE=${TALMOOR_UPGRADE_CODE}
                "-DTITLE=${TALMOOR_PRODUCT_NAME}" "-DAUTHOR=${TALMOOR_PUBLISHER}"
                -P ${CMAKE_CURRENT_LIST_DIR}/BuildMsi.cmake
        COMMAND ${at_package_date} ${TALMOOR_MSIBUILD} ${msi} ${queries}
        WORKING_DIRECTORY ${stage}
        DEPENDS ${programs} ${licences} ${wxs} ${CMAKE_CURRENT_LIST_DIR}/BuildMsi.cmake VERBATIM)
    list(APPEND packages ${msi})
else()
    message(STATUS "wixl, msibuild, faketime or touch (Debian's wixl, msitools, faketime, coreutils) not found: no MSI installer, only the zip")
endif()
add_custom_target(windows_packages DEPENDS ${packages})
