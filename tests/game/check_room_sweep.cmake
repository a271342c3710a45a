# cmake -DPROGRAM=<vellmark> -DSWEEP_DATA=<the sweep build's data> -DSOURCE=<data/game>
#       -DWORK_DIR=<empty folder to use> -P check_room_sweep.cmake
# Enters every room of the game's data set in turn, headless, in a copy of the sweep build (the
# game's records and rooms, with the sweep room first and the probe in it alone): the probe
# enters each room by index as the game enters a room ("SWEEP <room> at frame <f>"), the boot
# last, which goes on to the resolution chooser by itself. Each room runs its steps and then the
# fade of the next change; a screenshot is taken once its own fade has ended. The run must end
# cleanly with no error line ("missing", "failed", "refused", a sanitizer report), every room of
# the set must have been entered, no screenshot may be one flat colour, and every noise area and
# lighting zone a room places over a SizedMarker must have taken that marker's size. The probe
# turns the commentary on, so the screenshots show the commentary figures; SOURCE's
# scenario/sweep/probes.txt names pixels of the screenshots ("sweep_<room>.bmp <x> <y> <rrggbb>").
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_vellmark.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/bmp_probes.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/error_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/data_kit_steps.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})

# The sweep's clock: the first game frame is step 363; each room's 120 steps and the fade after its
# change take `room_frames` (now and then a room takes a frame more: the later rooms drift late by
# those frames, within the screenshot's margin; a clock of 160 drifted a frame a room and lost the
# whole campaign's rooms past the sixtieth); its screenshot comes `shot_after` frames after the
# change is asked, well after the fade of `fade_frames`.
set(first_frame 363)
set(room_frames 159)
set(fade_frames 40)
set(shot_after 100)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB data_files ${SWEEP_DATA}/Vellmark.wad ${SWEEP_DATA}/*.wav ${SWEEP_DATA}/Music ${SWEEP_DATA}/Scripts
     ${SWEEP_DATA}/Steam ${SWEEP_DATA}/Levels)
file(COPY ${data_files} DESTINATION ${WORK_DIR})

# The rooms the sweep enters: every room of the set (the room records of SOURCE's tables) by
# index but the boot and the chooser, then the boot.
file(GLOB tables ${SOURCE}/tables/*.txt)
record_values(rooms "${tables}" "^room .*index=[0-9]+" "index=([0-9]+)")
list(REMOVE_ITEM rooms 16 162)
list(SORT rooms COMPARE NATURAL)
list(APPEND rooms 16)
list(LENGTH rooms room_count)

set(log "0:Timestep:0.016660\n")
set(shots "")
math(EXPR last "${room_count} - 1")
foreach(k RANGE ${last})
  math(EXPR shot_frame "${first_frame} + ${k} * ${room_frames} + ${shot_after}")
  list(GET rooms ${k} room)
  string(APPEND log "${shot_frame}:RenderFrame:sweep_${room}.bmp\n")
  list(APPEND shots ${shot_frame}:${room})
endforeach()
math(EXPR end_frame "${first_frame} + ${room_count} * ${room_frames}")
string(APPEND log "${end_frame}:Quit:\n")
file(WRITE ${WORK_DIR}/input.log "${log}")
file(WRITE ${WORK_DIR}/run.txt "InputSource(input.log)\nFrames(${end_frame})\nQuit()\n")

# Every room of the campaign in one run: on a loaded two-core machine that passes the usual limit.
set(RUN_TIMEOUT 1200)
# The campaign's window, whose view holds a room's whole height: the ground floor, where the
# Player starts and most commentary figures stand, shows in the screenshots.
set(RESOLUTION 1024x600)
run_vellmark(SWEEP 0 -script=run.txt)
file(READ ${WORK_DIR}/debug.log debug_log)
if(NOT debug_log MATCHES "\nModule set: test \\([^)\n]*, scenario probe\\)\n")
  message(FATAL_ERROR "the sweep build runs no probe:\n${debug_log}")
endif()

# No error line, in the log or on the terminal (where the sanitizers write).
expect_no_error_lines("the sweep" "${debug_log}\n${SWEEP_OUTPUT}")

# Every room entered in its turn, its screenshot taken after its fade and before the next change.
string(REGEX MATCHALL "\nSWEEP [0-9]+ at frame [0-9]+" sweeps "${debug_log}")
list(LENGTH sweeps sweep_count)
if(NOT sweep_count EQUAL room_count)
  message(FATAL_ERROR "the sweep entered ${sweep_count} rooms, not the set's ${room_count} (${rooms}):\n${debug_log}")
endif()
foreach(k RANGE ${last})
  list(GET sweeps ${k} sweep)
  list(GET shots ${k} shot)
  string(REGEX MATCH "SWEEP ([0-9]+) at frame ([0-9]+)" found "${sweep}")
  set(room ${CMAKE_MATCH_1})
  set(asked ${CMAKE_MATCH_2})
  string(REPLACE ":" ";" shot "${shot}")
  list(GET shot 0 shot_frame)
  list(GET shot 1 expected_room)
  math(EXPR faded "${asked} + ${fade_frames}")
  math(EXPR next "${asked} + ${room_frames}")
  if(NOT room EQUAL expected_room OR shot_frame LESS faded OR NOT shot_frame LESS next)
    message(FATAL_ERROR "sweep ${k}: room ${room} asked for at frame ${asked}; expected room ${expected_room} "
                        "with its screenshot at frame ${shot_frame} between ${faded} and ${next}")
  endif()
  string(FIND "${debug_log}" "\nLoaded Room ${room}\n" loaded)
  if(loaded EQUAL -1)
    message(FATAL_ERROR "the sweep asked for room ${room} but never loaded it:\n${debug_log}")
  endif()
endforeach()

# Each screenshot holds more than one colour: its pixels, after the header, are not all the first.
foreach(room IN LISTS rooms)
  set(file ${WORK_DIR}/sweep_${room}.bmp)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no screenshot of room ${room}")
  endif()
  file(READ ${file} header LIMIT 54 HEX)
  string(SUBSTRING "${header}" 20 2 offset_hex)
  math(EXPR offset "0x${offset_hex}")
  file(READ ${file} first_pixel OFFSET ${offset} LIMIT 3 HEX)
  file(READ ${file} pixels OFFSET ${offset} HEX)
  string(LENGTH "${pixels}" length)
  math(EXPR count "${length} / 6")
  string(REPEAT "${first_pixel}" ${count} flat)
  if(pixels STREQUAL flat)
    message(FATAL_ERROR "the screenshot of room ${room} is one flat colour (${first_pixel}, blue first)")
  endif()
endforeach()

expect_probes_file(${WORK_DIR} ${SOURCE}/scenario/sweep/probes.txt "the sweep")

# Every noise area and lighting zone the rooms place, reported as the sweep leaves its room, has
# the size of the SizedMarker inside its picture's box; each room reports as many as it places.
file(STRINGS ${WORK_DIR}/debug.log sized REGEX "^SIZED ")
set(placed_room "")
foreach(table IN LISTS tables)
  file(STRINGS ${table} lines REGEX "^(room |instance .*object=(NoiseArea|LightingZone57|LightingZone) )")
  foreach(line IN LISTS lines)
    if(line MATCHES "^room .*index=([0-9]+)")
      set(placed_room ${CMAKE_MATCH_1})
    else()
      math(EXPR placed_${placed_room} "0${placed_${placed_room}} + 1")
      list(APPEND placing_rooms ${placed_room})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES placing_rooms)
set(grown 0)
foreach(line IN LISTS sized)
  if(NOT line MATCHES "^SIZED ([0-9]+) ([0-9]+) at ([^:]+): ([0-9.]+)x([0-9.]+), marker (none|([0-9.]+)x([0-9.]+))$")
    message(FATAL_ERROR "an area report the check cannot read: ${line}")
  endif()
  math(EXPR reported_${CMAKE_MATCH_1} "0${reported_${CMAKE_MATCH_1}} + 1")
  if(NOT CMAKE_MATCH_6 STREQUAL "none")
    if(NOT CMAKE_MATCH_4 EQUAL CMAKE_MATCH_7 OR NOT CMAKE_MATCH_5 EQUAL CMAKE_MATCH_8)
      message(FATAL_ERROR "room ${CMAKE_MATCH_1}: object ${CMAKE_MATCH_2} at ${CMAKE_MATCH_3} is "
                          "${CMAKE_MATCH_4} x ${CMAKE_MATCH_5}, its marker ${CMAKE_MATCH_7} x ${CMAKE_MATCH_8}")
    endif()
    math(EXPR grown "${grown} + 1")
  endif()
endforeach()
foreach(room IN LISTS placing_rooms)
  if(NOT "0${reported_${room}}" EQUAL "0${placed_${room}}")
    message(FATAL_ERROR "room ${room} places ${placed_${room}} noise areas and lighting zones; the sweep "
                        "reported 0${reported_${room}}")
  endif()
endforeach()
if(grown EQUAL 0)
  message(FATAL_ERROR "no area of the rooms stands over a marker:\n${sized}")
endif()
message(STATUS "${grown} noise areas and lighting zones take their marker's size")
