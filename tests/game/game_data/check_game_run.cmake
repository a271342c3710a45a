# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DRUN=<folder of this run>
#       [-DHUB=<a hub save folder>] [-DSAVES=<the hub saves' folder>] [-DRESOLUTION=<WxH, 1024x600
#       unless given>] -DWORK_DIR=<empty folder to use>
#       -P check_game_run.cmake
# Plays the game as a player would, in a copy of its data set in an empty folder: RUN/run.txt
# (which may play RUN/input.log with InputSource) drives it; RUN/Settings/ is copied in first (a
# resolution file and the new-game marker send the boot straight to the introduction), or HUB's
# Savegames and Settings (the boot goes to the hub). Checked:
# the game's module set alone (an unmarked archive), RUN/expected.txt's lines as an ordered part
# of debug.log, no line saying something is missing, failed or was refused, the folders the boot
# makes, each screenshot the run took ("RenderFrame" in either file) not one flat colour, and with
# SAVES and RUN/leaves.txt the progress file the run left, byte for byte, that of the hub save it
# names in SAVES; with RUN/progress.txt that progress file holding its lines as parts of it in
# order; with RUN/probes.txt its pixels ("<screenshot> <x> <y> <rrggbb>") in the screenshots. A run
# that takes no screenshot is drawn by Mesa's no-op driver.
include(${CMAKE_CURRENT_LIST_DIR}/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_vellmark.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/bmp_probes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/unseen_pictures.cmake)
# The window of the display setting's size unless the run names one: a size on the command line
# holds over the setting.
if(NOT RESOLUTION)
  set(RESOLUTION 1024x600)
endif()
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
file(STRINGS ${RUN}/run.txt shots REGEX "RenderFrame")
if(EXISTS ${RUN}/input.log)
  file(STRINGS ${RUN}/input.log logged REGEX ":RenderFrame:")
  list(APPEND shots ${logged})
endif()
# A run that takes no screenshot has no pixel to look at.
if(NOT shots)
  draw_unseen()
endif()
file(GLOB run_files ${RUN}/run.txt ${RUN}/input.log ${RUN}/Settings ${HUB}/Savegames ${HUB}/Settings)
copy_game_data(${run_files})
run_vellmark(GAME 0 -script=run.txt)

expect_game_log(${RUN}/expected.txt)
# What only a bug report or a soak needs: the room changes stay off the terminal, and the heap's
# figure (every second) out of the log unless the command line asks for it.
string(FIND "${GAME_OUTPUT}" "room_goto_scaled" room_changes)
if(NOT room_changes EQUAL -1)
  message(FATAL_ERROR "The room changes are shown on the terminal:\n${GAME_OUTPUT}")
endif()
file(STRINGS ${WORK_DIR}/debug.log heap_lines REGEX "^Heap in use")
if(heap_lines)
  message(FATAL_ERROR "debug.log reports the heap unasked: ${heap_lines}")
endif()
foreach(folder Savegames Settings Levels Levels/Autosaves)
  if(NOT IS_DIRECTORY ${WORK_DIR}/${folder})
    message(FATAL_ERROR "The boot made no folder ${folder}")
  endif()
endforeach()

# The screenshots: 24-bit pictures whose rows need no padding (the game's window sizes); one
# colour's bytes make up all its pixels exactly when a picture is flat.
foreach(shot IN LISTS shots)
  string(REGEX REPLACE "^.*RenderFrame[:(]([^):]+)\\)?$" "\\1" shot "${shot}")
  file(READ ${WORK_DIR}/${shot} pixels OFFSET 54 HEX)
  string(SUBSTRING "${pixels}" 0 6 first)
  string(REPLACE "${first}" "" others "${pixels}")
  if(others STREQUAL "")
    message(FATAL_ERROR "The screenshot ${shot} is one flat colour")
  endif()
endforeach()
if(EXISTS ${RUN}/probes.txt)
  expect_probes_file(${WORK_DIR} ${RUN}/probes.txt ${RUN})
endif()
if(EXISTS ${RUN}/progress.txt)
  file(READ ${WORK_DIR}/Savegames/Progress.vmk progress)
  string(REPLACE "\r" "" progress "${progress}")
  file(STRINGS ${RUN}/progress.txt rows REGEX "^[^#]")
  list(TRANSFORM rows PREPEND "\n")
  list(TRANSFORM rows APPEND "\n")
  expect_in_order(progress "${progress}" ${rows})
endif()
if(SAVES AND EXISTS ${RUN}/leaves.txt)
  expect_left_save(${RUN}/leaves.txt ${SAVES})
endif()
