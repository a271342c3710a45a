# cmake -DPROGRAM=<vellmark> -DOPTION=<help option> -P check_usage.cmake
# The help option prints the three usage lines after the application's construction lines, opens
# no window and ends with 0.
# The program asks the display for the desktop size as it starts: no display here.
set(ENV{SDL_VIDEODRIVER} offscreen)
execute_process(COMMAND ${PROGRAM} ${OPTION} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(expected "Usage: vellmark -resolution=<resolution> -msaa=<msaa> -vsync<vsync> -host=<host> -script=<C:\\script.txt>\n-? -help\n\n")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}, expected 0; output:\n${output}")
endif()
string(FIND "${output}" "Initializing ArchiveManager\nLoading Vellmark.wad\nInitializing GMLPools\n" start)
string(LENGTH "${output}" length)
string(LENGTH "${expected}" expected_length)
math(EXPR tail_at "${length} - ${expected_length}")
if(tail_at LESS 0)
  set(tail_at 0)
endif()
string(SUBSTRING "${output}" ${tail_at} -1 tail)
if(NOT start EQUAL 0 OR NOT tail STREQUAL expected)
  message(FATAL_ERROR "output:\n${output}\nexpected:\n${expected}")
endif()
