# The Palm Desktop's install tool: it writes its arguments, one a line, to the file that CVN_INSTAPP_LOG names.
add_executable(instapp ${CMAKE_CURRENT_LIST_DIR}/instapp_double.cpp)
set_target_properties(instapp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/doubles/palm)
add_dependencies(handheld_tests instapp)
