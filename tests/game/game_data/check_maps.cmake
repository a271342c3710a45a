# The maps of the game's levels: the sheet of every mission, trial and introduction room of the
# set (maps.png, for reading), and a few of its pixels where the first mission's room puts them,
# from the set's own rooms table: the room's empty ground, its floor, the Player's start and the
# exit markers.
# -DDATA_TOOL=<vellmark-data> -DGAME_DATA=<the build's game data set> -DNAMES=<names/game_names.txt>
# -DWORK_DIR=<scratch>
include(${CMAKE_CURRENT_LIST_DIR}/../../support/bmp_probes.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(picture maps.png maps.bmp)
  execute_process(COMMAND ${DATA_TOOL} mapsheet ${GAME_DATA}/Vellmark.wad ${WORK_DIR}/${picture}
                  RESULT_VARIABLE made OUTPUT_VARIABLE places ERROR_VARIABLE err)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "mapsheet failed (${made}):\n${places}${err}")
  endif()
endforeach()

# The first mission, room 49, and where its instances stand.
set(room 49)
if(NOT places MATCHES "room ${room} x=([0-9]+) y=([0-9]+) divisor=([0-9]+)\n")
  message(FATAL_ERROR "the sheet holds no room ${room}:\n${places}")
endif()
set(left ${CMAKE_MATCH_1})
set(top ${CMAKE_MATCH_2})
set(divisor ${CMAKE_MATCH_3})
execute_process(COMMAND ${DATA_TOOL} dump --names ${NAMES} ${GAME_DATA}/Vellmark.wad GL/vellmark_rooms.bin
                RESULT_VARIABLE dumped OUTPUT_VARIABLE rooms)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "the rooms table's dump failed (${dumped})")
endif()
string(REGEX MATCH "\nroom index=${room} [^\n]*\n(([^r][^\n]*\n)*)" block "${rooms}")
# A marker's left padding column and middle row: the box stands on the instance's place, its text
# one marker-pixel in from its black edge (11 rows high at the sheet's scale).
function(marker_probe object text_width colour result)
  if(NOT block MATCHES "instance id=[0-9]+ object=${object} x=(-?[0-9]+) y=(-?[0-9]+)\n")
    message(FATAL_ERROR "room ${room} places no ${object}")
  endif()
  math(EXPR x "${left} + ${CMAKE_MATCH_1} / ${divisor} - (${text_width} + 4) / 2 + 1")
  math(EXPR y "${top} + ${CMAKE_MATCH_2} / ${divisor} - 6")
  set(${result} "${x},${y},${colour}" PARENT_SCOPE)
endfunction()
marker_probe(Player 17 ffffff player)
marker_probe(LevelExit 23 1e3cd2 exit)
# The ground floor's first piece (a NormalFloor row along y 536 from x 0), the generated art's
# floor tile colour; above it the empty room.
math(EXPR floor_x "${left} + 32 / ${divisor}")
math(EXPR floor_y "${top} + 544 / ${divisor}")
math(EXPR empty_x "${left} + 100 / ${divisor}")
math(EXPR empty_y "${top} + 100 / ${divisor}")

file(READ ${WORK_DIR}/maps.bmp header LIMIT 26 HEX)
foreach(at 36 44)
  string(SUBSTRING "${header}" ${at} 8 side)
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" side ${side})
  math(EXPR side "${side}")
  list(APPEND sides ${side})
endforeach()
list(GET sides 0 width)
list(GET sides 1 height)
expect_bmp_probes(${WORK_DIR}/maps.bmp ${width} ${height}
                  "${player}|${exit}|${empty_x},${empty_y},343840|${floor_x},${floor_y},6a5a48")

# What each campaign level must hold, by object, from the same rooms table: the pieces its offer
# and its lesson ask for ("room: objects", an object named n times standing at least n times). A
# hand scanner in one of them has a locked door just beyond it on one side (the guard code looks
# 17 pixels past it), so a guard walking into it opens a door.
set(must_hold
    "61: MissionTitleCardActTwo4 VaultDoor CircuitBox110 CircuitPlacer113 CircuitPlacer113 CircuitPlacer113 CircuitPlacer113 LockedDoor CommentatorB ObjectiveTerminal"
    "62: MissionTitleCardActCorp1 CircuitBox111 CircuitPlacer112 CircuitPlacer112 LockedDoor CommentatorB ObjectiveTerminal ObjectiveLaptop"
    "65: MissionTitleCardActCorp2 ObjectivePickup669 CircuitBox283 CircuitPlacer284 CircuitPlacer284 LockedDoor CommentatorA CommentaryComposer ObjectiveLaptop ObjectiveLaptop")
set(door_beyond_scanner 17)
foreach(row IN LISTS must_hold)
  string(REGEX MATCH "^([0-9]+): (.*)$" parts "${row}")
  set(room ${CMAKE_MATCH_1})
  string(REPLACE " " ";" named "${CMAKE_MATCH_2}")
  string(REGEX MATCH "\nroom index=${room} [^\n]*\n(([^r][^\n]*\n)*)" block "${rooms}")
  if(block STREQUAL "")
    message(FATAL_ERROR "the rooms table holds no room ${room}")
  endif()
  set(objects ${named})
  list(REMOVE_DUPLICATES objects)
  foreach(object IN LISTS objects)
    set(wanted ${named})
    list(FILTER wanted INCLUDE REGEX "^${object}$")
    string(REGEX MATCHALL "object=${object} x=" placed "${block}")
    list(LENGTH wanted needed)
    list(LENGTH placed found)
    if(found LESS needed)
      message(FATAL_ERROR "room ${room} must hold ${needed} ${object}, holds ${found}")
    endif()
  endforeach()
  string(REGEX MATCHALL "object=HandScanner x=[0-9]+ y=[0-9]+" scanners "${block}")
  foreach(scanner IN LISTS scanners)
    string(REGEX MATCH "x=([0-9]+)" at "${scanner}")
    math(EXPR left "${CMAKE_MATCH_1} - ${door_beyond_scanner}")
    math(EXPR right "${CMAKE_MATCH_1} + ${door_beyond_scanner}")
    if(NOT block MATCHES "object=LockedDoor x=(${left}|${right}) ")
      message(FATAL_ERROR "room ${room}: no locked door ${door_beyond_scanner} pixels beyond its ${scanner}")
    endif()
  endforeach()
endforeach()
