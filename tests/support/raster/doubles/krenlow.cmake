cvn_plugin(Dagpsmpl doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/krenlow_double.cpp)
target_include_directories(Dagpsmpl PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(raster_tests Dagpsmpl)
