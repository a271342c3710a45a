# cmake -DPROGRAM=<file> -DFORBIDDEN=<regex> -P check_linked_libraries.cmake
# Fails when the program loads a shared library whose name matches FORBIDDEN.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "[^\n]*(${FORBIDDEN})[^\n]*" found "${loaded}")
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "${PROGRAM} loads libraries it has no use for:\n${text}")
endif()
message(STATUS "${PROGRAM} loads no library matching ${FORBIDDEN}")
