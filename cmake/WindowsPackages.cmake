# The Windows packages, made on any machine by `cmake --build <folder> --target windows_packages`
# (scripts/package-windows does it all): an MSI installer built by wixl from msitools, and a
# portable zip. Both hold the programs stripped of their symbols and the licences; the zip has one
# top folder, with a short README besides.
find_program(TALMOOR_WIXL wixl)
find_program(TALMOOR_MSIBUILD msibuild)
set(stage ${CMAKE_BINARY_DIR}/windows-packages)
set(program_folder ${stage}/programs)
set(package_name talmoor-version-config-${PROJECT_VERSION}-x64)
set(msi ${stage}/${package_name}.msi)
set(zip ${stage}/${package_name}-portable.zip)
# Windows Installer compares the first three fields of a product version only, and the project's
# releases differ in the fourth: the package takes the first, second and fourth (1.0.0.3 is 1.0.3).
set(TALMOOR_MSI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_TWEAK})
# The same for every version, so that each package finds the others.
set(TALMOOR_UPGRADE_CODE 92199CD2-7D1C-478C-BB99-F7E2F4FC44C5)

# wixl takes paths relative to the folder it runs in only: the script and the icon go there.
set(wxs ${stage}/talmoor-version-config.wxs)
configure_file(${PROJECT_SOURCE_DIR}/resources/talmoor-version-config.wxs.in ${wxs} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/icons/talmoor-version-config.ico ${stage} COPYONLY)
set(readme ${stage}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/resources/portable-README.txt.in ${readme} @ONLY)

# The licences under the names Windows opens as text.
set(licences ${program_folder}/LICENSE.txt ${program_folder}/THIRD-PARTY-NOTICES.txt)
set(programs ${program_folder}/talmoor-version-config.exe ${program_folder}/talmoor-stamp.exe)
add_custom_command(OUTPUT ${programs} ${licences}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${program_folder}
    COMMAND ${CMAKE_STRIP} -o ${program_folder}/talmoor-version-config.exe
            $<TARGET_FILE:talmoor-version-config>
    COMMAND ${CMAKE_STRIP} -o ${program_folder}/talmoor-stamp.exe
            $<TARGET_FILE:talmoor-stamp>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${program_folder}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md
            ${program_folder}/THIRD-PARTY-NOTICES.txt
    DEPENDS talmoor-version-config talmoor-stamp ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md VERBATIM)

# The zip's one folder, named as the zip is, made afresh each time so that nothing old stays in it.
set(zip_folder ${stage}/zip/${package_name})
add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/zip ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${licences} ${readme} ${zip_folder}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}/zip
            ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${package_name}
    DEPENDS ${programs} ${licences} ${readme} VERBATIM)
set(packages ${zip})

if(TALMOOR_WIXL AND TALMOOR_MSIBUILD)
    # What wixl does not write, put into the tables afterwards:
    # - each program's version in the File table, which Windows Installer compares with an
    #   installed file's to decide whether to replace it;
    # - the PATH entry: its row in the Environment table (the folder set at the end of the system's
    #   PATH, taken away at removal), the actions that write and remove it, and the condition of
    #   its component;
    # - a build of the same version replacing the installed one instead of going in beside it (the
    #   upgrade row's attributes: migrate features, maximum included);
    # - the install folder and the PATH choice among the properties that a per-machine install
    #   takes from the command line.
    # A list would part a value at its semicolons; the generator expression puts them in only when
    # the command is written.
    set(program_version "Version = '${PROJECT_VERSION}', Language = '2057'")
    set(secure WIX_DOWNGRADE_DETECTED WIX_UPGRADE_DETECTED INSTALLDIR ADD_TO_PATH)
    list(JOIN secure "$<SEMICOLON>" secure)
    set(additions
        "UPDATE `File` SET ${program_version} WHERE `File` = 'WindowExe'"
        "UPDATE `File` SET ${program_version} WHERE `File` = 'StampExe'"
        "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
        "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PathEntry', '=-*PATH', '[~]$<SEMICOLON>[INSTALLDIR]', 'PathEntry')"
        "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
        "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
        "UPDATE `Component` SET `Condition` = 'ADD_TO_PATH = \"1\"' WHERE `Component` = 'PathEntry'"
        "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
        "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${TALMOOR_UPGRADE_CODE}}', '${TALMOOR_MSI_VERSION}', 513, 'WIX_UPGRADE_DETECTED')"
        "UPDATE `Property` SET `Value` = '${secure}' WHERE `Property` = 'SecureCustomProperties'")
    set(queries)
    foreach(addition IN LISTS additions)
        list(APPEND queries -q "${addition}")
    endforeach()
    add_custom_command(OUTPUT ${msi}
        COMMAND ${TALMOOR_WIXL} --arch x64 --output ${msi} ${wxs}
        COMMAND ${TALMOOR_MSIBUILD} ${msi} ${queries}
        WORKING_DIRECTORY ${stage} DEPENDS ${programs} ${licences} ${wxs} VERBATIM)
    list(APPEND packages ${msi})
else()
    message(STATUS "wixl and msibuild (Debian's wixl and msitools) not found: no MSI installer, only the zip")
endif()
add_custom_target(windows_packages DEPENDS ${packages})
