cvn_plugin(CvnWgc2 doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_card_double.cpp)
target_include_directories(CvnWgc2 PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(charts_tests CvnWgc2)

# The same library without one of the entry points that must be there.
cvn_plugin(CvnWgc2Incomplete doubles/incomplete SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_card_double.cpp)
target_include_directories(CvnWgc2Incomplete PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(CvnWgc2Incomplete PRIVATE CVN_SV2_INCOMPLETE)
set_target_properties(CvnWgc2Incomplete PROPERTIES OUTPUT_NAME CvnWgc2)
add_dependencies(charts_tests CvnWgc2Incomplete)
