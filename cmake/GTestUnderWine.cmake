# Registers the GoogleTest cases of a cross-built test program with CTest
# without running it at build time. Each registered test runs the program
# under Wine (through CMAKE_CROSSCOMPILING_EMULATOR) in a prefix of its own.
#   add_wine_gtests(TARGET target GRANULARITY SUITE|CASE [TIMEOUT seconds] SOURCES ...)
# SUITE registers one CTest test per test suite (cheap unit tests), CASE one
# per test (end-to-end tests, which must not share a prefix).
function(add_wine_gtests)
  cmake_parse_arguments(ARG "" "TARGET;GRANULARITY;TIMEOUT" "SOURCES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(names "")
  foreach(source IN LISTS ARG_SOURCES)
    file(STRINGS ${source} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P)\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*TEST(_F|_P)?\\(([A-Za-z0-9_]+),[ \t]*([A-Za-z0-9_]+)")
        set(suite ${CMAKE_MATCH_2})
        set(case ${CMAKE_MATCH_3})
        # A disabled case runs only by hand (--gtest_also_run_disabled_tests).
        # Looked at without MATCHES, which would replace CMAKE_MATCH_1.
        string(FIND "${case}" "DISABLED_" case_disabled_at)
        string(FIND "${suite}" "DISABLED_" suite_disabled_at)
        if(case_disabled_at EQUAL 0 OR suite_disabled_at EQUAL 0)
          continue()
        endif()
        if(CMAKE_MATCH_1 STREQUAL "_P")
          set(filter "*${suite}.${case}/*")
        else()
          set(filter "${suite}.${case}")
        endif()
        if(ARG_GRANULARITY STREQUAL "SUITE")
          set(name "${ARG_TARGET}.${suite}")
          if(CMAKE_MATCH_1 STREQUAL "_P")
            set(filter "*${suite}.*")
          else()
            set(filter "${suite}.*")
          endif()
        else()
          set(name "${ARG_TARGET}.${suite}.${case}")
        endif()
        if(NOT name IN_LIST names)
          list(APPEND names ${name})
          add_test(NAME ${name} COMMAND ${ARG_TARGET} --gtest_filter=${filter})
          # A filter that matches nothing (a case the program no longer
          # holds, or a stale build) must not count as a pass.
          set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
            FAIL_REGULAR_EXPRESSION "\\] 0 tests from 0 test suites ran")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Registers chosen cases of a test program once more, each to run in a
# fresh copy of the template prefix of another kind of machine (the kinds
# of scripts/lib/make-template-prefix.sh), chosen through SETUP_TEST_PREFIX:
#   add_wine_gtests_in_prefix(TARGET target PREFIX kind [TIMEOUT seconds] FILTERS ...)
# Each filter names one case (a parameterized one as *Suite.Case/*); the
# test is named kind.target.Suite.Case.
function(add_wine_gtests_in_prefix)
  cmake_parse_arguments(ARG "" "TARGET;PREFIX;TIMEOUT" "FILTERS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  foreach(filter IN LISTS ARG_FILTERS)
    string(REPLACE "*" "" case "${filter}")
    string(REGEX REPLACE "/$" "" case "${case}")
    set(name ${ARG_PREFIX}.${ARG_TARGET}.${case})
    add_test(NAME ${name} COMMAND ${ARG_TARGET} --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT SETUP_TEST_PREFIX=${ARG_PREFIX}
      FAIL_REGULAR_EXPRESSION "\\] 0 tests from 0 test suites ran")
  endforeach()
endfunction()
