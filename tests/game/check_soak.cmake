# cmake -DPROGRAM=<vellmark> -DGENERATOR=<vellmark-random-input> -DDATA=<the game's data folder>
#       -DWORK_DIR=<folder to use> -DROOM=<index> -DFRAMES=<n> -DSEED=<n> [-DPREFIX=<recorded log>]
#       [-DSTART=<folder whose files start the run>] [-DSUPPRESSIONS=<leak suppressions>]
#       [-DPROGRAM_PREFIX=<command that runs the program, e.g. nice>] -P check_soak.cmake
# Soaks the game under seeded random input: the generator writes FRAMES frames of random keys and
# mouse after the recorded PREFIX (which takes the game into the room), the game plays them in a
# copy of its data with START's files beside it, recording what it played with -log=. The run must
# end by the log's own quit with code 0, in room ROOM among the rooms it loaded, having played
# every frame, with nothing on the error stream (errors, warnings, sanitizer reports: a build with
# the address sanitizer checks for leaks at the exit, except those of the system libraries that
# SUPPRESSIONS names) and no line in debug.log that says something is missing, failed or refused.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ASAN_OPTIONS} detect_leaks=1)
if(SUPPRESSIONS)
  set(ENV{LSAN_OPTIONS} suppressions=${SUPPRESSIONS}:print_suppressions=0)
endif()
if(NOT RESOLUTION)
  set(RESOLUTION 720p)
endif()
set(window_720p 1280x720)
set(window_480p 720x480)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB data_files ${DATA}/*)
file(COPY ${data_files} DESTINATION ${WORK_DIR})
if(START)
  file(COPY ${START}/ DESTINATION ${WORK_DIR})
endif()

set(after "")
if(PREFIX)
  set(after --after=${PREFIX})
endif()
execute_process(COMMAND ${GENERATOR} --seed=${SEED} --frames=${FRAMES} --window=${window_${RESOLUTION}} ${after}
                        ${WORK_DIR}/soak.log
                RESULT_VARIABLE made ERROR_VARIABLE made_error)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the random input log was not made (${made}): ${made_error}")
endif()
file(STRINGS ${WORK_DIR}/soak.log quit REGEX "^[0-9]+:Quit:$")
string(REGEX REPLACE ":.*" "" quit_frame "${quit}")

# A recording run does not play -input= (-log= wins): a script plays the log, past its own quit.
math(EXPR frames "${quit_frame} + 10")
file(WRITE ${WORK_DIR}/soak.txt "InputSource(soak.log)\nFrames(${frames})\nQuit()\n")
# Long soaks take hours: no time limit but the caller's.
execute_process(COMMAND ${PROGRAM_PREFIX} ${PROGRAM} -resolution=${RESOLUTION} -msaa=0 -script=soak.txt -log=played.log
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(WRITE ${WORK_DIR}/errors.txt "${errors}")
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "soak ${SEED} in room ${ROOM}: exit code ${result}, error stream (also in "
                      "${WORK_DIR}/errors.txt):\n${errors}")
endif()

# Played to the end: the last frame's state hash stands in the recording, one frame before the quit.
file(STRINGS ${WORK_DIR}/played.log hashes REGEX "^[0-9]+:StateHash:")
list(GET hashes -1 last)
string(REGEX REPLACE ":.*" "" last_frame "${last}")
math(EXPR wanted "${quit_frame} - 1")
if(last_frame LESS wanted)
  message(FATAL_ERROR "soak ${SEED} in room ${ROOM}: the game ended at frame ${last_frame}, before the log's "
                      "quit at ${quit_frame}")
endif()

file(READ ${WORK_DIR}/debug.log log)
string(REGEX MATCHALL "Loaded Room [0-9]+" loaded "${log}")
list(FIND loaded "Loaded Room ${ROOM}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "soak ${SEED}: room ${ROOM} was never loaded; the rooms: ${loaded}")
endif()
string(REGEX MATCHALL "[^\n]*([Mm]issing|[Ff]ailed|[Rr]efused|GAME_STUB)[^\n]*" bad "${log}")
if(bad)
  list(JOIN bad "\n" bad)
  message(FATAL_ERROR "soak ${SEED} in room ${ROOM}: debug.log says\n${bad}")
endif()
message(STATUS "soak ${SEED}: ${FRAMES} random frames to frame ${last_frame}; rooms loaded: ${loaded}")
