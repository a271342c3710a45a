# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DWORK_DIR=<empty folder to use>
#       -P check_game_boot.cmake
# Starts the game as a player would, in a copy of its data set in an empty folder: the boot room
# makes the save folders and goes on to the resolution chooser, whose page shows. Checked: the
# game's module set alone (an unmarked archive), the rooms entered in order, the folders made, no
# line of debug.log saying something is missing, failed or was refused, and a screenshot of the
# page that is not one flat colour.
include(${CMAKE_CURRENT_LIST_DIR}/../../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_vellmark.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB game_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
     ${GAME_DATA}/Steam)
file(COPY ${game_files} DESTINATION ${WORK_DIR})
# The splash waits for the loading until frame 360; the page then has time to show.
file(WRITE ${WORK_DIR}/run.txt "Frames(480)\nRenderFrame(page.bmp)\nQuit()\n")
run_vellmark(BOOT 0 -script=run.txt)

file(READ ${WORK_DIR}/debug.log log)
expect_in_order(boot "${log}" "Module set: game (player, devices, guards, frontend, story, editor)\n"
                "Loaded Room 16\n" "Loaded Room 162\n")
string(REGEX MATCHALL "[^\n]*([Mm]issing|[Ff]ailed|[Rr]efused)[^\n]*" faults "${log}")
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "The boot wrote lines of faults:\n${faults}")
endif()
foreach(folder Savegames Settings Levels Levels/Autosaves)
  if(NOT IS_DIRECTORY ${WORK_DIR}/${folder})
    message(FATAL_ERROR "The boot made no folder ${folder}")
  endif()
endforeach()

# A 24-bit picture without row padding (720 x 480): one colour's bytes make up all its pixels
# exactly when the picture is flat.
file(READ ${WORK_DIR}/page.bmp pixels OFFSET 54 HEX)
string(SUBSTRING "${pixels}" 0 6 first)
string(REPLACE "${first}" "" others "${pixels}")
if(others STREQUAL "")
  message(FATAL_ERROR "The resolution page's screenshot is one flat colour")
endif()
