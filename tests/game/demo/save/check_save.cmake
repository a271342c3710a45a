# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DSOURCE=<save_source.txt>
#       -DIMAGES=<folder of the atlas images> -DDEMO_DIR=<the build's demo data>
#       -DWORK_DIR=<empty folder to use> -P check_save.cmake
# A run of the program whose saver saves the game in room 140, moves, goes back to the persistent
# room 121 and loads the save there: the load brings it back to room 140 where it stood, the frame
# after the load shows what the frame after the save showed, and the data kit's dump of the save
# lists both rooms. A damaged save in the same place is then refused: global 1426 becomes 1 and the game
# goes on in room 140.
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/data_kit_steps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/bmp_probes.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
# The game reads its own pictures back: every frame is drawn.
set(RUN_DRAW all)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_data_kit(${DATA_TOOL} "build;${SOURCE};${WORK_DIR}/data/GL" "atlas;Trace;${WORK_DIR}/data;${IMAGES}/spr_green_0.png")
# Sprites are drawn through the shell's effects; demo data, for the demo's modules.
file(COPY ${DEMO_DIR}/data/GL/Shaders DESTINATION ${WORK_DIR}/data/GL)
run_data_kit(${DATA_TOOL} "pack;--demo;${WORK_DIR}/data;${WORK_DIR}/Vellmark.wad")
file(WRITE ${WORK_DIR}/run.txt "Frames(10000000)\nQuit()\n")
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/run_vellmark.cmake)
run_vellmark(RUN 0 -script=run.txt)

file(READ ${WORK_DIR}/debug.log log)
file(SIZE ${WORK_DIR}/kept.sav size)
math(EXPR end "${size}" OUTPUT_FORMAT HEXADECIMAL)
string(REPLACE "0x" "" end "${end}")
expect_in_order(SAVE "${log}" "Loaded Room 121\n" "Loaded Room 140\n"
                "Saving File: demo.sav - start: 0x0 - end: 0x${end} - room 140 - first 1163288415\n"
                "SAVE load asked in room 121: 1426 = 0\n" "SAVE loaded in room 140: x 100\n"
                "Refused the save demo.sav at byte " "SAVE damaged load in room 140: 1426 = 1\n"
                "SAVE going on in room 140\n")

# The frame after the save and the frame after the load at the same probes: the saver's green
# sprite at (100, 60), the room's colour 0x402010 around it and beyond the room.
foreach(picture saved.bmp loaded.bmp)
  expect_bmp_probes(${WORK_DIR}/${picture} 720 480
                    "100,60,00ff00|115,75,00ff00|107,67,00ff00|99,60,102040|116,75,102040|0,0,102040|200,200,102040|719,479,102040")
endforeach()

# The save as written lists the persistent room 121, left before, and room 140, the current one.
execute_process(COMMAND ${DATA_TOOL} dump ${WORK_DIR}/kept.sav RESULT_VARIABLE dumped OUTPUT_VARIABLE dump
                ERROR_VARIABLE dump)
string(REGEX MATCHALL "\nroom/[0-9]+ index=[0-9]+ persistent=[01]" rooms "${dump}")
string(REPLACE "\n" "" rooms "${rooms}")
if(NOT dumped EQUAL 0 OR NOT rooms STREQUAL "room/121 index=121 persistent=1;room/140 index=140 persistent=0"
   OR NOT dump MATCHES "\nrooms current=140\n")
  message(FATAL_ERROR "the dump of the save (${dumped}) lists '${rooms}':\n${dump}")
endif()
