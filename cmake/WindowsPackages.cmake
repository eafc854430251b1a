# The Windows packages, made on any machine by `cmake --build <folder> --target windows_packages`
# (scripts/package-windows does it all): an MSI installer built by wixl from msitools, and a
# portable zip of the same two programs, both holding the programs stripped of their symbols.
find_program(TALMOOR_WIXL wixl)
set(stage ${CMAKE_BINARY_DIR}/windows-packages)
set(program_folder ${stage}/programs)
set(programs ${program_folder}/talmoor-version-config.exe ${program_folder}/talmoor-stamp.exe)
set(package_name talmoor-version-config-${PROJECT_VERSION}-x64)
set(msi ${stage}/${package_name}.msi)
set(zip ${stage}/${package_name}-portable.zip)

# wixl takes paths relative to the folder it runs in only: the script and the icon go there.
set(wxs ${stage}/talmoor-version-config.wxs)
configure_file(${PROJECT_SOURCE_DIR}/resources/talmoor-version-config.wxs.in ${wxs} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/icons/talmoor-version-config.ico ${stage} COPYONLY)

add_custom_command(OUTPUT ${programs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${program_folder}
    COMMAND ${CMAKE_STRIP} -o ${program_folder}/talmoor-version-config.exe
            $<TARGET_FILE:talmoor-version-config>
    COMMAND ${CMAKE_STRIP} -o ${program_folder}/talmoor-stamp.exe
            $<TARGET_FILE:talmoor-stamp>
    DEPENDS talmoor-version-config talmoor-stamp VERBATIM)
add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${program_folder}
            ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip talmoor-version-config.exe talmoor-stamp.exe
    DEPENDS ${programs} VERBATIM)
set(packages ${zip})
if(TALMOOR_WIXL)
    add_custom_command(OUTPUT ${msi}
        COMMAND ${TALMOOR_WIXL} --arch x64 --output ${msi} ${wxs}
        WORKING_DIRECTORY ${stage} DEPENDS ${programs} ${wxs} VERBATIM)
    list(APPEND packages ${msi})
else()
    message(STATUS "wixl (Debian's wixl package) not found: no MSI installer, only the zip")
endif()
add_custom_target(windows_packages DEPENDS ${packages})
