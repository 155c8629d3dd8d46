cvn_plugin(x9wrap doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/x9wrap_double.cpp)
target_include_directories(x9wrap PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(receivers_tests x9wrap)
