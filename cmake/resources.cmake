# Everything below resources/<group>/ is compiled in as ":/<group>/...". Each group is one object file, so that a new
# text does not pack the pictures again.
file(GLOB resource_groups CONFIGURE_DEPENDS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/resources/*)
set(resource_sources)
foreach(folder IN LISTS resource_groups)
    if(NOT IS_DIRECTORY ${folder})
        continue()
    endif()
    get_filename_component(group ${folder} NAME)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
    set(listing "")
    foreach(path IN LISTS files)
        file(RELATIVE_PATH alias ${folder} ${path})
        string(APPEND listing "<file alias=\"${alias}\">${path}</file>\n")
    endforeach()
    set(stem ${PROJECT_BINARY_DIR}/resources/${group})
    file(CONFIGURE OUTPUT ${stem}.qrc CONTENT "<RCC><qresource prefix=\"/${group}\">\n${listing}</qresource></RCC>\n" @ONLY)
    # Format 1 has no time stamps, which would defeat the compiler cache.
    add_custom_command(OUTPUT ${stem}.cpp
        COMMAND Qt6::rcc --format-version 1 --no-zstd --name ${group} -o ${stem}.cpp ${stem}.qrc
        DEPENDS ${stem}.qrc ${files} VERBATIM)
    list(APPEND resource_sources ${stem}.cpp)
endforeach()
add_library(resources OBJECT ${resource_sources})
