# cmake -DPROGRAM=<vellmark> -DFIXTURES=<story-fixtures> -DAREA_DATA=<the build's data of the story area>
#       -DSOURCE=<data/story> -DWORK_DIR=<empty folder to use> -P check_boot_run.cmake
# The boot room in the program itself, on the story area's data: a first start in an empty folder
# makes the save folders and goes on to the resolution chooser; a start after a wipe of the saves
# (the resolution file and the new-game marker) goes into the introduction level and consumes the
# marker; a campaign under way reaches the hub with its progress, and its run recorded with -log=
# plays back with -input= on the same files; a snapshot loaded in the hub takes the settings file's
# options; a progress file ending early is refused and kept; a damaged one leads to the hub at the
# resolution file's size, which draws and opens its menu.
include(${CMAKE_CURRENT_LIST_DIR}/story_run.cmake)
prepare_story_run(campaign)
# The window of the resolution file's (and the defaults') size: a size on the command line holds
# over the file.
set(RESOLUTION 1024x600)

# The boot room is entered while loading; the room it asks for, at the first game frame.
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

# A campaign under way: the progress file is read whole into the hub (the probe's lines), the
# hub's own save writes it back as it was (lines 2 and 3 hold the display of the run), and the
# statistics log takes the run's start.
function(start_campaign)
  file(REMOVE ${WORK_DIR}/Settings/SkipResolution.txt ${WORK_DIR}/Savegames/Latest.vmk)
  file(COPY_FILE ${fixtures}/progress_campaign ${WORK_DIR}/Savegames/Progress.vmk)
  file(COPY_FILE ${fixtures}/stat_log_120 ${WORK_DIR}/StatLog.vml)
endfunction()
start_campaign()
run_vellmark(CAMPAIGN 0 -script=run.txt -log=campaign.log)
expect_story_lines(campaign)
# Byte for byte, but for lines 2 and 3 (the display the run measured): the fixture with the
# saved display, its lines ended as the game ends them (CR LF; file(READ) drops the CR).
file(READ ${WORK_DIR}/Savegames/Progress.vmk saved)
file(READ ${fixtures}/progress_campaign expected)
string(REGEX MATCH "^([^\n]*\n)([^\n]*\n[^\n]*\n)" found "${saved}")
set(display "${CMAKE_MATCH_2}")
string(REGEX MATCH "^([^\n]*\n)([^\n]*\n[^\n]*\n)" head "${expected}")
string(LENGTH "${head}" head_length)
string(SUBSTRING "${expected}" ${head_length} -1 rest)
set(expected "${CMAKE_MATCH_1}${display}${rest}")
string(REPLACE "\n" "\r\n" expected "${expected}")
file(WRITE ${WORK_DIR}/expected_progress.vmk "${expected}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/Savegames/Progress.vmk
                        ${WORK_DIR}/expected_progress.vmk RESULT_VARIABLE differs)
if(NOT found OR NOT differs EQUAL 0)
  message(FATAL_ERROR "the hub saved another campaign:\n${saved}\nrather than\n${expected}")
endif()
file(STRINGS ${WORK_DIR}/StatLog.vml entries)
list(GET entries 3 start)
if(start STREQUAL "0" OR NOT start MATCHES "^[0-9]+\r?$")
  message(FATAL_ERROR "the statistics log holds no run start: ${start}")
endif()

# The same start played back from its log.
start_campaign()
replay_cleanly(campaign.log)

# A snapshot the probe saves and loads in the hub gives way to the settings file's music volume.
start_campaign()
file(COPY_FILE ${fixtures}/settings_volume ${WORK_DIR}/Savegames/Settings.vmk)
file(COPY ${SOURCE}/scenario/volume DESTINATION ${WORK_DIR})
run_vellmark(VOLUME 0 -script=volume/run.txt)
expect_story_lines(volume)

# A progress file ending early is refused, put aside whole, and the hub starts from cash 0.
file(COPY_FILE ${fixtures}/progress_early_end ${WORK_DIR}/Savegames/Progress.vmk)
run_vellmark(REFUSED 0 -script=run.txt)
file(READ ${WORK_DIR}/debug.log log)
# The boot room's code runs before its arrival is logged.
expect_in_order(refused "${log}"
                "progress_load: .\\Savegames\\Progress.vmk refused at line 69: END comes before the options and keys\n"
                "Loaded Room 16\n" "Loaded Room 39\n" "PROBE 1 global cash=0 ")
file(READ ${WORK_DIR}/Savegames/Progress.vmk.refused refused)
file(READ ${fixtures}/progress_early_end fixture)
if(NOT refused STREQUAL fixture)
  message(FATAL_ERROR "the refused file was not kept whole")
endif()
file(STRINGS ${WORK_DIR}/Savegames/Progress.vmk saved)
list(GET saved 56 cash)
if(NOT cash MATCHES "^0\r?$")
  message(FATAL_ERROR "the hub saved cash ${cash} after a refused file")
endif()

# A damaged progress file: refused and put aside; the hub is entered at the resolution file's
# 1024 x 600 (not a view of 0 x 0): its page draws, and its menu opens over it.
file(WRITE ${WORK_DIR}/Savegames/Progress.vmk "garbage\r\n")
file(WRITE ${WORK_DIR}/Settings/Resolution.txt "1024\n600\n0\n0\n")
file(REMOVE ${WORK_DIR}/Savegames/Progress.vmk.refused ${WORK_DIR}/Savegames/Latest.vmk)
file(COPY ${SOURCE}/scenario/refused/run.txt DESTINATION ${WORK_DIR}/refused)
# The window the game sizes by the file: a size on the command line would hold over it.
set(RESOLUTION game)
run_vellmark(DAMAGED 0 -script=refused/run.txt)
file(READ ${WORK_DIR}/debug.log log)
expect_in_order(damaged "${log}"
                "progress_load: .\\Savegames\\Progress.vmk refused at line 2: the head has fewer than 29 lines\n"
                "Loaded Room 39\n" "PApplication::screenshot: hub.bmp" "PApplication::screenshot: menu.bmp")
foreach(shot hub menu)
  # The picture's size, and some pixel that is not black past its 54-byte header.
  file(READ ${WORK_DIR}/${shot}.bmp header LIMIT 26 HEX)
  string(SUBSTRING "${header}" 36 16 size)
  file(READ ${WORK_DIR}/${shot}.bmp pixels OFFSET 54 HEX)
  if(NOT size STREQUAL "0004000058020000" OR NOT pixels MATCHES "[1-9a-f]")
    message(FATAL_ERROR "${shot}.bmp is not a 1024 x 600 picture with something drawn (${size})")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/hub.bmp ${WORK_DIR}/menu.bmp
                RESULT_VARIABLE differs)
if(differs EQUAL 0)
  message(FATAL_ERROR "the menu did not open over the hub")
endif()
