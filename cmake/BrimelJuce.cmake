# Finds the installed JUCE package and makes every target of the build compile
# a patched copy of its modules instead of the installed ones.
#
# The installed module folder is copied into the build tree once, then every
# patch in patches/juce (in name order) is applied to the copy. A patch that
# does not apply stops the configure. The installed files are never changed;
# the copy is made again whenever a patch, the JUCE version or the module
# folder changes. See patches/juce/README.md.
#
# Use brimel_find_juce() instead of find_package(JUCE) in every project that
# compiles JUCE (the main build and the separate fuzz build).

get_filename_component(brimel_juce_patches "${CMAKE_CURRENT_LIST_DIR}/../patches/juce" ABSOLUTE)
# Another folder (an empty one, say) shows whether a patch is still needed.
set(BRIMEL_JUCE_PATCH_DIR "${brimel_juce_patches}" CACHE PATH "The patches applied to the JUCE modules")

macro(brimel_find_juce)
    find_package(JUCE CONFIG REQUIRED)
    brimel_patch_juce_modules("${JUCE_MODULES_DIR}" "${CMAKE_BINARY_DIR}/juce-patched/modules")
    brimel_point_juce_targets_at("${JUCE_MODULES_DIR}" "${CMAKE_BINARY_DIR}/juce-patched/modules")
endmacro()

# Copies `installed` to `copy` and applies the patches, unless the copy was
# already made from the same module folder, JUCE version and patches.
function(brimel_patch_juce_modules installed copy)
    if(NOT IS_DIRECTORY "${installed}")
        message(FATAL_ERROR "JUCE modules not found at '${installed}'")
    endif()
    file(GLOB patches CONFIGURE_DEPENDS "${BRIMEL_JUCE_PATCH_DIR}/*.patch")
    list(SORT patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    set(stamp_text "JUCE ${JUCE_VERSION} from ${installed}\n")
    set(patched_files)
    foreach(patch_file IN LISTS patches)
        file(SHA256 "${patch_file}" patch_hash)
        get_filename_component(patch_name "${patch_file}" NAME)
        string(APPEND stamp_text "${patch_name} ${patch_hash}\n")
        brimel_files_of_patch("${patch_file}" files)
        list(APPEND patched_files ${files})
    endforeach()
    # The stamp names what the copy was made from; the list of files the
    # patches changed is kept beside it.
    set(stamp "${copy}.stamp")
    set(file_list "${copy}.patched-files")
    set(previous_patched_files)
    if(EXISTS "${stamp}" AND IS_DIRECTORY "${copy}")
        file(READ "${stamp}" previous_stamp_text)
        if(previous_stamp_text STREQUAL stamp_text)
            return()
        endif()
    endif()
    if(EXISTS "${file_list}")
        file(STRINGS "${file_list}" previous_patched_files)
    endif()

    # The old copy's versions of every file a patch changes now or changed
    # before are set aside, to tell which of them the new copy changes.
    set(touched ${patched_files} ${previous_patched_files})
    list(REMOVE_DUPLICATES touched)
    set(kept "${copy}.previous")
    file(REMOVE_RECURSE "${kept}")
    foreach(file IN LISTS touched)
        if(EXISTS "${copy}/${file}")
            get_filename_component(folder "${kept}/${file}" DIRECTORY)
            file(MAKE_DIRECTORY "${folder}")
            file(RENAME "${copy}/${file}" "${kept}/${file}")
        endif()
    endforeach()

    find_program(BRIMEL_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE "${stamp}")
    file(REMOVE_RECURSE "${copy}")
    file(MAKE_DIRECTORY "${copy}")
    file(COPY "${installed}/" DESTINATION "${copy}")
    foreach(patch_file IN LISTS patches)
        brimel_apply_juce_patch("${patch_file}" "${copy}")
    endforeach()

    # A file the new copy holds unchanged gets its old version (and date)
    # back, so nothing is rebuilt for it; a changed one gets a new date (the
    # installed files' dates are old), so that what includes it is rebuilt.
    foreach(file IN LISTS touched)
        if(NOT EXISTS "${copy}/${file}")
            continue()
        endif()
        set(unchanged FALSE)
        if(EXISTS "${kept}/${file}")
            file(SHA256 "${copy}/${file}" new_hash)
            file(SHA256 "${kept}/${file}" old_hash)
            if(new_hash STREQUAL old_hash)
                set(unchanged TRUE)
            endif()
        endif()
        if(unchanged)
            file(RENAME "${kept}/${file}" "${copy}/${file}")
        else()
            file(TOUCH "${copy}/${file}")
        endif()
    endforeach()
    file(REMOVE_RECURSE "${kept}")
    list(JOIN patched_files "\n" patched_lines)
    file(WRITE "${file_list}" "${patched_lines}\n")
    file(WRITE "${stamp}" "${stamp_text}")
    list(LENGTH patches patch_count)
    message(STATUS "JUCE modules copied to ${copy}, ${patch_count} patch(es) applied")
endfunction()

# The files a patch changes, relative to the module folder.
function(brimel_files_of_patch patch_file out_var)
    file(STRINGS "${patch_file}" targets REGEX "^\\+\\+\\+ ")
    list(TRANSFORM targets REPLACE "^\\+\\+\\+ [^/]*/([^\t]*).*$" "\\1")
    set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# Applies one patch (paths relative to the module folder, with one leading
# component: a/juce_core/...). It is tried first, so a patch that does not
# apply leaves nothing half-done behind. Most JUCE files end their lines with
# CR LF; the files a patch changes get plain LF line endings first, so that
# patches stay plain text (write them against LF copies of the files).
function(brimel_apply_juce_patch patch_file copy)
    brimel_files_of_patch("${patch_file}" files)
    foreach(file IN LISTS files)
        if(EXISTS "${copy}/${file}")
            file(READ "${copy}/${file}" content)
            string(REPLACE "\r\n" "\n" content "${content}")
            file(WRITE "${copy}/${file}" "${content}")
        endif()
    endforeach()
    set(options --batch --forward --strip=1 --no-backup-if-mismatch --reject-file=-
                --directory "${copy}" --input "${patch_file}")
    foreach(mode IN ITEMS --dry-run --quiet)
        execute_process(COMMAND "${BRIMEL_PATCH_PROGRAM}" ${mode} ${options}
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${copy}")
            message(FATAL_ERROR "The JUCE patch ${patch_file} does not apply to JUCE ${JUCE_VERSION}:\n${output}"
                                "Update or remove the patch (see patches/juce/README.md).")
        endif()
    endforeach()
    get_filename_component(patch_name "${patch_file}" NAME)
    message(STATUS "JUCE patch applied: ${patch_name}")
endfunction()

# Every path a JUCE module target holds (sources, include folders, module
# paths) is moved from the installed folder to the patched copy. A path left
# pointing at the installed folder stops the configure, so no target can
# compile an unpatched file unnoticed.
function(brimel_point_juce_targets_at installed copy)
    set(path_properties
        INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
        INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_LINK_DIRECTORIES
        INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS
        INTERFACE_JUCE_MODULE_PATH INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    set(moved 0)
    foreach(target IN LISTS targets)
        if(NOT target MATCHES "^juce_")
            continue()
        endif()
        foreach(property IN LISTS path_properties)
            get_property(value TARGET ${target} PROPERTY ${property})
            string(FIND "${value}" "${installed}" at)
            if(at GREATER_EQUAL 0)
                string(REPLACE "${installed}" "${copy}" value "${value}")
                set_property(TARGET ${target} PROPERTY ${property} "${value}")
                math(EXPR moved "${moved} + 1")
            endif()
        endforeach()
    endforeach()
    if(moved EQUAL 0)
        message(FATAL_ERROR "No JUCE module target found to point at the patched copy")
    endif()
endfunction()
