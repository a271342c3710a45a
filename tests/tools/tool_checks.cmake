# Checks shared by the scripts that run the data tools end to end.

function(expect_contains text wanted)
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Expected \"${wanted}\" in:\n${text}")
  endif()
endfunction()

# Runs a command: its exit code in code, its output and error text together in out.
function(run_tool)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(code ${code} PARENT_SCOPE)
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()
