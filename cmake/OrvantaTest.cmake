# orvanta_test(<name> SOURCES ... LIBS ...): one GoogleTest executable per library or program.
# Test executables stay out of build/bin, which is the program folder.
function(orvanta_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # for the fixtures in tests/
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANTA_UNATTENDED=1")
endfunction()

# orvanta_window_test(<name> SOURCES ... LIBS ...): tests of windows, offscreen,
# with a main that makes the QApplication.
function(orvanta_window_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/shared/qtplatform/qt_test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} qtplatform GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # for the fixtures in tests/
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANTA_UNATTENDED=1")
endfunction()
