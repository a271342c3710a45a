# The maps of the game's levels: the sheet of every mission, trial and introduction room of the
# set (maps.png, for reading), the pieces each redesigned level must hold (from the set's rooms
# table, by object), and a few of its pixels where the first mission's room puts them,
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

execute_process(COMMAND ${DATA_TOOL} dump --names ${NAMES} ${GAME_DATA}/Vellmark.wad GL/vellmark_rooms.bin
                RESULT_VARIABLE dumped OUTPUT_VARIABLE rooms)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "the rooms table's dump failed (${dumped})")
endif()

# The pieces each redesigned campaign level must hold, by object: "<room> <object>...".
set(level_rows
    "84 HandScanner MotionDetector SoundDetector"
    "60 ObjectiveLaptop Tackler Window123"
    "87 ObjectiveLaptop Tackler BossCharacter")
foreach(row IN LISTS level_rows)
  string(REPLACE " " ";" row "${row}")
  list(POP_FRONT row level)
  string(REGEX MATCH "\nroom index=${level} [^\n]*\n(([^r][^\n]*\n)*)" level_block "${rooms}")
  foreach(object IN LISTS row)
    if(NOT level_block MATCHES " object=${object} ")
      message(FATAL_ERROR "room ${level} places no ${object}")
    endif()
  endforeach()
endforeach()

# The first mission, room 49, and where its instances stand.
set(room 49)
if(NOT places MATCHES "room ${room} x=([0-9]+) y=([0-9]+) divisor=([0-9]+)\n")
  message(FATAL_ERROR "the sheet holds no room ${room}:\n${places}")
endif()
set(left ${CMAKE_MATCH_1})
set(top ${CMAKE_MATCH_2})
set(divisor ${CMAKE_MATCH_3})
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
