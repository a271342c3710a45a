# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DDEMO_DIR=<the build's demo data>
#       -DSOURCE=<data source> -DIMAGES=<folder of the atlas images> -DWORK_DIR=<empty folder to use>
#       -DPROBES=<x,y,rrggbb probes, "|" apart> -P check_room_screenshot.cmake
# Builds a data set whose first room has tiles on both sides of a placed sprite, runs the program
# headless in its 1024 x 600 window well past the start, and checks the room's entry in debug.log
# and probe pixels of a screenshot.
include(${CMAKE_CURRENT_LIST_DIR}/../support/data_kit_steps.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data/GL)
# The shell's effects and splash come from the demo data.
file(COPY ${DEMO_DIR}/data/GL/Shaders ${DEMO_DIR}/data/GL/Assets DESTINATION ${WORK_DIR}/data/GL)
run_data_kit(${DATA_TOOL} "build;${SOURCE};${WORK_DIR}/data/GL"
                          "atlas;Room;${WORK_DIR}/data;${IMAGES}/spr_white_0.png;${IMAGES}/bg_blue.png;${IMAGES}/bg_green.png"
                          "pack;${WORK_DIR}/data;${WORK_DIR}/Vellmark.wad")

# A scripted run's first game frame is its 360th, which enters the room; the screenshot renders
# the room's second.
file(WRITE ${WORK_DIR}/run.txt "Frames(360)\nRenderFrame(room.bmp,1)\nQuit()\n")
execute_process(COMMAND ${PROGRAM} -msaa=0 -script=run.txt WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}, expected 0; output:\n${output}")
endif()

file(STRINGS ${WORK_DIR}/debug.log loaded REGEX "^Loaded Room ")
if(NOT loaded STREQUAL "Loaded Room 20")
  message(FATAL_ERROR "the room entries are \"${loaded}\", expected one \"Loaded Room 20\"")
endif()

# The 24-bit BMP stores rows bottom first, each pixel blue, green, red.
file(READ ${WORK_DIR}/room.bmp header LIMIT 26 HEX)
string(SUBSTRING "${header}" 36 8 widthHex)
string(SUBSTRING "${header}" 44 8 heightHex)
if(NOT widthHex STREQUAL "00040000" OR NOT heightHex STREQUAL "58020000")
  message(FATAL_ERROR "room.bmp is not 1024 x 600 (width ${widthHex}, height ${heightHex})")
endif()
set(failures "")
string(REPLACE "|" ";" probes "${PROBES}")
foreach(probe IN LISTS probes)
  string(REPLACE "," ";" probe "${probe}")
  list(GET probe 0 x)
  list(GET probe 1 y)
  list(GET probe 2 expected)
  math(EXPR offset "54 + (599 - ${y}) * 3072 + ${x} * 3")
  file(READ ${WORK_DIR}/room.bmp bgr OFFSET ${offset} LIMIT 3 HEX)
  string(SUBSTRING "${bgr}" 0 2 blue)
  string(SUBSTRING "${bgr}" 2 2 green)
  string(SUBSTRING "${bgr}" 4 2 red)
  if(NOT "${red}${green}${blue}" STREQUAL "${expected}")
    string(APPEND failures "(${x}, ${y}) is ${red}${green}${blue}, expected ${expected}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "room.bmp:\n${failures}")
endif()
