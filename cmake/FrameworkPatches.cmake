# Faults of the framework mended at their cause. Every patch in cmake/patches/<module>/ is applied,
# in name order, to a copy of that JUCE module made under the build folder at configure time, and
# the module's targets (the module itself and, for the plug-in client, its per-format wrapper
# targets) then compile and include the copy. The system's files are never changed, and a patch
# that no longer applies stops the configure step.
#
# Call after find_package(JUCE): the framework's CMake config adds every module from
# JUCE_MODULES_DIR as an interface library whose sources the targets linking it compile.

function(tarquel_apply_framework_patches)
    set(patchRoot "${PROJECT_SOURCE_DIR}/cmake/patches")
    file(GLOB moduleFolders LIST_DIRECTORIES true "${patchRoot}/*")
    list(SORT moduleFolders)
    set(copyRoot "${CMAKE_BINARY_DIR}/framework-patched")
    set(stagingRoot "${CMAKE_BINARY_DIR}/framework-patched-staging")
    set(patchedSources)
    set(patchedModules)

    foreach(moduleFolder IN LISTS moduleFolders)
        if(NOT IS_DIRECTORY "${moduleFolder}")
            continue()
        endif()
        get_filename_component(module "${moduleFolder}" NAME)
        file(GLOB patches "${moduleFolder}/*.patch")
        list(SORT patches)
        if(NOT patches)
            continue()
        endif()

        set(original "${JUCE_MODULES_DIR}/${module}")
        string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" originalPattern "${original}")
        if(NOT TARGET ${module} OR NOT IS_DIRECTORY "${original}")
            message(FATAL_ERROR "cmake/patches/${module}: the framework has no module ${module} "
                                "(looked in ${JUCE_MODULES_DIR})")
        endif()
        if(NOT TARQUEL_PATCH_PROGRAM)
            find_program(TARQUEL_PATCH_PROGRAM patch)
            if(NOT TARQUEL_PATCH_PROGRAM)
                message(FATAL_ERROR "The framework patches in cmake/patches need the 'patch' program "
                                    "(Debian package patch; scripts/install-dependencies.sh installs it)")
            endif()
        endif()

        # Patched in a staging copy; the build's copy then takes only the files that differ, so a
        # new configure step recompiles nothing that did not change.
        set(staging "${stagingRoot}/${module}")
        file(REMOVE_RECURSE "${staging}")
        file(COPY "${original}" DESTINATION "${stagingRoot}")
        foreach(patch IN LISTS patches)
            execute_process(
                COMMAND "${TARQUEL_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                        --reject-file=- -d "${staging}" -i "${patch}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR
                    "The framework patch ${patch} no longer applies to ${original} "
                    "(JUCE ${JUCE_VERSION}):\n${output}\n"
                    "It mends a fault of the framework as installed here. Remake it against this "
                    "version of the module, or delete it where this version has the fix.")
            endif()
        endforeach()
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

        set(copy "${copyRoot}/${module}")
        file(GLOB_RECURSE stagedFiles LIST_DIRECTORIES false RELATIVE "${staging}" "${staging}/*")
        file(GLOB_RECURSE copiedFiles LIST_DIRECTORIES false RELATIVE "${copy}" "${copy}/*")
        foreach(file IN LISTS stagedFiles)
            get_filename_component(folder "${copy}/${file}" DIRECTORY)
            file(MAKE_DIRECTORY "${folder}")
            file(COPY_FILE "${staging}/${file}" "${copy}/${file}" ONLY_IF_DIFFERENT)
        endforeach()
        list(REMOVE_ITEM copiedFiles ${stagedFiles})
        foreach(file IN LISTS copiedFiles)
            file(REMOVE "${copy}/${file}")
        endforeach()
        file(REMOVE_RECURSE "${staging}")

        # The module's sources, and those of its per-format plug-in wrappers, from the copy; its
        # headers too, wherever they are included from, so every unit sees one definition.
        set(moduleTargets ${module})
        if(module STREQUAL "juce_audio_plugin_client")
            foreach(kind IN ITEMS VST3 VST AU AUv3 AAX LV2 Standalone Unity utils)
                if(TARGET juce_audio_plugin_client_${kind})
                    list(APPEND moduleTargets juce_audio_plugin_client_${kind})
                endif()
            endforeach()
        endif()
        foreach(target IN LISTS moduleTargets)
            get_target_property(sources ${target} INTERFACE_SOURCES)
            if(sources)
                list(TRANSFORM sources REPLACE "^${originalPattern}/" "${copy}/")
                set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
                foreach(source IN LISTS sources)
                    string(FIND "${source}" "${copy}/" position)
                    if(position EQUAL 0)
                        list(APPEND patchedSources "${source}")
                    endif()
                endforeach()
            endif()
        endforeach()
        set_target_properties(${module} PROPERTIES INTERFACE_JUCE_MODULE_PATH "${copyRoot}")
        list(APPEND patchedModules ${module})
    endforeach()

    if(NOT patchedModules)
        return()
    endif()

    # One folder of modules for every include: the patched copies, and links to the framework's
    # other modules. Every module target includes from there, so a patched header is the one
    # every unit sees, whichever module's include path comes first.
    get_property(modules GLOBAL PROPERTY _juce_module_names)
    string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" modulesPattern "${JUCE_MODULES_DIR}")
    foreach(module IN LISTS modules)
        if(NOT module IN_LIST patchedModules AND IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
            file(REMOVE_RECURSE "${copyRoot}/${module}")
            file(CREATE_LINK "${JUCE_MODULES_DIR}/${module}" "${copyRoot}/${module}" SYMBOLIC)
        endif()
        get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
        if(includes)
            list(TRANSFORM includes REPLACE "^${modulesPattern}$" "${copyRoot}")
            set_target_properties(${module} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}")
        endif()
    endforeach()

    set(TARQUEL_PATCHED_FRAMEWORK_SOURCES "${patchedSources}" PARENT_SCOPE)
endfunction()
