# Shared helpers for the folders' CMakeLists.

# qv_add_gtest(NAME SOURCES src... [LIBS lib...] [TIMEOUT s] [GUI])
# Builds one GoogleTest executable and registers it with ctest, run under Wine.
# GUI marks tests that open windows; they get the resource lock "display" so
# that two of them never fight over focus and the mouse.
# The 32-bit build (QV_NO_TESTS) compiles no tests: it only keeps the shipped form building.
function(qv_add_gtest name)
  if(QV_NO_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QV_BUILD_DIR=Z:${CMAKE_BINARY_DIR};QV_SCREENSHOT_DIR=Z:${QV_SCREENSHOT_DIR}")
  if(T_GUI)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
  endif()
endfunction()
