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

# zembrova_unit_tests(NAME DEPS... [SLOW TEST...]): one GoogleTest executable `NAME_test` from
# every *_test.cc file in tests/NAME, registered with CTest. Its tests are labelled `unit`, or
# `e2e` for the end-to-end tests (NAME e2e); the tests named after SLOW (Suite.Test), those that
# take a second or more, are labelled `slow` as well, so that `ctest -LE slow` leaves them out.
include(GoogleTest)
function(zembrova_unit_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SLOW")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*_test.cc)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_test ${sources})
  target_include_directories(${name}_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_test PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock
                                             GTest::gtest_main)
  # One variable at most: gtest_discover_tests splits a list given in its PROPERTIES.
  set(properties)
  if(ZEMBROVA_TEST_ENVIRONMENT)
    set(properties PROPERTIES ENVIRONMENT "${ZEMBROVA_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}_test DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_tests ${properties})

  # The labels, a list, are set by a script CTest reads after the discovered tests, from the list
  # of their names that discovery leaves it.
  set(kind unit)
  if(name STREQUAL "e2e")
    set(kind e2e)
  endif()
  set(script "if(DEFINED ${name}_tests)\n")
  string(APPEND script "  set_tests_properties(\${${name}_tests} PROPERTIES LABELS ${kind})\n")
  if(arg_SLOW)
    # A slow test by a name that no test has (renamed, removed) shows as a test that fails.
    list(JOIN arg_SLOW " " slow)
    string(APPEND script "  foreach(test IN ITEMS ${slow})\n"
                         "    list(FIND ${name}_tests \${test} at)\n"
                         "    if(at EQUAL -1)\n"
                         "      add_test(\${test}_NOT_FOUND \${test}_NOT_FOUND)\n"
                         "    else()\n"
                         "      set_tests_properties(\${test} PROPERTIES LABELS \"${kind};slow\")\n"
                         "    endif()\n"
                         "  endforeach()\n")
  endif()
  string(APPEND script "endif()\n")
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_test_labels.cmake)
  file(WRITE ${labels_file} "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
