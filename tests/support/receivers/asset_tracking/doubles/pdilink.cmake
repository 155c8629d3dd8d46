cvn_plugin(pdilink doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/pdilink_double.cpp)
target_include_directories(pdilink PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(receivers_tests pdilink)
