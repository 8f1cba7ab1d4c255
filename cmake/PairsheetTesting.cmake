# Registers tests with CTest. Every test runs without a display and under a fixed German locale,
# so texts such as "1,5" do not depend on the machine running them.
set(PAIRSHEET_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8")
find_package(GTest REQUIRED)

# A test executable over the test helpers (pairsheet::testsupport): a GoogleTest program, or with
# QTEST a QtTest program whose moc output the sources include. PROGRAMS are built before the test
# because it starts them.
#   pairsheet_add_test(NAME name [QTEST] SOURCES a.cpp b.cpp LIBRARIES lib...
#                      [PROGRAMS target...] [ENVIRONMENT K=V...])
function(pairsheet_add_test)
    cmake_parse_arguments(T "QTEST" "NAME" "SOURCES;LIBRARIES;PROGRAMS;ENVIRONMENT" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_QTEST)
        set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
        set(framework Qt6::Test)
    else()
        set(framework GTest::gtest_main)
    endif()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} pairsheet::testsupport ${framework})
    target_compile_definitions(${T_NAME} PRIVATE
        PAIRSHEET_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        PAIRSHEET_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    if(T_PROGRAMS)
        add_dependencies(${T_NAME} ${T_PROGRAMS})
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT
        "${PAIRSHEET_TEST_ENVIRONMENT};${T_ENVIRONMENT}")
endfunction()

# A Python script run by Debian's python3, where the independent readers are installed:
#   pairsheet_add_script_test(NAME name SCRIPT file.py [ARGS arg...])
function(pairsheet_add_script_test)
    cmake_parse_arguments(T "" "NAME;SCRIPT" "ARGS" ${ARGN})
    add_test(NAME ${T_NAME} COMMAND /usr/bin/python3 ${T_SCRIPT} ${T_ARGS})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${PAIRSHEET_TEST_ENVIRONMENT}")
endfunction()
