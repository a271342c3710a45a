# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DDEMO_DIR=<the build's demo data>
#       -DSOURCE=<boot_source.txt> -DIMAGE=<a 32 x 32 picture> -DWORK_DIR=<empty folder to use>
#       -P check_boot_run.cmake
# The boot room in the program itself, on data of the game's own profile: a first start in an
# empty folder makes the save folders and goes on to the resolution chooser; a start after a
# wipe of the saves (the resolution file and the new-game marker) goes into the introduction
# level and consumes the marker.
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/data_kit_steps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/expect_in_order.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data/GL ${WORK_DIR}/run)
file(COPY ${DEMO_DIR}/data/GL/Shaders ${DEMO_DIR}/data/GL/Assets DESTINATION ${WORK_DIR}/data/GL)
run_data_kit(${DATA_TOOL} "build;${SOURCE};${WORK_DIR}/data/GL" "atlas;Boot;${WORK_DIR}/data;${IMAGE}"
             "pack;${WORK_DIR}/data;${WORK_DIR}/run/Vellmark.wad")

include(${CMAKE_CURRENT_LIST_DIR}/../../../support/run_vellmark.cmake)
set(WORK_DIR ${WORK_DIR}/run)
# The boot room is entered while loading; the room it asks for, at the first game frame.
file(WRITE ${WORK_DIR}/run.txt "Frames(362)\nQuit()\n")

run_vellmark(FIRST 0 -script=run.txt)
file(READ ${WORK_DIR}/debug.log log)
expect_in_order(first_start "${log}" "Loaded Room 16\n" "Loaded Room 162\n")
foreach(folder Savegames Settings Levels Levels/Autosaves)
  if(NOT IS_DIRECTORY ${WORK_DIR}/${folder})
    message(FATAL_ERROR "the first start made no folder ${folder}:\n${log}")
  endif()
endforeach()

file(WRITE ${WORK_DIR}/Settings/Resolution.txt "800\n600\n1\n0\n")
file(WRITE ${WORK_DIR}/Settings/SkipResolution.txt "1\n")
run_vellmark(NEW_GAME 0 -script=run.txt)
file(READ ${WORK_DIR}/debug.log log)
expect_in_order(new_game "${log}" "Loaded Room 16\n" "Loaded Room 88\n")
if(EXISTS ${WORK_DIR}/Settings/SkipResolution.txt)
  message(FATAL_ERROR "the new-game marker outlived the start")
endif()
if(NOT EXISTS ${WORK_DIR}/Settings/Resolution.txt)
  message(FATAL_ERROR "the resolution file is gone")
endif()
