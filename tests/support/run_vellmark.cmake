# run_vellmark(<name> <exit code> <argument>...): runs PROGRAM in WORK_DIR in a 480p window (or the
# size RESOLUTION names, as -resolution= takes it) without multisampling. Another exit code ends the check with the name and the run's output, which is
# kept in <name>_OUTPUT.
function(run_vellmark name expected)
  if(NOT RESOLUTION)
    set(RESOLUTION 480p)
  endif()
  execute_process(COMMAND ${PROGRAM} -resolution=${RESOLUTION} -msaa=0 ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "${name}: exit code ${result}, expected ${expected}; output:\n${output}")
  endif()
  set(${name}_OUTPUT "${output}" PARENT_SCOPE)
endfunction()
