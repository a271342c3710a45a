# run_data_kit(<vellmark-data> <step> ...): runs the data kit once per step, each step a list of
# its arguments, and ends the check at the first that fails, with what the kit printed.
function(run_data_kit tool)
  math(EXPR last "${ARGC} - 1")
  # ARGN would flatten the steps into one list; ARGV<i> keeps each step's own list.
  foreach(i RANGE 1 ${last})
    set(step "${ARGV${i}}")
    execute_process(COMMAND ${tool} ${step} RESULT_VARIABLE made OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "vellmark-data ${step} failed (${made}):\n${output}")
    endif()
  endforeach()
endfunction()
