cvn_plugin(CvnWgc2 doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_card_double.cpp)
target_include_directories(CvnWgc2 PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(charts_tests CvnWgc2)
