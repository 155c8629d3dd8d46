cvn_plugin(CorvaneGE doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/earth_double.cpp)
target_include_directories(CorvaneGE PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(exchange_tests CorvaneGE)
