# cmake -DPROGRAM=<vellmark> -DAREA_DATA=<the build's data of the area> -DSOURCE=<data/<area>>
#       -DROOM=<name> -DWORK_DIR=<empty folder to use> [-DMODE=<scenario|replay>]
#       [-DRESOLUTION=720p, for a room whose port is larger than the 480p window] -P check_area_room.cmake
# Runs one test room of a game area headless in a copy of the area's data, with the room's script
# and input log (SOURCE/scenario/ROOM/), and checks it against what was written by hand: the
# lines of SOURCE/expected/ROOM.txt (the probe's "PROBE" and the sound log's "SND" lines) as an
# ordered part of debug.log, the pixels of SOURCE/expected/ROOM_probes.txt in the
# screenshots, and the files of SOURCE/expected/ROOM_files.txt: each line "<file> <other>" asks
# that the file the run left in the work folder hold the bytes of the other, a file of the area's
# data or else of SOURCE (the area's level files are copied into the work folder as its
# "Levels"); "<file> none" that the run left no such file. The scenario mode records its run with
# -log=; the replay mode plays that recording (from the scenario test's work folder, its fixture)
# back with -input= without a state
# hash mismatch and with the same screenshots, and ends a copy with one hash edited with code 3.
# The area's archive is test data: the game's modules run with the scenario probe beside them.
# Optional: SOURCE/scenario/ROOM/folders.txt lists folders made in the work folder before the
# run; with SOURCE/expected/ROOM_opened.txt a stand-in xdg-open first in PATH records its one
# argument, and the scenario's records must be that file's lines ("<work>" the work folder's
# real path), in order and nothing more; each line "<file> <text>" of
# SOURCE/expected/ROOM_contains.txt asks that the file the run left hold the text.
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_in_order.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/bmp_probes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/unseen_pictures.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

file(REMOVE_RECURSE ${WORK_DIR})
# The folders the game's saves and replay snapshots go to, as the boot room would have made them.
file(MAKE_DIRECTORY ${WORK_DIR} ${WORK_DIR}/Savegames ${WORK_DIR}/Replay)
file(GLOB area_files ${AREA_DATA}/Vellmark.wad ${AREA_DATA}/*.wav ${AREA_DATA}/Music ${AREA_DATA}/Levels
     ${AREA_DATA}/Scripts ${AREA_DATA}/Extras)
file(COPY ${area_files} ${AREA_DATA}/Steam ${SOURCE}/scenario/${ROOM}/run.txt ${SOURCE}/scenario/${ROOM}/input.log
     DESTINATION ${WORK_DIR})

if(EXISTS ${SOURCE}/scenario/${ROOM}/folders.txt)
  file(STRINGS ${SOURCE}/scenario/${ROOM}/folders.txt folders REGEX "^[^#]")
  foreach(folder IN LISTS folders)
    file(MAKE_DIRECTORY "${WORK_DIR}/${folder}")
  endforeach()
endif()
# Nothing a run hands to the desktop opens: the stand-in only writes its argument down.
if(EXISTS ${SOURCE}/expected/${ROOM}_opened.txt)
  file(MAKE_DIRECTORY ${WORK_DIR}/opener)
  file(WRITE ${WORK_DIR}/opener/xdg-open "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '${WORK_DIR}/opened.txt'\n")
  file(CHMOD ${WORK_DIR}/opener/xdg-open PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{PATH} "${WORK_DIR}/opener:$ENV{PATH}")
endif()

# The screenshots the input log takes.
file(STRINGS ${SOURCE}/scenario/${ROOM}/input.log shot_lines REGEX ":RenderFrame:")
set(shots "")
foreach(line IN LISTS shot_lines)
  string(REGEX REPLACE "^.*:RenderFrame:" "" shot "${line}")
  list(APPEND shots ${shot})
endforeach()
if(NOT shots)
  draw_unseen()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/demo/replay_check.cmake)
if(MODE STREQUAL "replay")
  replay_scenario_recording(${shots})
  set(LOG ${WORK_DIR}/replayed.log)
else()
  record_for_replay(run.txt ${shots})
  set(LOG ${WORK_DIR}/debug.log)
endif()

file(READ ${LOG} log)
if(NOT log MATCHES "\nModule set: test \\(player, [^)\n]*, scenario probe\\)\n")
  message(FATAL_ERROR "debug.log names no test module set with the probe:\n${log}")
endif()
file(STRINGS ${SOURCE}/expected/${ROOM}.txt lines REGEX "^[^#]")
list(TRANSFORM lines APPEND "\n")
expect_in_order(${ROOM} "${log}" ${lines})

# The screenshots are the window's size.
set(shot_width 720)
set(shot_height 480)
if(RESOLUTION STREQUAL "720p")
  set(shot_width 1280)
  set(shot_height 720)
endif()
if(EXISTS ${SOURCE}/expected/${ROOM}_probes.txt)
  file(STRINGS ${SOURCE}/expected/${ROOM}_probes.txt probes REGEX "^[^#]")
  foreach(shot IN LISTS shots)
    set(pixels "")
    foreach(probe IN LISTS probes)
      string(REPLACE " " ";" probe "${probe}")
      list(POP_FRONT probe file)
      if(file STREQUAL shot)
        list(JOIN probe "," pixel)
        list(APPEND pixels ${pixel})
      endif()
    endforeach()
    if(pixels)
      expect_bmp_probes(${WORK_DIR}/${shot} ${shot_width} ${shot_height} "${pixels}")
    endif()
  endforeach()
endif()

if(EXISTS ${SOURCE}/expected/${ROOM}_files.txt)
  file(STRINGS ${SOURCE}/expected/${ROOM}_files.txt pairs REGEX "^[^#]")
  foreach(pair IN LISTS pairs)
    string(REGEX MATCH "^(.+) ([^ ]+)$" found "${pair}")
    set(name ${CMAKE_MATCH_1})
    set(left ${WORK_DIR}/${name})
    set(right ${AREA_DATA}/${CMAKE_MATCH_2})
    if(NOT EXISTS "${right}")
      set(right ${SOURCE}/${CMAKE_MATCH_2})
    endif()
    if(CMAKE_MATCH_2 STREQUAL "none")
      if(EXISTS "${left}")
        message(FATAL_ERROR "${ROOM}: the run left ${name}")
      endif()
      continue()
    endif()
    if(NOT EXISTS "${left}")
      message(FATAL_ERROR "${ROOM}: the run left no ${name}")
    endif()
    file(READ "${left}" left_bytes HEX)
    file(READ "${right}" right_bytes HEX)
    if(NOT left_bytes STREQUAL right_bytes)
      message(FATAL_ERROR "${ROOM}: ${name} is not ${right}:\n${left_bytes}\n${right_bytes}")
    endif()
  endforeach()
endif()

if(EXISTS ${SOURCE}/expected/${ROOM}_contains.txt)
  file(STRINGS ${SOURCE}/expected/${ROOM}_contains.txt pairs REGEX "^[^#]")
  foreach(pair IN LISTS pairs)
    string(REGEX MATCH "^([^ ]+) (.+)$" found "${pair}")
    if(NOT EXISTS "${WORK_DIR}/${CMAKE_MATCH_1}")
      message(FATAL_ERROR "${ROOM}: the run left no ${CMAKE_MATCH_1}")
    endif()
    # The text's printable runs: a save is binary, which a string read would cut at its first 0.
    set(file "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${text}")
    file(STRINGS "${WORK_DIR}/${file}" held REGEX "${pattern}")
    if(NOT held)
      message(FATAL_ERROR "${ROOM}: ${file} does not hold \"${text}\"")
    endif()
  endforeach()
endif()

if(EXISTS ${SOURCE}/expected/${ROOM}_opened.txt AND NOT MODE STREQUAL "replay")
  # The opener runs on its own: give it a moment to write.
  foreach(wait RANGE 20)
    if(EXISTS ${WORK_DIR}/opened.txt)
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
  endforeach()
  file(REAL_PATH ${WORK_DIR} work)
  file(STRINGS ${SOURCE}/expected/${ROOM}_opened.txt expected_opened REGEX "^[^#]")
  list(TRANSFORM expected_opened REPLACE "<work>" "${work}")
  set(opened "")
  if(EXISTS ${WORK_DIR}/opened.txt)
    file(STRINGS ${WORK_DIR}/opened.txt opened)
  endif()
  if(NOT opened STREQUAL expected_opened)
    message(FATAL_ERROR "${ROOM}: the desktop was handed \"${opened}\", not \"${expected_opened}\"")
  endif()
endif()
