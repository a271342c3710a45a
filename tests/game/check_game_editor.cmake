# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DGAME_DATA=<the build's game data set>
#       -DSOURCE=<data/game> -DWORK_DIR=<folder to use> [-DRECORD_TO=<folder>] -P check_game_editor.cmake
# The level editor as a player reaches it, headless, in a fresh copy of the game's data set with
# the files of SOURCE/scenario/editor/start beside it (the hub's progress file and a display
# setting): the kept recording SOURCE/scenario/editor/recorded.log, played back with -input=, opens
# the editor from the hub's menu, places thirteen items by mouse (the start marker among them moves
# the template's own along its ground, the last a motion detector, a door frame and a closed door
# in it on that ground), names the level "ten" and saves it, test-plays it (the Player walks across
# the detector, which opens the door) and comes back. It must end with 0, no state hash mismatch and no error line; the lines of
# SOURCE/expected/editor.txt stand in debug.log in order, the pixels "<screenshot> <x> <y>
# <rrggbb>" of SOURCE/expected/editor_probes.txt in its screenshots; Levels/ten.lvl holds the bytes
# of SOURCE/expected/editor_ten.lvl (the items of the set's template level Levels/Template, which a
# new level starts from, its marker where the run put it, then the twelve new items), and its records
# written again by `vellmark-data level` give the same bytes. With RECORD_TO the run is recorded instead from SOURCE/scenario/editor/run.txt into
# RECORD_TO/recorded.log; copy it over the kept one after a change to these rooms' play.
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/bmp_probes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/error_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/demo/replay_check.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
set(SCENARIO ${SOURCE}/scenario/editor)
# The window starts at the display setting's 1024 x 600 (a size on the command line holds over the
# setting; a headless window that grows is drawn into only its first size's pixels).
set(RESOLUTION 1024x600)
set(SHOT_WIDTH 1024)
set(SHOT_HEIGHT 600)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB data_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
     ${GAME_DATA}/Steam ${GAME_DATA}/Levels ${SCENARIO}/start/*)
file(COPY ${data_files} DESTINATION ${WORK_DIR})

if(RECORD_TO)
  file(MAKE_DIRECTORY ${RECORD_TO})
  run_vellmark(RECORD 0 -script=${SCENARIO}/run.txt -log=${RECORD_TO}/recorded.log)
  return()
endif()

replay_cleanly(${SCENARIO}/recorded.log)
file(READ ${WORK_DIR}/debug.log log)
expect_no_error_lines(editor "${log}\n${REPLAY_OUTPUT}")
file(STRINGS ${SOURCE}/expected/editor.txt lines REGEX "^[^#]")
list(TRANSFORM lines APPEND "\n")
expect_in_order(editor "${log}" ${lines})

file(STRINGS ${SOURCE}/expected/editor_probes.txt probes REGEX "^[^#]")
foreach(probe IN LISTS probes)
  string(REPLACE " " ";" probe "${probe}")
  list(POP_FRONT probe shot)
  list(JOIN probe "," pixel)
  if(NOT EXISTS ${WORK_DIR}/${shot})
    message(FATAL_ERROR "editor: no screenshot ${shot}")
  endif()
  expect_bmp_probes(${WORK_DIR}/${shot} ${SHOT_WIDTH} ${SHOT_HEIGHT} "${pixel}")
endforeach()

set(level ${WORK_DIR}/Levels/ten.lvl)
if(NOT EXISTS ${level})
  message(FATAL_ERROR "editor: the run saved no Levels/ten.lvl")
endif()
file(READ ${level} saved HEX)
file(READ ${SOURCE}/expected/editor_ten.lvl wanted HEX)
if(NOT saved STREQUAL wanted)
  message(FATAL_ERROR "editor: Levels/ten.lvl is not expected/editor_ten.lvl:\n${saved}\n${wanted}")
endif()

# Read: the records after the line "1", three lines each; written again by the data kit.
file(STRINGS ${level} numbers)
list(TRANSFORM numbers STRIP)
list(POP_FRONT numbers)
set(source "")
while(numbers)
  list(POP_FRONT numbers object x y)
  string(APPEND source "${object} ${x} ${y}\n")
endwhile()
file(WRITE ${WORK_DIR}/ten_records.txt "${source}")
execute_process(COMMAND ${DATA_TOOL} level ${WORK_DIR}/ten_records.txt ${WORK_DIR}/ten_written.lvl
                RESULT_VARIABLE written ERROR_VARIABLE written_error)
file(READ ${WORK_DIR}/ten_written.lvl rewritten HEX)
if(NOT written EQUAL 0 OR NOT rewritten STREQUAL saved)
  message(FATAL_ERROR "editor: the level written again differs (${written} ${written_error}):\n${rewritten}\n${saved}")
endif()
