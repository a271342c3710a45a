# cmake -DPROGRAM=<vellmark> -DGAME_DATA=<the build's game data set> -DSOURCE=<data/game>
#       -DWORK_DIR=<folder to use> -P check_game_editor_pieces.cmake
# Every piece of the level editor's palette taken from its cell and dropped, in a window of
# 1920 x 1080, headless, from the editor run's start (SOURCE/scenario/editor/start: the hub's
# progress file and a display setting, which -resolution= holds over): the hub's menu opens the
# editor on a new level; the editor's room (1600 x 600) stands centred in the view, the palette's
# columns in the band left of it, so each piece taken stands left of the hidden Player (at the
# room's corner) before the pointer carries it into the room. Then F5 saves the level, Enter
# test-plays it and Enter again comes back. The input is made here from the palette's table below
# (its tabs in their drawn order, each with its pieces in cell order) and played with -script=.
# The run must end with 0 and no error line, never enter the results room (104) nor leave the
# editor room but through test play, and Levels/Untitled.lvl must hold every piece.
include(${CMAKE_CURRENT_LIST_DIR}/game_data/game_log.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_vellmark.cmake)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
unset(ENV{ASAN_OPTIONS})
set(RESOLUTION 1920x1080)
set(WIDTH 1920)
set(HEIGHT 1080)

file(GLOB start_files ${SOURCE}/scenario/editor/start/*)
copy_game_data(${GAME_DATA}/Levels ${start_files})

# The tabs in their drawn order: the tab's centre in the window, then its pieces (the objects a
# level file holds) in cell order.
set(tabs
    "WALLS 388 79 489 70 136 257 282"
    "DOORS 463 79 214 53 55 54"
    "WINDOWS 516 79 119 123 120 124 211 281"
    "STAIRS 600 79 610 608 32"
    "ZONES 679 79 615 616 617 618"
    "ELECTRONICS 743 79 56 69 374 114 150 116 294 132 131 412"
    "CIRCUITS 814 79 110 111 283 107 113 112 284 104"
    "GUARDS 872 79 6 76 169 290 166 167 356"
    "OBJECTIVES 936 79 72 173 215 606"
    "BACK_WALLS 1009 79 216 620 252 243 363 372 490 495 497 493"
    "DECOR 1068 79 272 230 233 234 269 270 250 238 241 248 277 260 261"
    "EQUIPMENT 1127 79 513 612 613 614")
# The cells: the first one's centre, 70 pixels apart down a column and across to the next; a
# column holds the cells that end above the view's bottom.
set(cell_x 95)
set(cell_y 251)
set(cell_step 70)
math(EXPR cells_per_column "(${HEIGHT} - ${cell_y} - 25) / ${cell_step} + 1")
# Where the pieces are dropped: a grid inside the room, clear of the controls and the palette. The
# start marker goes onto the template's ground (its line at the room's y 704) for test play, the
# exit to the room's far right, as its description asks (left of the Player it would hold him back
# to its own left).
set(drop_left 320)
set(drop_top 320)
set(drop_step_x 96)
set(drop_step_y 80)
set(drop_columns 14)
math(EXPR room_left "(${WIDTH} - 1600) / 2")
math(EXPR room_top "(${HEIGHT} - 600) / 2")
math(EXPR marker_x "${room_left} + 384")
math(EXPR marker_y "${room_top} + 536")
math(EXPR exit_x "${room_left} + 1536")
set(exit_y ${marker_y})

set(input "0:Timestep:0.016660\n")
# The hub's pause menu (Escape), its "Level editor" page, "Create custom mission": the front room's
# points (1024 x 600) the bands further in.
math(EXPR band_x "(${WIDTH} - 1024) / 2")
math(EXPR band_y "(${HEIGHT} - 600) / 2")
math(EXPR page_x "725 + ${band_x}")
math(EXPR page_y "358 + ${band_y}")
math(EXPR create_x "466 + ${band_x}")
math(EXPR create_y "37 + ${band_y}")
string(APPEND input "860:KB:0:36:1\n863:KB:0:36:0\n"
       "880:MouseMove:${page_x}:${page_y}\n885:MouseButton:0:1\n888:MouseButton:0:0\n"
       "900:MouseMove:${create_x}:${create_y}\n905:MouseButton:0:1\n908:MouseButton:0:0\n")
set(frame 1000)
set(dropped 0)
set(pieces "")
# The exit is taken first, while the level holds no objective: with one there the exit would hold
# the Player back rather than let him leave. Then every other piece, tab by tab.
foreach(pass first rest)
  foreach(tab IN LISTS tabs)
    string(REPLACE " " ";" tab "${tab}")
    list(POP_FRONT tab name tab_x tab_y)
    list(FIND tab 215 exit_cell)
    if(pass STREQUAL "first" AND exit_cell EQUAL -1)
      continue()
    endif()
    math(EXPR press "${frame} + 2")
    math(EXPR release "${frame} + 4")
    string(APPEND input "${frame}:MouseMove:${tab_x}:${tab_y}\n${press}:MouseButton:0:1\n${release}:MouseButton:0:0\n")
    math(EXPR frame "${frame} + 7")
    set(cell -1)
    foreach(piece IN LISTS tab)
      math(EXPR cell "${cell} + 1")
      if((pass STREQUAL "first" AND NOT piece EQUAL 215) OR (pass STREQUAL "rest" AND piece EQUAL 215))
        continue()
      endif()
      list(APPEND pieces ${piece})
      math(EXPR column "${cell} / ${cells_per_column}")
      math(EXPR row "${cell} % ${cells_per_column}")
      math(EXPR x "${cell_x} + ${column} * ${cell_step}")
      math(EXPR y "${cell_y} + ${row} * ${cell_step}")
      if(piece EQUAL 606)
        set(drop_x ${marker_x})
        set(drop_y ${marker_y})
      elseif(piece EQUAL 215)
        set(drop_x ${exit_x})
        set(drop_y ${exit_y})
      else()
        math(EXPR drop_x "${drop_left} + (${dropped} % ${drop_columns}) * ${drop_step_x}")
        math(EXPR drop_y "${drop_top} + (${dropped} / ${drop_columns}) * ${drop_step_y}")
        math(EXPR dropped "${dropped} + 1")
      endif()
      # Pressed on its cell, the piece stands there for a few steps, then goes with the pointer
      # into the room and is let go there.
      math(EXPR press "${frame} + 2")
      math(EXPR carry "${frame} + 5")
      math(EXPR release "${frame} + 8")
      string(APPEND input "${frame}:MouseMove:${x}:${y}\n${press}:MouseButton:0:1\n"
             "${carry}:MouseMove:${drop_x}:${drop_y}\n${release}:MouseButton:0:0\n")
      math(EXPR frame "${frame} + 11")
    endforeach()
  endforeach()
endforeach()
# F5 saves the level as "Untitled"; Enter plays it, Enter again comes back to the editor.
math(EXPR f5 "${frame} + 10")
math(EXPR f5_up "${f5} + 3")
math(EXPR play "${frame} + 30")
math(EXPR play_up "${play} + 3")
math(EXPR played "${frame} + 150")
math(EXPR back "${frame} + 160")
math(EXPR back_up "${back} + 3")
math(EXPR quit "${frame} + 300")
string(APPEND input "${frame}:RenderFrame:editor_pieces.bmp\n${f5}:KB:0:41:1\n${f5_up}:KB:0:41:0\n"
       "${play}:KB:0:49:1\n${play_up}:KB:0:49:0\n${played}:RenderFrame:editor_pieces_play.bmp\n"
       "${back}:KB:0:49:1\n${back_up}:KB:0:49:0\n${quit}:RenderFrame:editor_pieces_back.bmp\n${quit}:Quit:\n")
file(WRITE ${WORK_DIR}/input.log "${input}")
math(EXPR frames "${quit} + 10")
file(WRITE ${WORK_DIR}/run.txt "InputSource(input.log)\nFrames(${frames})\nQuit()\n")
run_vellmark(PIECES 0 -script=run.txt)

file(READ ${WORK_DIR}/debug.log log)
expect_no_error_lines(editor_pieces "${log}\n${PIECES_OUTPUT}")
expect_in_order(editor_pieces "${log}" "Loaded Room 39\n" "Loaded Room 102\n" "room_goto_scaled 102\n"
                "Loaded Room 102\n" "PApplication::screenshot: editor_pieces_back.bmp")
foreach(left "Loaded Room 104" "room_goto_scaled 104")
  string(FIND "${log}" "${left}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "editor_pieces: the editor was left (\"${left}\"):\n${log}")
  endif()
endforeach()

# The saved level: the template's items (its start marker moved) and one of every other piece,
# each record three lines after the line "1"; <out>_exit the exit's place.
function(level_objects file out)
  file(STRINGS ${file} numbers)
  list(TRANSFORM numbers STRIP)
  list(POP_FRONT numbers)
  set(objects "")
  while(numbers)
    list(POP_FRONT numbers object x y)
    list(APPEND objects ${object})
    if(object EQUAL 215)
      set(${out}_exit ${x} ${y} PARENT_SCOPE)
    endif()
  endwhile()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()
set(level ${WORK_DIR}/Levels/Untitled.lvl)
if(NOT EXISTS ${level})
  message(FATAL_ERROR "editor_pieces: the run saved no Levels/Untitled.lvl")
endif()
level_objects(${level} saved)
level_objects(${WORK_DIR}/Levels/Template/Template.lvl template)
foreach(piece IN LISTS pieces)
  list(FIND saved ${piece} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "editor_pieces: Levels/Untitled.lvl holds no piece of object ${piece}: ${saved}")
  endif()
endforeach()
list(LENGTH saved records)
list(LENGTH template wanted)
list(LENGTH pieces taken)
math(EXPR wanted "${wanted} + ${taken} - 1")
if(NOT records EQUAL wanted)
  message(FATAL_ERROR "editor_pieces: Levels/Untitled.lvl holds ${records} items, not ${wanted}: ${saved}")
endif()
# The exit stands where it was dropped, inside the room (1600 x 600), not left of it nor below it.
list(POP_FRONT saved_exit exit_x exit_y)
if(NOT DEFINED exit_y OR exit_x LESS 0 OR exit_x GREATER 1600 OR exit_y LESS 0 OR exit_y GREATER 600)
  message(FATAL_ERROR "editor_pieces: the exit stands outside the room, at ${exit_x}, ${exit_y}")
endif()
