# cmake -DPROGRAM=<vellmark> -DDATA_TOOL=<vellmark-data> -DDEMO_DIR=<the build's demo data>
#       -DSOURCE=<data source> -DATLAS=<atlas name>,<image>,... -DROOM=<the first room's index>
#       [-DFONT=<font source>,<page image>,<font name>] [-DWRITTEN=<file>,<its bytes in hex>]
#       [-DDATA_SET=demo|test|<another text, written as the archive's mark by hand>]
#       -DWORK_DIR=<empty folder to use> -DPROBES=<x,y,rrggbb probes, "|" apart>
#       -P check_room_screenshot.cmake
# Builds a data set of its own (with one font when asked), runs the program headless in its
# 1024 x 600 window well past the start, and checks the room's entry in debug.log, probe pixels of
# a screenshot of the room's second frame and, when asked, a file the run wrote.
include(${CMAKE_CURRENT_LIST_DIR}/../support/data_kit_steps.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/bmp_probes.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data/GL)
# The shell's effects and splash come from the demo data.
file(COPY ${DEMO_DIR}/data/GL/Shaders ${DEMO_DIR}/data/GL/Assets DESTINATION ${WORK_DIR}/data/GL)
string(REPLACE "," ";" atlas "${ATLAS}")
list(POP_FRONT atlas atlasName)
run_data_kit(${DATA_TOOL} "build;${SOURCE};${WORK_DIR}/data/GL" "atlas;${atlasName};${WORK_DIR}/data;${atlas}")
if(DEFINED FONT)
  string(REPLACE "," ";" font "${FONT}")
  list(GET font 0 fontSource)
  list(GET font 1 fontPage)
  list(GET font 2 fontName)
  run_data_kit(${DATA_TOOL} "font;${fontSource};${WORK_DIR}/data/Fonts/${fontName}.fnt"
                            "texture;${fontPage};${WORK_DIR}/data/GL/Fonts/${fontName}_0.png.vudad")
endif()
# DATA_SET marks the archive for the module set its objects need; a mark of another text, written
# as a file of the packed folder, is one the program does not know.
if(DATA_SET STREQUAL "demo" OR DATA_SET STREQUAL "test")
  run_data_kit(${DATA_TOOL} "pack;--${DATA_SET};${WORK_DIR}/data;${WORK_DIR}/Vellmark.wad")
else()
  if(DEFINED DATA_SET)
    file(WRITE ${WORK_DIR}/data/DataSet "${DATA_SET}")
  endif()
  run_data_kit(${DATA_TOOL} "pack;${WORK_DIR}/data;${WORK_DIR}/Vellmark.wad")
endif()

# A scripted run's first game frame is its 360th, which enters the room; the screenshot renders
# the room's second.
file(WRITE ${WORK_DIR}/run.txt "Frames(360)\nRenderFrame(room.bmp,1)\nQuit()\n")
execute_process(COMMAND ${PROGRAM} -msaa=0 -watch=1 -script=run.txt WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 300
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "exit code ${result}, expected 0; output:\n${output}")
endif()

# The module set the archive's mark asks for, the game's without one or with one not known.
set(modules game)
if(DATA_SET STREQUAL "demo" OR DATA_SET STREQUAL "test")
  set(modules ${DATA_SET})
elseif(DEFINED DATA_SET)
  file(STRINGS ${WORK_DIR}/debug.log unknown REGEX "^The archive's data set \"${DATA_SET}\" is unknown: the game's modules run$")
  if(NOT unknown)
    message(FATAL_ERROR "debug.log does not name the unknown data set \"${DATA_SET}\"")
  endif()
endif()
file(STRINGS ${WORK_DIR}/debug.log module_set REGEX "^Module set: ")
if(NOT module_set MATCHES "^Module set: ${modules} \\(")
  message(FATAL_ERROR "the module set is \"${module_set}\", expected the ${modules} set")
endif()
file(STRINGS ${WORK_DIR}/debug.log loaded REGEX "^Loaded Room ")
if(NOT loaded STREQUAL "Loaded Room ${ROOM}")
  message(FATAL_ERROR "the room entries are \"${loaded}\", expected one \"Loaded Room ${ROOM}\"")
endif()

expect_bmp_probes(${WORK_DIR}/room.bmp 1024 600 "${PROBES}")

if(DEFINED WRITTEN)
  string(REPLACE "," ";" written "${WRITTEN}")
  list(GET written 0 writtenFile)
  list(GET written 1 writtenBytes)
  if(NOT EXISTS ${WORK_DIR}/${writtenFile})
    message(FATAL_ERROR "the run wrote no ${writtenFile}")
  endif()
  file(READ ${WORK_DIR}/${writtenFile} bytes HEX)
  if(NOT bytes STREQUAL writtenBytes)
    message(FATAL_ERROR "${writtenFile} holds ${bytes}, expected ${writtenBytes}")
  endif()
endif()
