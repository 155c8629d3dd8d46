cvn_plugin(sendg doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/sendg_double.cpp)
target_include_directories(sendg PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(vector_tests sendg)
