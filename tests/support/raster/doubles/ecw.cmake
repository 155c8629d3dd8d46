cvn_plugin(NCSECWLib doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/ecw_double.cpp)
target_include_directories(NCSECWLib PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(raster_tests NCSECWLib)
