# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game folder> -DHUB=<a hub save folder>
#       -DWIDTH=<w> -DHEIGHT=<h> [-DMISSION_ONLY=1 | -DPOLICE=1] -DWORK_DIR=<empty folder to use>
#       -P check_game_sizes.cmake
# The game's screens at one of the resolution page's sizes, headless, from a new game's hub save
# (its display setting 1024 x 600): -resolution=WIDTHxHEIGHT holds over the setting for the run,
# which is left as it is. One road (sizes/input.log, its mouse moved by the bands) visits the
# briefing call, the mission, its pause menu, the results, the hub, the credits and the editor;
# each screenshot's probe pixels show the screen inside the window and black bands where the room
# ends: a front room of 1024 x 600 centred, the mission's lower room centred up and down, the
# editor's room centred where it is smaller than the window; and the mission's tutorial hint (the
# guards', three lines of text) wholly inside the window. MISSION_ONLY ends the road at the
# mission's screenshot, for the hint alone. POLICE plays another road (sizes/police.log, from
# hub_after_room67): the handgun's trial with the gun drawn, whose police indicator stands in from
# the view's right edge, drawn in the band where the view, wider than the room, ends; then a shot,
# and the police officer standing on the exit's floor.
include(${CMAKE_CURRENT_LIST_DIR}/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/hint_box.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/run_vellmark.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../support/bmp_probes.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
set(RESOLUTION ${WIDTH}x${HEIGHT})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB game_files ${GAME_DATA}/Vellmark.wad ${GAME_DATA}/*.wav ${GAME_DATA}/Music ${GAME_DATA}/Scripts
     ${GAME_DATA}/Steam ${GAME_DATA}/Levels)
file(COPY ${game_files} ${HUB}/Savegames ${HUB}/Settings DESTINATION ${WORK_DIR})
file(READ ${WORK_DIR}/Settings/Resolution.txt setting)

# The front rooms' bands: the road's mouse lines moved by them.
math(EXPR dx "(${WIDTH} - 1024) / 2")
math(EXPR dy "(${HEIGHT} - 600) / 2")
set(road_file input.log)
if(POLICE)
  set(road_file police.log)
endif()
file(READ ${CMAKE_CURRENT_LIST_DIR}/sizes/${road_file} road)
string(REGEX MATCHALL "MouseMove:[0-9]+:[0-9]+" moves "${road}")
list(REMOVE_DUPLICATES moves)
foreach(move IN LISTS moves)
  string(REGEX REPLACE "MouseMove:([0-9]+):([0-9]+)" "\\1;\\2" point ${move})
  list(GET point 0 x)
  list(GET point 1 y)
  math(EXPR x "${x} + ${dx}")
  math(EXPR y "${y} + ${dy}")
  string(REPLACE "${move}\n" "Moved:${x}:${y}\n" road "${road}")
endforeach()
string(REPLACE "Moved:" "MouseMove:" road "${road}")
file(WRITE ${WORK_DIR}/input.log "${road}")
set(frames 2600)
set(rooms "Loaded Room 39\nLoaded Room 103\nLoaded Room 49\nLoaded Room 104\nLoaded Room 41\nLoaded Room 39\n"
          "Loaded Room 161\nLoaded Room 39\nLoaded Room 102\n")
set(shots call mission pause results hub credits editor)
if(MISSION_ONLY)
  set(frames 1001)
  set(rooms "Loaded Room 39\nLoaded Room 103\nLoaded Room 49\n")
  set(shots call mission)
elseif(POLICE)
  set(frames 2210)
  set(rooms "Loaded Room 39\nLoaded Room 97\n")
  set(shots police officer)
endif()
file(WRITE ${WORK_DIR}/run.txt "InputSource(input.log)\nFrames(${frames})\nQuit()\n")
run_vellmark(SIZES 0 -script=run.txt)

# The log's first line names the window's size and where it came from.
file(READ ${WORK_DIR}/debug.log log)
string(FIND "${log}"
       "Window: ${WIDTH} x ${HEIGHT} from the command line (-resolution=${RESOLUTION}), over the game's saved size for this run\n"
       first)
if(NOT first EQUAL 0)
  message(FATAL_ERROR "debug.log does not start with the window's size:\n${log}")
endif()
file(WRITE ${WORK_DIR}/expected.txt
     "Display: ${WIDTH} x ${HEIGHT} from the command line (-resolution=${RESOLUTION}) for this run, instead of 1024 x 600 from .\\Settings\\Resolution.txt (left as it is)\n"
     ${rooms})
expect_game_log(${WORK_DIR}/expected.txt)
file(READ ${WORK_DIR}/Settings/Resolution.txt after)
if(NOT after STREQUAL setting)
  message(FATAL_ERROR "The run changed Settings/Resolution.txt:\n${after}")
endif()

# Probes in the window: "x,y,rrggbb". A point of a front room (1024 x 600) lies the bands further
# in; the bands are black.
function(room_point x y colour out)
  math(EXPR x "${x} + ${dx}")
  math(EXPR y "${y} + ${dy}")
  set(${out} ${${out}} "${x},${y},${colour}" PARENT_SCOPE)
endfunction()
# Bands of a room of roomWidth x roomHeight centred in the window, where it is smaller; the bands
# above and below probed at the window's middle, or at the x given after <out>.
function(bands roomWidth roomHeight out)
  math(EXPR across "(${WIDTH} - ${roomWidth}) / 2")
  math(EXPR down "(${HEIGHT} - ${roomHeight}) / 2")
  math(EXPR middleX "${WIDTH} / 2")
  math(EXPR middleY "${HEIGHT} / 2")
  set(found ${${out}})
  if(across GREATER 0)
    math(EXPR left "${across} / 2")
    math(EXPR right "${WIDTH} - 1 - ${across} / 2")
    list(APPEND found "${left},${middleY},000000" "${right},${middleY},000000")
  endif()
  if(ARGC GREATER 3)
    set(middleX ${ARGV3})
  endif()
  if(down GREATER 0)
    math(EXPR top "${down} / 2")
    math(EXPR bottom "${HEIGHT} - 1 - ${down} / 2")
    list(APPEND found "${middleX},${top},000000" "${middleX},${bottom},000000")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(call "")
room_point(20 300 0f1521 call)
room_point(512 300 28323c call)
# The strip right of the reply options (the third row reaches x 300).
room_point(870 560 14191e call)
bands(1024 600 call)
set(results "")
room_point(20 300 0f1521 results)
room_point(512 300 e1bc57 results)
room_point(460 540 14191e results)
bands(1024 600 results)
set(hub "")
room_point(512 300 28323c hub)
room_point(300 560 14191e hub)
bands(1024 600 hub)
set(pause "")
room_point(512 300 14191e pause)
bands(1024 600 pause)
set(credits "")
bands(1024 600 credits)
# The mission's room is 1600 x 600: centred up and down, followed across.
set(mission "")
math(EXPR inside "${dy} + 50")
math(EXPR middleX "${WIDTH} / 2")
list(APPEND mission "${middleX},${inside},0f1521")
# The guards' hint stands at the view's bottom centre, in the band below the room: that band is
# probed left of it.
math(EXPR beside_hint "${WIDTH} / 8")
bands(${WIDTH} 600 mission ${beside_hint})
# The editor's room is 1600 x 600; its palette stands at the view's left, over a band there, so
# only the right and bottom bands are probed.
math(EXPR inside "${HEIGHT} / 2 - 150")
set(editor "${middleX},${inside},0f1521")
if(WIDTH GREATER 1600)
  math(EXPR right "${WIDTH} - 1 - (${WIDTH} - 1600) / 4")
  math(EXPR middleY "${HEIGHT} / 2")
  list(APPEND editor "${right},${middleY},000000")
endif()
if(HEIGHT GREATER 600)
  math(EXPR bottom "${HEIGHT} - 1 - (${HEIGHT} - 600) / 4")
  list(APPEND editor "${middleX},${bottom},000000")
endif()
# The handgun's trial room is 1536 x 600, here narrower than the window and centred: the police
# indicator 41 px in from the view's right edge, in the black band, at the exit's height (y 536),
# standing there on its foot: the officer's head (blue) above, his white counter on the board he
# holds (dark), his feet on the row over the exit's floor line and nothing drawn below it, in the
# floor; at the room's right edge, where the room's corner would have put it, the room's own floor.
set(police "")
math(EXPR room_left "(${WIDTH} - 1536) / 2")
math(EXPR room_top "(${HEIGHT} - 600) / 2")
math(EXPR figure_x "${WIDTH} - 41")
math(EXPR head_y "${room_top} + 511")
math(EXPR counter_x "${WIDTH} - 48")
math(EXPR counter_y "${room_top} + 522")
math(EXPR board_x "${WIDTH} - 54")
math(EXPR board_y "${room_top} + 527")
math(EXPR feet_x "${WIDTH} - 45")
math(EXPR feet_y "${room_top} + 535")
math(EXPR below_feet_y "${room_top} + 536")
math(EXPR floor_y "${room_top} + 544")
math(EXPR band_x "${WIDTH} - 120")
math(EXPR room_corner_x "${room_left} + 1494")
list(APPEND police "${figure_x},${head_y},2a4a9a" "${counter_x},${counter_y},ffffff" "${board_x},${board_y},0c1424"
     "${feet_x},${feet_y},2a4a9a" "${feet_x},${below_feet_y},000000" "${feet_x},${floor_y},000000"
     "${band_x},${head_y},000000" "${room_corner_x},${floor_y},6a5a48")
# After the shot the police officer stands at the exit (his body about x 1489 to 1495, before the
# exit's green doorway) on its floor (from y 536): his feet on the floor's top row and his head's
# top 32 px above them, the doorway over it, not sunk into the floor. He stands guard aiming,
# stopped on his walk in while the Player lies down: his gun arm's end (x 1485, y 516) dark and the
# doorway just over it, with no muzzle flash (his stand is his aim, whose later frames are a
# shot's: kept at the walk's animation speed, he once played them over and over).
set(officer "")
math(EXPR officer_x "${room_left} + 1492")
math(EXPR head_y "${room_top} + 504")
math(EXPR over_y "${room_top} + 502")
math(EXPR feet_y "${room_top} + 535")
math(EXPR floor_y "${room_top} + 537")
math(EXPR muzzle_x "${room_left} + 1485")
math(EXPR arm_y "${room_top} + 516")
math(EXPR over_arm_y "${room_top} + 512")
list(APPEND officer "${officer_x},${head_y},2a4a9a" "${officer_x},${over_y},2ac050" "${officer_x},${feet_y},2a4a9a"
     "${officer_x},${floor_y},6a5a48" "${muzzle_x},${arm_y},202020" "${muzzle_x},${over_arm_y},2ac050")
foreach(shot IN LISTS shots)
  expect_bmp_probes(${WORK_DIR}/${shot}.bmp ${WIDTH} ${HEIGHT} "${${shot}}")
endforeach()
if(NOT POLICE)
  expect_hint_box(${WORK_DIR}/mission.bmp ${WIDTH} ${HEIGHT} 3)
endif()
