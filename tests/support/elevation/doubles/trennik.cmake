cvn_plugin(TrennikLib doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/trennik_double.cpp)
target_include_directories(TrennikLib PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(elevation_tests TrennikLib)
# The journeys are declared after the doubles.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}/tests CALL add_dependencies journeys_tests TrennikLib)
