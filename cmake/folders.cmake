# Not the whole modules: their templates would cost every source file another second.
set(precompiled_headers
    <QAbstractItemModel> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDateTime> <QDialog> <QDialogButtonBox> <QDir>
    <QFile> <QFormLayout> <QGroupBox> <QHash> <QImage> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QPainter>
    <QPainterPath> <QPointer> <QPushButton> <QRadioButton> <QSpinBox> <QTimer> <QToolBar> <QToolButton> <QWidget>
    <algorithm> <array> <cmath> <deque> <functional> <map> <memory> <numbers> <optional> <ranges> <span> <unordered_map>
    <vector>)

# A precompiled header fits only code that is built with the same definitions, so all code shares these modules.
add_library(qt_base INTERFACE)
target_link_libraries(qt_base INTERFACE Qt6::Widgets Qt6::Svg Qt6::Network Qt6::PrintSupport Qt6::SerialPort)

# No two builds of a precompiled header are alike, so the compiler cache is told what it was made from instead.
function(cvn_precompile target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch.sum
        CONTENT "${ARGN} ${CMAKE_CXX_COMPILER_VERSION} ${Qt6_VERSION} ${GTest_VERSION}" @ONLY)
endfunction()

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
add_library(precompiled OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
target_link_libraries(precompiled PRIVATE qt_base)
cvn_precompile(precompiled ${precompiled_headers})

# cvn_folder(<name> [USES <folders and libraries>...]): the library of all sources below src/<name>.
# Folders named `plugins` hold what is built by cvn_plugin.
function(cvn_folder name)
    cmake_parse_arguments(PARSE_ARGV 1 folder "" "" USES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${name}/*.cpp ${name}/*.h)
    list(FILTER sources EXCLUDE REGEX "/src/${name}/(main\\.cpp|(.*/)?plugins/)")
    add_library(${name} STATIC ${sources} ${PROJECT_BINARY_DIR}/empty.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    # CMake would not run moc again merely because a header was added.
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    target_link_libraries(${name} PUBLIC qt_base ${folder_USES})
    target_precompile_headers(${name} REUSE_FROM precompiled)
    set_property(GLOBAL APPEND PROPERTY CVN_FOLDERS ${name})
endfunction()

# cvn_plugin(<name> <output folder> SOURCES <files>... [USES <libraries>...]): a library loaded by name at run time.
function(cvn_plugin name output)
    cmake_parse_arguments(PARSE_ARGV 2 plugin "" "" "SOURCES;USES")
    add_library(${name} MODULE ${plugin_SOURCES})
    target_link_libraries(${name} PRIVATE ${plugin_USES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${output})
endfunction()

function(cvn_program name)
    add_executable(${name} ${ARGN} $<TARGET_OBJECTS:resources>)
endfunction()
