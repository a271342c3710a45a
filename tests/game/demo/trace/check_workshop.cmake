# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DSOURCE=<workshop_source.txt>
#       -DIMAGES=<folder of the atlas images> -DDEMO_DIR=<the build's demo data>
#       -DWORK_DIR=<empty folder to use> -P check_workshop.cmake
# Publishes a level through the Workshop built-in in a run of the program, then updates the
# same item in a second run (which keeps the item's description), and checks the Steam
# stand-in's Workshop folder after each. A third run updates it again as a played run that draws
# only the pictures it reads (-draw=read, an input log that reaches far past the run's end, so no
# screenshot may show its frames): the preview's frame is drawn all the same, as the game reads it.
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/data_kit_steps.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
# The game reads its own pictures back: every frame is drawn.
set(RUN_DRAW all)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run_data_kit(${DATA_TOOL} "build;${SOURCE};${WORK_DIR}/data/GL" "atlas;Trace;${WORK_DIR}/data;${IMAGES}/spr_green_0.png")
# The square drawn before the publish goes through the shell's effects; demo data, for the
# demo's modules.
file(COPY ${DEMO_DIR}/data/GL/Shaders DESTINATION ${WORK_DIR}/data/GL)
run_data_kit(${DATA_TOOL} "pack;--demo;${WORK_DIR}/data;${WORK_DIR}/Vellmark.wad")
file(WRITE ${WORK_DIR}/run.txt "Frames(10000000)\nQuit()\n")
file(WRITE ${WORK_DIR}/played.txt "InputSource(far.log)\nFrames(10000000)\nQuit()\n")
file(WRITE ${WORK_DIR}/far.log "1000000:MouseMove:1:1\n")

set(item ${WORK_DIR}/Steam/workshop/1001)
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/run_vellmark.cmake)
set(script_first run.txt)
set(script_second run.txt)
set(script_played played.txt)
foreach(run first second played)
  if(run STREQUAL played)
    set(RUN_DRAW read)
  endif()
  # A preview left by the run before would pass for this run's.
  file(REMOVE ${WORK_DIR}/Steam/remote/trace.lvl.png)
  run_vellmark(${run}_run 0 -script=${script_${run}})
  file(STRINGS ${WORK_DIR}/debug.log published REGEX "^PUBLISH ")
  file(STRINGS ${WORK_DIR}/debug.log refused REGEX "PNG encoding|names no Workshop item|outside the game's folder|libpng|Workshop: ")
  if(NOT published STREQUAL "PUBLISH 1" OR refused)
    message(FATAL_ERROR "${run} run: published '${published}', refusals '${refused}'")
  endif()
  file(READ ${item}/item.txt record)
  file(READ ${WORK_DIR}/trace.lvl written HEX)
  file(READ ${item}/trace.lvl stored HEX)
  # An update sends the file, the title and the preview; the item keeps its first description.
  if(NOT record MATCHES "description first%0D%0Arun\n" OR NOT written STREQUAL stored)
    message(FATAL_ERROR "${run} run: the item does not hold the level:\n${record}")
  endif()
  # The preview as the run decoded it: the 720 x 480 frame as drawn up to the publish, whose
  # corners show the room's colour 0x402010 (blue 0x40, green 0x20, red 0x10) and whose centre
  # the yellow square drawn in that frame.
  file(STRINGS ${WORK_DIR}/debug.log preview REGEX "^PREVIEW ")
  if(NOT preview STREQUAL "PREVIEW 720x480 16,32,64 16,32,64 255,255,0 16,32,64 16,32,64")
    message(FATAL_ERROR "${run} run: the preview differs from the frame: '${preview}'")
  endif()
  file(WRITE ${WORK_DIR}/item_id.txt "1001")
endforeach()
file(STRINGS ${WORK_DIR}/debug.log undrawn REGEX "^Frame pictures not drawn from step ")
if(NOT undrawn)
  message(FATAL_ERROR "the played run drew every frame: it shows nothing of -draw=read")
endif()
if(EXISTS ${WORK_DIR}/Steam/workshop/1002)
  message(FATAL_ERROR "the second run published a new item instead of updating 1001")
endif()
