# zembrova_module(NAME DEPS...): a static library `module_NAME` from every .cc file in
# src/NAME except main.cc, with src/ as its include root. Headers are included as "NAME/file.h".
function(zembrova_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cc$")
  if(sources)
    add_library(module_${name} STATIC ${sources})
    target_include_directories(module_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(module_${name} PUBLIC ${ARGN})
  else()  # a module that so far has headers only
    add_library(module_${name} INTERFACE)
    target_include_directories(module_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(module_${name} INTERFACE ${ARGN})
  endif()
endfunction()

# The environment of every test (none outside the ThreadSanitizer build). There a report ends
# the program at once with status 66 (its default): a test program then fails itself, and an
# end-to-end test sees a wrong exit status of the console or a stand-in server gone. Ending at once
# also holds where the console leaves through _Exit, which skips the check at exit that would
# otherwise turn reports into that status.
set(ZEMBROVA_TEST_ENVIRONMENT)
if(ZEMBROVA_TSAN)
  set(ZEMBROVA_TEST_ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan_suppressions.txt")
endif()

# zembrova_unit_tests(NAME DEPS...): one GoogleTest executable `NAME_test` from every
# *_test.cc file in tests/NAME, registered with CTest.
include(GoogleTest)
function(zembrova_unit_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*_test.cc)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_test ${sources})
  target_include_directories(${name}_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_test PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # One variable at most: gtest_discover_tests splits a list given in its PROPERTIES.
  set(properties)
  if(ZEMBROVA_TEST_ENVIRONMENT)
    set(properties PROPERTIES ENVIRONMENT "${ZEMBROVA_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60 ${properties})
endfunction()
