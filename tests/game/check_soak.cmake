# cmake -DPROGRAM=<vellmark> -DGENERATOR=<vellmark-random-input> -DDATA=<the game's data folder>
#       -DWORK_DIR=<folder to use> -DROOM=<index> -DFRAMES=<n> -DSEED=<n> [-DPREFIX=<recorded log>
#       -DCUT=<frame>] [-DSTART=<folder whose files start the run>] [-DSUPPRESSIONS=<leak suppressions>]
#       [-DPROGRAM_PREFIX=<command that runs the program, e.g. nice>] -P check_soak.cmake
# Soaks the game under seeded random input: the generator writes FRAMES frames of random keys and
# mouse after the frames before CUT of the recorded PREFIX (which take the game into the room), the
# game plays them in a fresh copy of its data with START's files beside it (soak.txt plays soak.log
# again, as it was); when the game ends early (a random click on its menu's quit), it starts again
# in a fresh copy with the next seed for the frames left. The mouse keeps within WINDOW (1024x600
# unless given: the game's own size once its display setting applies). Each run must end with code
# 0, having loaded room ROOM, with nothing on the error stream (errors, warnings, sanitizer
# reports: a build with the address sanitizer checks for leaks at the exit, except those of the
# system libraries that SUPPRESSIONS names), no error line in debug.log, and the heap the game
# holds in room ROOM at the run's end no more than HEAP_GROWTH KiB (4096 unless given) above what
# the first half of its time there reached (heap_growth.cmake). The runs draw through the real
# driver: Mesa's no-op one grows a heap of its own every frame (check_idle_heap.cmake); as no one
# looks at their pictures, only what the frames draw into surfaces is rasterised (-draw=read). The
# runs are watched (-watch=1): a character, body or flying object in or through a solid, or out of
# the room, ends a run with exit code 4 and its "Watch:" line on the error stream.
include(${CMAKE_CURRENT_LIST_DIR}/../support/error_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/heap_growth.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
# llvmpipe rasterises in the thread that draws: its rasterizer threads keep the data of up to 64
# scenes, which fills the heap for a while whatever the game does.
set(ENV{LP_NUM_THREADS} 0)
set(ENV{ASAN_OPTIONS} detect_leaks=1)
if(NOT HEAP_GROWTH)
  set(HEAP_GROWTH 4096)
endif()
if(SUPPRESSIONS)
  set(ENV{LSAN_OPTIONS} suppressions=${SUPPRESSIONS}:print_suppressions=0)
endif()
if(NOT RESOLUTION)
  set(RESOLUTION 1024x600)
endif()
if(NOT WINDOW)
  set(WINDOW 1024x600)
endif()

set(after "")
if(PREFIX)
  set(after --after=${PREFIX} --cut=${CUT})
endif()

# soak_run(<seed> <frames> <played>): one run in a fresh copy of the data; <played> receives the
# random frames it played before it ended (by the log's quit, or earlier by the game's own).
function(soak_run seed frames played)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(GLOB data_files ${DATA}/Vellmark.wad ${DATA}/*.wav ${DATA}/Music ${DATA}/Scripts ${DATA}/Steam ${DATA}/Levels)
  file(COPY ${data_files} DESTINATION ${WORK_DIR})
  if(START)
    file(COPY ${START}/ DESTINATION ${WORK_DIR})
  endif()
  execute_process(COMMAND ${GENERATOR} --seed=${seed} --frames=${frames} --window=${WINDOW} ${after} ${WORK_DIR}/soak.log
                  RESULT_VARIABLE made ERROR_VARIABLE made_error)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "the random input log was not made (${made}): ${made_error}")
  endif()
  file(STRINGS ${WORK_DIR}/soak.log quit REGEX "^[0-9]+:Quit:$")
  string(REGEX REPLACE ":.*" "" quit_frame "${quit}")
  file(STRINGS ${WORK_DIR}/soak.log from REGEX "^# [0-9]+ random frames from frame [0-9]+")
  string(REGEX REPLACE "^.* from frame ([0-9]+).*$" "\\1" first_frame "${from}")

  # A script plays the log, past its own quit. Nothing is recorded: a recording hashes the game's
  # whole state after every step, a sixth of a soak's time, and the seed's log already
  # plays the run again.
  math(EXPR script_frames "${quit_frame} + 10")
  file(WRITE ${WORK_DIR}/soak.txt "InputSource(soak.log)\nFrames(${script_frames})\nQuit()\n")
  # Long soaks take hours: no time limit but the caller's.
  execute_process(COMMAND ${PROGRAM_PREFIX} ${PROGRAM} -resolution=${RESOLUTION} -msaa=0 -heapreport=60 -draw=read -watch=1 -script=soak.txt
                  WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  file(WRITE ${WORK_DIR}/errors.txt "${errors}")
  if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "soak ${seed} in room ${ROOM}: exit code ${result}, error stream (also in "
                        "${WORK_DIR}/errors.txt):\n${errors}")
  endif()

  file(READ ${WORK_DIR}/debug.log log)
  string(REGEX MATCHALL "Loaded Room [0-9]+" loaded "${log}")
  list(FIND loaded "Loaded Room ${ROOM}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "soak ${seed}: room ${ROOM} was never loaded; the rooms: ${loaded}")
  endif()
  expect_no_error_lines("soak ${seed} in room ${ROOM}" "${log}")
  expect_heap_growth_below("soak ${seed} in room ${ROOM}" "${log}" "Loaded Room ${ROOM}\n" ${HEAP_GROWTH})

  # The last frame the run reached: that of the last input line it played (debug.log traces each,
  # "INPUT:<frame>:..."; random input changes nearly every frame).
  string(REGEX MATCHALL "\nINPUT:[0-9]+:" inputs "${log}")
  set(last_frame 0)
  if(inputs)
    list(GET inputs -1 last)
    string(REGEX REPLACE "[^0-9]" "" last_frame "${last}")
  endif()
  math(EXPR count "${last_frame} - ${first_frame} + 1")
  if(count LESS 0)
    set(count 0)
  endif()
  message(STATUS "soak ${seed}: ${count} of ${frames} random frames played, to frame ${last_frame}; ${loaded}")
  set(${played} ${count} PARENT_SCOPE)
endfunction()

# A player who quits starts the game again: runs with the next seeds share the frames, up to a
# limit of runs (a game that ends at once fails).
set(remaining ${FRAMES})
set(seed ${SEED})
foreach(run RANGE 1 20)
  soak_run(${seed} ${remaining} played)
  math(EXPR remaining "${remaining} - ${played}")
  if(remaining LESS_EQUAL 0)
    return()
  endif()
  math(EXPR seed "${seed} + 1000")
endforeach()
message(FATAL_ERROR "soak ${SEED} in room ${ROOM}: the game ended early in 20 runs, ${remaining} frames unplayed")
