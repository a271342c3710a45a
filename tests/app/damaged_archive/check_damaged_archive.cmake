# cmake -DPROGRAM=<vellmark> -DFLIPS=<bit_flips> -DDEMO_DIR=<the build's demo data>
#       -DWORK_DIR=<empty folder to use> -DSEED=<n> -P check_damaged_archive.cmake
# The demo archive with 200 bits flipped (the same ones for the same seed), started by a short
# scripted run: it ends with exit 0, or with exit 1 after a line saying what it refused; never
# by a signal or a sanitizer's report.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
# A sanitizer's report ends the run with a code of its own, apart from the program's 1.
set(ENV{ASAN_OPTIONS} "detect_leaks=0:exitcode=86")
set(ENV{UBSAN_OPTIONS} "halt_on_error=1:exitcode=87:print_stacktrace=1")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${FLIPS} ${DEMO_DIR}/Vellmark.wad ${WORK_DIR}/Vellmark.wad ${SEED} 200
                RESULT_VARIABLE flipped)
if(NOT flipped EQUAL 0)
  message(FATAL_ERROR "the damaged archive was not made (${flipped})")
endif()
# Past the splash into the first rooms: a scripted run's first game frame is its 360th.
file(WRITE ${WORK_DIR}/run.txt "Frames(380)\nQuit()\n")
execute_process(COMMAND ${PROGRAM} -resolution=480p -msaa=0 -watch=1 -script=run.txt
                WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 240
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 1)
  if(NOT output MATCHES "(refused|Refused|cannot|does not|no cluster|not found|failed|Failed|missing|has no|is cut short)")
    message(FATAL_ERROR "seed ${SEED}: exit 1 without a line saying what was refused:\n${output}")
  endif()
elseif(NOT result EQUAL 0)
  string(LENGTH "${output}" length)
  if(length GREATER 20000)
    math(EXPR from "${length} - 20000")
    string(SUBSTRING "${output}" ${from} 20000 output)
  endif()
  message(FATAL_ERROR "seed ${SEED}: the run ended by '${result}':\n${output}")
endif()
