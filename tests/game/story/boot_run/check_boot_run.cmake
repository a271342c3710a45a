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

# A campaign under way: the progress file is read whole and the hub's own save writes it back as
# it was (lines 2 and 3 hold the display of the run); the statistics log takes the run's start.
file(REMOVE ${WORK_DIR}/Settings/SkipResolution.txt ${WORK_DIR}/Savegames/Latest.vmk)
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/progress_three_entries.vmk ${WORK_DIR}/Savegames/Progress.vmk)
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/stat_log_120.vml ${WORK_DIR}/StatLog.vml)
run_vellmark(CAMPAIGN 0 -script=run.txt)
file(READ ${WORK_DIR}/debug.log log)
expect_in_order(campaign "${log}" "Loaded Room 16\n" "Loaded Room 39\n")
cmake_policy(SET CMP0007 NEW)
function(lines_but_display file out)
  file(STRINGS ${file} lines)
  list(REMOVE_AT lines 1 2)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
lines_but_display(${CMAKE_CURRENT_LIST_DIR}/progress_three_entries.vmk expected)
lines_but_display(${WORK_DIR}/Savegames/Progress.vmk saved)
if(NOT saved STREQUAL expected)
  message(FATAL_ERROR "the hub saved another campaign:\n${saved}\nrather than\n${expected}")
endif()
file(STRINGS ${WORK_DIR}/StatLog.vml entries)
list(GET entries 3 start)
if(start STREQUAL "0" OR NOT start MATCHES "^[0-9]+\r?$")
  message(FATAL_ERROR "the statistics log holds no run start: ${start}")
endif()

# A progress file ending early is refused, put aside whole, and the hub starts from cash 0.
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/progress_ending_at_t40.vmk ${WORK_DIR}/Savegames/Progress.vmk)
run_vellmark(REFUSED 0 -script=run.txt)
file(READ ${WORK_DIR}/debug.log log)
# The boot room's code runs before its arrival is logged.
expect_in_order(refused "${log}"
                "progress_load: .\\Savegames\\Progress.vmk refused at line 84: END comes before the options and keys\n"
                "Loaded Room 16\n" "Loaded Room 39\n")
file(READ ${WORK_DIR}/Savegames/Progress.vmk.refused refused)
file(READ ${CMAKE_CURRENT_LIST_DIR}/progress_ending_at_t40.vmk fixture)
if(NOT refused STREQUAL fixture)
  message(FATAL_ERROR "the refused file was not kept whole")
endif()
file(STRINGS ${WORK_DIR}/Savegames/Progress.vmk saved)
list(GET saved 56 cash)
if(NOT cash MATCHES "^0\r?$")
  message(FATAL_ERROR "the hub saved cash ${cash} after a refused file")
endif()
