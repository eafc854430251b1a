# The Windows installer's product versions keep the project's releases in order: each version of
# the table, taken in release order, maps to a product version greater than the one before, and
# the versions that have none are refused with a reason. Run with
#   cmake -DSOURCE=<checkout> -P installer-version-order.cmake
include(${SOURCE}/cmake/InstallerVersion.cmake)

# Release order, with the edges of every field and the cases a fold of fewer fields gets wrong
# (1.0.0.4 against 1.0.1.0, 1.0.0.3 against 1.0.1.3).
set(in_release_order
    0.0.0.1 0.0.0.2 0.0.0.999 0.0.1.0 0.0.1.1 0.1 0.1.0.1 1 1.0.0.3 1.0.0.4 1.0.0.10 1.0.0.999
    1.0.1 1.0.1.3 1.0.2.0 1.0.10.0 1.0.64.999 1.0.65.0 1.0.65.535 1.1.0.0 1.2.3.4 1.255.65.535
    2.0.0.0 9.9.9.9 10.0.0.0 255.255.65.535)
# Versions with nothing to map to: each must be refused.
set(refused 256.0.0.0 1.256.0.0 1.0.0.1000 1.0.65.536 1.0.66.0 1.0.100.0 0.0.0.0 0 1.x.0.0
    1.0.0.3.1 "" -1.0.0.0)
# A few whose product version is known, so that an order kept by the wrong digits shows too.
set(known 1.0.0.3=1.0.3 1.0.1.0=1.0.1000 1.0.1.3=1.0.1003 1.2=1.2.0 2.0.65.535=2.0.65535 01.02.0.3=1.2.3)

set(failures 0)
macro(fail text)
    message(SEND_ERROR "${text}")
    math(EXPR failures "${failures} + 1")
endmacro()

set(previous_version "")
set(previous_product "")
foreach(version IN LISTS in_release_order)
    talmoor_installer_version(${version} product error)
    if(NOT product)
        fail("${version} was refused: ${error}")
    elseif(previous_product AND NOT product VERSION_GREATER previous_product)
        fail("${version} maps to ${product}, not greater than ${previous_version}'s ${previous_product}")
    elseif(NOT product MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
        fail("${version} maps to ${product}, which is not three fields")
    endif()
    set(previous_version ${version})
    set(previous_product ${product})
endforeach()

foreach(version IN LISTS refused)
    talmoor_installer_version("${version}" product error)
    if(product)
        fail("\"${version}\" should be refused but maps to ${product}")
    elseif(NOT error MATCHES "${version}")
        fail("the refusal of \"${version}\" does not name it: ${error}")
    endif()
endforeach()

foreach(pair IN LISTS known)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 version)
    list(GET pair 1 expected)
    talmoor_installer_version(${version} product error)
    if(NOT product STREQUAL expected)
        fail("${version} maps to \"${product}\" (${error}), not ${expected}")
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} check(s) of the installer's product versions failed")
endif()
list(LENGTH in_release_order count)
message(STATUS "${count} versions in release order map to growing product versions")
