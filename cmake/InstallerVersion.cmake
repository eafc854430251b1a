# The product version of the Windows installer, made from the project's four-field version.
# Windows Installer compares the first three fields only (major up to 255, minor up to 255, build
# up to 65535) and ignores a fourth, while the project's releases may differ in any of the four.
# So the third and fourth fields are folded into the build field, PATCH * 1000 + TWEAK: 1.0.0.3 is
# 1.0.3 and 1.0.1.0 is 1.0.1000, and a later project version always maps to a greater product
# version. A version whose fields do not fit (TWEAK over 999, PATCH over 65, or the folded field
# over 65535, MAJOR or MINOR over 255) has no such version: the build refuses it.
#
# talmoor_installer_version(VERSION OUT_VERSION OUT_ERROR): OUT_VERSION is the product version, or
# empty with OUT_ERROR saying why there is none. Needs no project, so `cmake -P` scripts use it.
function(talmoor_installer_version version out_version out_error)
    set(${out_version} "" PARENT_SCOPE)
    if(NOT version MATCHES "^([0-9]+)(\\.([0-9]+))?(\\.([0-9]+))?(\\.([0-9]+))?$")
        set(${out_error} "\"${version}\" is not a version of up to four numbers" PARENT_SCOPE)
        return()
    endif()
    # Fields left out count as 0, as project() counts them; leading zeros are dropped by math().
    set(fields)
    foreach(group 1 3 5 7)
        set(field "${CMAKE_MATCH_${group}}")
        if(field STREQUAL "")
            set(field 0)
        endif()
        math(EXPR field "${field}")
        list(APPEND fields ${field})
    endforeach()
    list(GET fields 0 major)
    list(GET fields 1 minor)
    list(GET fields 2 patch)
    list(GET fields 3 tweak)
    math(EXPR build "${patch} * 1000 + ${tweak}")
    set(why "")
    if(major GREATER 255 OR minor GREATER 255)
        set(why "its first two fields must each be 255 at most")
    elseif(tweak GREATER 999)
        set(why "its fourth field must be 999 at most")
    elseif(build GREATER 65535)
        set(why "its third and fourth fields make ${build} (third * 1000 + fourth), over 65535")
    elseif(major EQUAL 0 AND minor EQUAL 0 AND build EQUAL 0)
        set(why "one of its fields must be more than 0")
    endif()
    if(why)
        set(${out_error} "the version ${version} has no Windows Installer product version: ${why}"
            PARENT_SCOPE)
        return()
    endif()
    set(${out_version} "${major}.${minor}.${build}" PARENT_SCOPE)
    set(${out_error} "" PARENT_SCOPE)
endfunction()
