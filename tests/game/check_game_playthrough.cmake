# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game data set> -DSOURCE=<data/game>
#       -DWORK_DIR=<empty folder to use> [-DRECORD_TO=<folder>] -P check_game_playthrough.cmake
# The game as a player runs it, headless, from a fresh copy of its data set: each run of RUNS
# (SOURCE/scenario/<run>/recorded.log, an input log recorded with -log= and kept as text) is
# played back with -input= in the same folder, one after the other, as a player starts the game
# again. Each must end with 0 and no state hash mismatch, and is checked against what was
# written by hand: the lines of SOURCE/expected/<run>.txt as an ordered part of debug.log, the
# pixels "<screenshot> <x> <y> <rrggbb>" of SOURCE/expected/<run>_probes.txt in its screenshots,
# and the lines "<number> <text>" of SOURCE/expected/<run>_progress.txt as those lines of the
# progress file it left. No run logs an error line. The first run's log with one hash edited,
# played in a fresh copy, ends with code 3.
# With RECORD_TO the runs are recorded instead, from their scripts (SOURCE/scenario/<run>/run.txt
# with the hand-written input.log beside it), into RECORD_TO/<run>/recorded.log; copy them over
# the kept ones after a change to the rooms' play.
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/bmp_probes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/error_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/demo/replay_check.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

set(RUNS playthrough continue)
set(PROGRESS_FILE Savegames/Progress.vmk)
# The window the game opens itself, as a player starts it (1024 x 600, its rooms' views).
set(RESOLUTION game)

# A fresh copy of the data set, as it is installed: nothing the game writes is there yet.
function(fresh_copy folder)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  file(GLOB data_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
       ${GAME_DATA}/Steam)
  file(COPY ${data_files} DESTINATION ${folder})
endfunction()

set(play_dir ${WORK_DIR}/play)
fresh_copy(${play_dir})

if(RECORD_TO)
  foreach(run IN LISTS RUNS)
    set(WORK_DIR ${play_dir})
    file(MAKE_DIRECTORY ${RECORD_TO}/${run})
    run_vellmark(RECORD 0 -script=${SOURCE}/scenario/${run}/run.txt -log=${RECORD_TO}/${run}/recorded.log)
  endforeach()
  return()
endif()

foreach(run IN LISTS RUNS)
  set(WORK_DIR ${play_dir})
  replay_cleanly(${SOURCE}/scenario/${run}/recorded.log)
  file(READ ${play_dir}/debug.log log)
  file(RENAME ${play_dir}/debug.log ${play_dir}/${run}.log)

  expect_no_error_lines(${run} "${log}\n${REPLAY_OUTPUT}")
  if(NOT log MATCHES "\nModule set: game \\(")
    message(FATAL_ERROR "${run}: the game's data set did not run the game's modules alone:\n${log}")
  endif()

  # The rooms loaded are exactly the expected ones; the other lines come in order among the log's.
  file(STRINGS ${SOURCE}/expected/${run}.txt lines REGEX "^[^#]")
  set(rooms ${lines})
  list(FILTER rooms INCLUDE REGEX "^Loaded Room ")
  string(REGEX MATCHALL "\nLoaded Room [0-9]+" loaded "${log}")
  list(TRANSFORM loaded REPLACE "^\n" "")
  if(NOT loaded STREQUAL rooms)
    message(FATAL_ERROR "${run}: the rooms loaded were\n  ${loaded}\nnot\n  ${rooms}")
  endif()
  expect_in_order(${run} "${log}" ${lines})

  expect_probes_file(${play_dir} ${SOURCE}/expected/${run}_probes.txt ${run})

  # The progress file's lines, numbered from 1.
  file(STRINGS ${SOURCE}/expected/${run}_progress.txt wanted REGEX "^[^#]")
  if(wanted AND NOT EXISTS ${play_dir}/${PROGRESS_FILE})
    message(FATAL_ERROR "${run}: the run left no ${PROGRESS_FILE}")
  endif()
  # Read whole, as empty lines count too.
  if(wanted)
    file(READ ${play_dir}/${PROGRESS_FILE} progress)
    string(REPLACE ";" "\\;" progress "${progress}")
    string(REGEX REPLACE "\r?\n" ";" progress "${progress}")
    list(LENGTH progress progress_lines)
  endif()
  foreach(line IN LISTS wanted)
    string(REGEX MATCH "^([0-9]+) (.*)$" found "${line}")
    set(held "")
    if(CMAKE_MATCH_1 LESS_EQUAL progress_lines)
      math(EXPR at "${CMAKE_MATCH_1} - 1")
      list(GET progress ${at} held)
    endif()
    if(NOT held STREQUAL CMAKE_MATCH_2)
      message(FATAL_ERROR "${run}: line ${CMAKE_MATCH_1} of ${PROGRESS_FILE} is \"${held}\", not \"${CMAKE_MATCH_2}\"")
    endif()
  endforeach()
endforeach()

list(GET RUNS 0 first)
set(WORK_DIR ${WORK_DIR}/edited)
fresh_copy(${WORK_DIR})
expect_edited_log_refused(${SOURCE}/scenario/${first}/recorded.log)
