cvn_plugin(ImageIO doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_io.cpp)
target_include_directories(ImageIO PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(libraries_tests ImageIO)
