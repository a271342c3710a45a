# The maps of the game's levels: the sheet of every mission, trial and introduction room of the
# set (maps.png, for reading), and a few of its pixels where the first mission's room puts them,
# from the set's own rooms table: the room's empty ground, its floor, the Player's start and the
# exit markers; and, by object in that table, what each redesigned campaign room must (and must not) hold
# (ROWS, room_rows.txt), and the parents that make a room's stolen goods its main objective.
# -DDATA_TOOL=<vellmark-data> -DGAME_DATA=<the build's game data set> -DNAMES=<names/game_names.txt>
# -DROWS=<room_rows.txt> -DWORK_DIR=<scratch>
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

# Each room of ROWS (room_rows.txt) holds the objects its line names, and none written "!<object>".
file(STRINGS ${ROWS} room_holds REGEX "^[0-9]")
foreach(row IN LISTS room_holds)
  string(REGEX MATCH "^([0-9]+) (.*)$" found "${row}")
  set(held_room ${CMAKE_MATCH_1})
  string(REPLACE " " ";" objects "${CMAKE_MATCH_2}")
  if(NOT rooms MATCHES "\nroom index=${held_room} [^\n]*\n(([^r][^\n]*\n)*)")
    message(FATAL_ERROR "the rooms table holds no room ${held_room}")
  endif()
  set(held_block "${CMAKE_MATCH_1}")
  foreach(object IN LISTS objects)
    string(REGEX REPLACE "^!" "" name "${object}")
    string(FIND "${held_block}" " object=${name} " at)
    if(object MATCHES "^!" AND NOT at EQUAL -1)
      message(FATAL_ERROR "room ${held_room} places ${name}, which it must not (${ROWS})")
    elseif(NOT object MATCHES "^!" AND at EQUAL -1)
      message(FATAL_ERROR "room ${held_room} places no ${name} (${ROWS})")
    endif()
  endforeach()
  # A hand scanner stands with a locked door just beyond it on one side (the guard code looks 17
  # pixels past it), so a guard walking into it opens a door.
  string(REGEX MATCHALL "object=HandScanner x=[0-9]+ y=[0-9]+" scanners "${held_block}")
  foreach(scanner IN LISTS scanners)
    string(REGEX MATCH "x=([0-9]+)" at "${scanner}")
    math(EXPR left "${CMAKE_MATCH_1} - 17")
    math(EXPR right "${CMAKE_MATCH_1} + 17")
    if(NOT held_block MATCHES "object=LockedDoor x=(${left}|${right}) ")
      message(FATAL_ERROR "room ${held_room}: no locked door 17 pixels beyond its ${scanner}")
    endif()
  endforeach()
endforeach()

# The take pickups a room holds as its main objective stand under the objective marker in the set's
# objects table, so the exit refuses while they are not taken: "<object>:<parent>" by name, the
# objects table's dump giving numbers, the name list's object section the names.
set(object_parents "ObjectivePickup669:MainObjectiveMarker" "ObjectivePickup670:MainObjectiveMarker")
execute_process(COMMAND ${DATA_TOOL} dump ${GAME_DATA}/Vellmark.wad GL/vellmark_objects.bin
                RESULT_VARIABLE dumped OUTPUT_VARIABLE objects)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "the objects table's dump failed (${dumped})")
endif()
file(READ ${NAMES} names)
string(REGEX MATCH "\n\\[object[^\n]*\n[^[]*" object_names "${names}")
function(object_index name result)
  if(NOT object_names MATCHES "\n([0-9]+) +${name}[ \n]")
    message(FATAL_ERROR "the name list names no object ${name}")
  endif()
  set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
foreach(pair IN LISTS object_parents)
  string(REGEX MATCH "^([A-Za-z0-9_]+):([A-Za-z0-9_]+)$" found "${pair}")
  set(child ${CMAKE_MATCH_1})
  set(parent ${CMAKE_MATCH_2})
  object_index(${child} child_index)
  object_index(${parent} parent_index)
  if(NOT objects MATCHES "(^|\n)object index=${child_index} [^\n]* parent=${parent_index} ")
    message(FATAL_ERROR "${child} does not stand under ${parent} in the objects table")
  endif()
endforeach()
# A window and its glass show a picture of their own, not the wall's (LevelGeometry's): a player
# tells the window from the wall around it.
object_index(LevelGeometry wall_index)
if(NOT objects MATCHES "(^|\n)object index=${wall_index} sprite=([0-9]+) ")
  message(FATAL_ERROR "the objects table holds no LevelGeometry")
endif()
set(wall_sprite ${CMAKE_MATCH_2})
foreach(window Window Window123 BreakableWindow BreakableWindow122)
  object_index(${window} window_index)
  if(objects MATCHES "(^|\n)object index=${window_index} sprite=${wall_sprite} ")
    message(FATAL_ERROR "${window} shows the wall's picture (sprite ${wall_sprite})")
  endif()
endforeach()
