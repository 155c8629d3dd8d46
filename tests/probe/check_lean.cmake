# Checks that the lean probe loads none of the libraries that only the windows call, and that every command prints
# through cvn-probe what the whole probe prints:
# cmake -DBUILD=<build folder> -DSAMPLES=<samples folder> -DSCRATCH=<folder> -P check_lean.cmake
set(lean ${BUILD}/cvn-probe)
set(whole ${BUILD}/cvn-probe-app)

# The libraries as the loader would map them, without running the program.
function(libraries_of program variable)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_TRACE_LOADED_OBJECTS=1 ${program} OUTPUT_VARIABLE loaded
        RESULT_VARIABLE failed)
    if(failed OR NOT loaded MATCHES "libc\\.so")
        message(FATAL_ERROR "Cannot list what ${program} loads: ${loaded}")
    endif()
    set(${variable} "${loaded}" PARENT_SCOPE)
endfunction()
libraries_of(${lean} loaded)
if(loaded MATCHES "libQt6")
    message(FATAL_ERROR "cvn-probe, which only chooses the probe for a command, loads Qt: ${loaded}")
endif()
# The sanitizers' instrumentation keeps code alive that the linker drops from the optimised build, and with it the
# libraries that only that code calls; the start cost that this guards is the optimised build's.
if(NOT SANITIZED)
    libraries_of(${BUILD}/cvn-probe-lean loaded)
    foreach(library libQt6Charts libQt6PrintSupport libQt6OpenGLWidgets libQt6Network libQt6SerialPort libusb
            libqt6keychain)
        if(loaded MATCHES "${library}")
            message(FATAL_ERROR "cvn-probe-lean loads ${library}, which none of its commands calls")
        endif()
    endforeach()
endif()

file(MAKE_DIRECTORY ${SCRATCH})
file(WRITE ${SCRATCH}/geodesics.txt "52.5 13.4 40.7 -74.0\n-33.9 151.2 35.7 139.7\n0 0 0 180\n")
file(WRITE ${SCRATCH}/positions.txt "52.5 13.4\n-89.9 10\n84.2 -20\n")
set(cell ${SAMPLES}/s57/tacoma/US5WA22M/US5WA22M.000)
# Each case: a command and its arguments, ";"-joined with "|"; the first of them reads standard input.
set(cases
    "distance|INPUT=geodesics.txt" "mgrs|INPUT=positions.txt" "enc|${cell}" "enc|${cell}|--features"
    "nmea|${SAMPLES}/nmea/taiohae_sailing.nmea" "ais|${SAMPLES}/ais/san_francisco_bay.nmea"
    "grib|${SAMPLES}/grib/gfs_pacific_20171016.grb" "grib|${SAMPLES}/README.md"
    "height|${SAMPLES}/elevation/monaco.bil|43.73|7.42" "map|${SAMPLES}/bsb/11361_4.KAP" "enc" "bogus" "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" arguments "${case}")
    set(input /dev/null)
    if(arguments MATCHES "INPUT=([^;]*)")
        set(input ${SCRATCH}/${CMAKE_MATCH_1})
        list(FILTER arguments EXCLUDE REGEX "^INPUT=")
    endif()
    foreach(program lean whole)
        execute_process(COMMAND ${${program}} ${arguments} INPUT_FILE ${input} RESULT_VARIABLE ${program}_status
            OUTPUT_VARIABLE ${program}_out ERROR_VARIABLE ${program}_error)
    endforeach()
    if(NOT lean_status STREQUAL whole_status OR NOT lean_out STREQUAL whole_out OR NOT lean_error STREQUAL whole_error)
        message(FATAL_ERROR "cvn-probe ${arguments} differs from the whole probe: status ${lean_status} against "
            "${whole_status}, ${lean_error} against ${whole_error}")
    endif()
endforeach()
if(NOT lean_status EQUAL 2 OR NOT lean_error MATCHES "cvn-probe render")
    message(FATAL_ERROR "cvn-probe without a command shows no usage of every command: ${lean_error}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
