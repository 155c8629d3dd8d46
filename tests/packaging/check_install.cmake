# Installs the built program into a scratch folder and checks that what it needs at run time is where it looks:
# cmake -DBUILD=<build folder> -DSCRATCH=<empty folder> -P check_install.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${SCRATCH} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE problem)
if(failed)
    message(FATAL_ERROR "cmake --install failed: ${problem}")
endif()

set(root ${SCRATCH}/usr)
file(REAL_PATH ${root}/bin/corvane45 program)
if(NOT EXISTS ${program} OR IS_DIRECTORY ${program})
    message(FATAL_ERROR "bin/corvane45 leads to no program")
endif()
get_filename_component(program_folder ${program} DIRECTORY)

# The program loads every plug-in that it was built with from "plugins" beside itself.
file(GLOB built RELATIVE ${BUILD}/plugins ${BUILD}/plugins/*.so)
foreach(plugin IN LISTS built)
    if(NOT EXISTS ${program_folder}/plugins/${plugin})
        message(FATAL_ERROR "The plug-in ${plugin} is not installed beside the program")
    endif()
endforeach()

foreach(needed share/applications/corvane45.desktop share/mime/packages/corvane45.xml
        share/icons/hicolor/scalable/apps/corvane45.svg share/icons/hicolor/48x48/apps/corvane45.png
        share/man/man1/corvane45.1.gz share/doc/corvane45/copyright lib/udev/rules.d/51-corvane45-garmin-usb.rules)
    if(NOT EXISTS ${root}/${needed})
        message(FATAL_ERROR "${needed} is not installed")
    endif()
endforeach()
# Hardened as the distribution's own programs: read-only relocations bound at start, a stack guard, fortified calls.
if(HARDENED)
    file(GLOB_RECURSE installed_plugins ${program_folder}/plugins/*.so)
    foreach(binary IN LISTS program installed_plugins)
        execute_process(COMMAND readelf --wide --dynamic --program-headers --dyn-syms ${binary}
            OUTPUT_VARIABLE elf RESULT_VARIABLE failed ERROR_QUIET)
        if(failed)
            message(FATAL_ERROR "readelf could not read ${binary}")
        endif()
        foreach(mark "GNU_RELRO" "BIND_NOW|FLAGS_1[^\n]*NOW")
            if(NOT elf MATCHES "${mark}")
                message(FATAL_ERROR "${binary} lacks ${mark}")
            endif()
        endforeach()
    endforeach()
    execute_process(COMMAND readelf --wide --dyn-syms ${program} OUTPUT_VARIABLE symbols)
    foreach(mark "__stack_chk_fail" "__[a-z0-9_]+_chk@")
        if(NOT symbols MATCHES "${mark}")
            message(FATAL_ERROR "bin/corvane45 calls no ${mark}")
        endif()
    endforeach()
endif()
file(REMOVE_RECURSE ${SCRATCH})
