# Run after a test program is linked: lists its gtest cases and writes its CTest tests into OUT.
# PER=suite: one test per suite (NAME.Suite, running --gtest_filter=Suite.*); PER=program: one test
# (NAME) running every case; PER=case: one test per case (Suite.Case). Fewer processes cost less: a
# sanitizer build's start and exit take about half a second each. Every test has the label gtest.
# A test the cost table names gets its cost (CTest starts the costliest first).
# -DPROGRAM=<test program> -DNAME=<its target> -DWORK_DIR=<working folder> -DOUT=<file> -DPER=<mode>
# -DCOSTS=<cost table>
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/test_costs.cmake)
vellmark_read_test_costs(cost_names cost_values ${COSTS})
execute_process(COMMAND ${PROGRAM} --gtest_list_tests WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 300)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
set(text "")
macro(add_one test filter)
  string(APPEND text "add_test([==[${test}]==] [==[${PROGRAM}]==] ${filter})\n"
         "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORK_DIR}]==] LABELS gtest)\n")
  list(FIND cost_names ${test} cost_at)
  if(NOT cost_at EQUAL -1)
    list(GET cost_values ${cost_at} cost)
    string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES COST ${cost})\n")
  endif()
endmacro()
if(PER STREQUAL "program")
  add_one(${NAME} "")
else()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "Suite." at the start of a line, then its cases indented; either may carry a comment on its
    # parameter. Disabled ones are left out, as gtest leaves them out.
    if(line MATCHES "^([^ #]+)\\.")
      set(suite ${CMAKE_MATCH_1})
      if(PER STREQUAL "suite" AND NOT suite MATCHES "(^|/)DISABLED_")
        add_one(${NAME}.${suite} "[==[--gtest_filter=${suite}.*]==]")
      endif()
    elseif(PER STREQUAL "case" AND line MATCHES "^  ([^ #]+)")
      set(test ${suite}.${CMAKE_MATCH_1})
      if(NOT test MATCHES "(^|/|\\.)DISABLED_")
        add_one(${test} "[==[--gtest_filter=${test}]==]")
      endif()
    endif()
  endforeach()
endif()
file(WRITE ${OUT} "${text}")
