cvn_plugin(rapi doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/rapi_double.cpp USES Qt6::Core)
target_include_directories(rapi PRIVATE ${PROJECT_SOURCE_DIR}/src)
if(TARGET handheld_tests)
    add_dependencies(handheld_tests rapi)
endif()
# The journeys are declared after the doubles.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}/tests CALL add_dependencies journeys_tests rapi)
