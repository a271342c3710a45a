# cmake -DPROGRAM=<vellmark-trace> -DDATA_TOOL=<vellmark-data> -DSOURCE=<data source>
#       -DEXPECTED=<expected trace> -DIMAGES=<folder of the atlas images> -DWORK_DIR=<empty folder to use>
#       -P check_trace.cmake
# Builds the trace data, runs the trace build headless until well past the first room's entry
# and compares the event lines of its debug.log, with the room entries, to the expected trace
# written by hand from the frame order.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${DATA_TOOL} build ${SOURCE} ${WORK_DIR}/data/GL RESULT_VARIABLE built OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
# The one sprite's atlas: the shell ends the run when a placed sprite's atlas is missing.
execute_process(COMMAND ${DATA_TOOL} atlas Trace ${WORK_DIR}/data ${IMAGES}/spr_green_0.png RESULT_VARIABLE packed_atlas
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT packed_atlas EQUAL 0)
  message(FATAL_ERROR "the trace atlas was not made (${packed_atlas}):\n${output}")
endif()
execute_process(COMMAND ${DATA_TOOL} pack ${WORK_DIR}/data ${WORK_DIR}/Vellmark.wad RESULT_VARIABLE packed
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT built EQUAL 0 OR NOT packed EQUAL 0)
  message(FATAL_ERROR "the trace data was not made (build ${built}, pack ${packed}):\n${output}")
endif()

# Scripted frames are not paced and race the loading thread, which may take long under the
# sanitizers and a loaded machine: the run has frames enough for any start and ends itself once
# the second room is entered.
file(WRITE ${WORK_DIR}/run.txt "Frames(10000000)\nQuit()\n")
execute_process(COMMAND ${PROGRAM} -resolution=480p -msaa=0 -script=run.txt
                WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}, expected 0; output:\n${output}")
endif()

file(STRINGS ${WORK_DIR}/debug.log lines REGEX "^(EV |Loaded Room )")
file(STRINGS ${EXPECTED} expected)
if(NOT lines STREQUAL expected)
  string(REPLACE ";" "\n" got "${lines}")
  string(REPLACE ";" "\n" want "${expected}")
  message(FATAL_ERROR "the trace differs from the expected one.\nGot:\n${got}\nExpected:\n${want}")
endif()
