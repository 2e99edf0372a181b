# Our own code builds with every warning as an error; third-party headers are included as system headers.
function(vellix_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Headers that most files of a target read, parsed once per target instead of once per file: the standard
# library and Qt Core for every target, and the HEADERS a target names besides.
function(vellix_precompile target)
    cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
    target_precompile_headers(${target} PRIVATE
        <algorithm> <array> <cmath> <functional> <map> <memory> <optional> <utility> <vector>
        <QByteArray> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList> <QVariant>
        <QCoro/QCoroTask> ${ARG_HEADERS})
endfunction()

# A layer library takes every source file below its folder, except the folders it names to skip
# (they belong to another layer). New files are picked up on the next build.
function(vellix_layer_library target folder)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    foreach(skip IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${folder}/${skip}/")
    endforeach()
    if(NOT sources)
        return() # a layer is built once its first code lands
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    vellix_warnings(${target})
    vellix_precompile(${target})
endfunction()

# One test program per layer: every *Test.cpp below tests/<layer>, with the shared test support.
# Qt resource files (*.qrc) below tests/<layer> are compiled in, for tests that read embedded data.
function(vellix_layer_tests layer)
    cmake_parse_arguments(ARG "GUI" "EXCLUDE" "LIBRARIES;PRECOMPILE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${layer}/*.h)
    if(ARG_EXCLUDE)
        # A folder built into its own library (a test kit) is not compiled into the test program again.
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT sources)
        return()
    endif()
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*.qrc)
    set(target ${layer}_tests)
    add_executable(${target} ${sources} ${resources})
    set_target_properties(${target} PROPERTIES AUTORCC ON)
    target_link_libraries(${target} PRIVATE vellix_test_support ${ARG_LIBRARIES} GTest::gtest GTest::gmock)
    if(ARG_GUI)
        target_compile_definitions(${target} PRIVATE VELLIX_TEST_GUI)
    endif()
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_compile_definitions(${target} PRIVATE VELLIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    vellix_warnings(${target})
    vellix_precompile(${target} HEADERS <gtest/gtest.h> <QTemporaryDir> ${ARG_PRECOMPILE})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
