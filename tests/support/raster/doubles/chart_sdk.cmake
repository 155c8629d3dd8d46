# One component serves both the charts and the photographs that some chart products carry.
cvn_plugin(MTsdk doubles SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_sdk_double.cpp
           ${CMAKE_CURRENT_LIST_DIR}/chart_photo_double.cpp)
target_include_directories(MTsdk PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(raster_tests MTsdk)
add_dependencies(app_tests MTsdk)
