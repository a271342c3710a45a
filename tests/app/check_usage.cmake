# cmake -DPROGRAM=<vellmark> -DOPTION=<help option> -P check_usage.cmake
# The help option prints exactly the three usage lines, opens no window and ends with 0.
execute_process(COMMAND ${PROGRAM} ${OPTION} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(expected "Usage: vellmark -resolution=<resolution> -msaa=<msaa> -vsync<vsync> -host=<host> -script=<C:\\script.txt>\n-? -help\n\n")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}, expected 0; output:\n${output}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "output:\n${output}\nexpected:\n${expected}")
endif()
