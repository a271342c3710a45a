# cmake -DPROGRAM=<vellmark> -DFIXTURES=<story-fixtures> -DAREA_DATA=<the build's data of the story area>
#       -DSOURCE=<data/story> -DWORK_DIR=<empty folder to use> -P check_shop_run.cmake
# A campaign's shopping in the program itself, driven by the mouse lines of an input log: in the
# hub the shop buys DEDAZIRAV (a screenshot shows the page), the upgrades page puts both points on the jump strength, the pages
# save the progress, and "Try it out" leaves a snapshot in the working folder and lends
# ZOZEZAZEDEZ for a visit of its try-out room, from which the way back takes it back; the run
# recorded with -log= plays back with -input= on the same files.
include(${CMAKE_CURRENT_LIST_DIR}/story_run.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../../support/bmp_probes.cmake)
prepare_story_run(shop)
# The window starts at the rooms' 1024 x 600 ports, the resolution file's size (a size on the
# command line holds over the file).
set(RESOLUTION 1024x600)

function(start_shopping)
  file(REMOVE_RECURSE ${WORK_DIR}/Savegames ${WORK_DIR}/Settings ${WORK_DIR}/Missions.vmk)
  file(MAKE_DIRECTORY ${WORK_DIR}/Savegames ${WORK_DIR}/Settings)
  file(COPY_FILE ${fixtures}/progress_shop ${WORK_DIR}/Savegames/Progress.vmk)
  file(WRITE ${WORK_DIR}/Settings/Resolution.txt "1024\n600\n0\n0\n")
endfunction()
start_shopping()
run_vellmark(SHOP 0 -script=run.txt -log=shop.log)
expect_story_lines(shop)
# The shop page's screenshot, the 1024 x 600 window: the hub's view one to one.
file(STRINGS ${SOURCE}/expected/shop_probes.txt probes REGEX "^[^#]")
list(TRANSFORM probes REPLACE "^shop.bmp ([0-9]+) ([0-9]+) ([0-9a-f]+)$" "\\1,\\2,\\3")
expect_bmp_probes(${WORK_DIR}/shop.bmp 1024 600 "${probes}")
if(NOT EXISTS ${WORK_DIR}/Missions.vmk)
  message(FATAL_ERROR "the try-out left no Missions.vmk in the working folder:\n${log}")
endif()

# The progress file the hub saved last: tail lines T28 (cash), T29 (points), T34 (jump strength)
# and T37 (DEDAZIRAV) after a head of 29 lines, no mission entries.
file(STRINGS ${WORK_DIR}/Savegames/Progress.vmk saved)
foreach(expected "28;920" "29;0" "34;600" "37;1")
  list(GET expected 0 t)
  list(GET expected 1 value)
  math(EXPR line "29 + ${t} - 1")
  list(GET saved ${line} found)
  string(STRIP "${found}" found)
  if(NOT found STREQUAL value)
    message(FATAL_ERROR "progress line T${t} is \"${found}\", not \"${value}\"")
  endif()
endforeach()

start_shopping()
replay_cleanly(shop.log)
