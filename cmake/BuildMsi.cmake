# Builds the MSI installer from its source with wixl, run by the windows_packages target
# (cmake/WindowsPackages.cmake) as
#   cmake -DSTAGE=<folder> -DWXS=<file> -DMSI=<file> -DWIXL=<wixl> -DMSIBUILD=<msibuild>
#         -DAT_PACKAGE_DATE=<command prefix> -DTOUCH=<touch> -DEPOCH=<seconds>
#         -DNAMESPACE=<UUID> -DTITLE=<text> -DAUTHOR=<text> -P BuildMsi.cmake
# where AT_PACKAGE_DATE runs a command with the clock stopped at the package date.
# The same files give the same package, byte for byte: the product and package codes are
# name-based UUIDs of what the package holds (the programs, the licences, the source and the
# icon), so another build of anything else gets new ones; the files go into the cabinet with the
# package date as their time; and wixl, which writes the time it runs into the package's summary,
# runs with the clock stopped at that date.
file(GLOB contents ${STAGE}/programs/*)
list(SORT contents)
set(fingerprint "")
foreach(file IN LISTS contents WXS)
    file(SHA256 ${file} hash)
    get_filename_component(name ${file} NAME)
    string(APPEND fingerprint "${name} ${hash}\n")
endforeach()
file(SHA256 ${STAGE}/talmoor-version-config.ico hash)
string(APPEND fingerprint "icon ${hash}\n")
string(UUID product_code NAMESPACE ${NAMESPACE} NAME "product\n${fingerprint}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${NAMESPACE} NAME "package\n${fingerprint}" TYPE SHA1 UPPER)

# wixl reads the files from paths relative to the folder it runs in: a copy with the package date.
set(input ${STAGE}/msi-input)
file(REMOVE_RECURSE ${input})
file(COPY ${STAGE}/programs ${STAGE}/talmoor-version-config.ico DESTINATION ${input})
file(GLOB_RECURSE copies ${input}/*)

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${input} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status})")
    endif()
endfunction()
run(${TOUCH} -d @${EPOCH} ${copies})
run(${AT_PACKAGE_DATE}
    ${WIXL} --arch x64 --define ProductCode=${product_code} --output ${MSI} ${WXS})
# msibuild sets the title and subject alike. The template holds a semicolon, which a list passed
# on through run() would part: so this one is run as it is, the semicolon escaped in a variable.
set(template "x64\;1033")
execute_process(COMMAND ${AT_PACKAGE_DATE} ${MSIBUILD} ${MSI}
                        -s ${TITLE} ${AUTHOR} ${template} "{${package_code}}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "msibuild could not write the package's summary (${status})")
endif()
