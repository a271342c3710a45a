# cmake -DDATA_TOOL=<vellmark-data> -DSHELL_DATA=<the demo data's GL folder> -DSOURCE=<data>
#       -DOUT=<folder> [-DCHECK=1] [-DFIRST_TABLES=<tables>] [-DPACK_OPTIONS=--test]
#       [-DDATA_CACHE=<folder>] -P game_data.cmake
# Makes the game's own data set in OUT from data/game and the game areas it names.
#
# The records: one per sprite, background, object, sound, font, collision-event row and mask.
#   1. data/game/tables/*.txt come first and whole: their records win over every other, and their
#      rooms (room_*.txt) are the only rooms of the set.
#   2. Then the areas of data/game/areas.txt, lowest first: each area's non-room tables give the
#      records no earlier source gave (a thing only the tests place, named in
#      names/test_names.txt, is left out). Where two areas give one thing differently, the first
#      is taken; data/game settles each such case with a record of its own, and with -DCHECK=1
#      the script fails listing those it does not settle (and the rooms that place an instance of
#      a persistent object).
#   3. Last, every thing names/game_names.txt names that no table gave gets a plain record: an
#      object with its listed parent and no sprite, a 32 x 32 sprite, a 64 x 64 background, a
#      sound, a font.
# The pictures, fonts, sounds and music come from the generators in data/game/art (one per kind
# of thing; data/game/art/kinds.txt says which draws a picture); a picture described in
# data/game/pictures/<name>.txt, a sound data/game/sounds/<name>.wav or a track
# data/game/music/<file> replaces the generated one. The conversation scripts are the
# story area's, with data/game/content/Scripts replacing them file by file; Steam's achievements
# are the areas' and data/game/steam/stats.txt's. Out come OUT/Vellmark.wad (unmarked: the game's
# modules alone), the sounds beside it, OUT/Music, OUT/Scripts, OUT/Steam/stats.txt and
# achievements.txt and the levels of data/game/levels/<name>.txt as OUT/Levels/<name>.lvl;
# OUT_parts keeps what was packed, the pictures' descriptions and OUT_parts/records.txt, the
# merged records, for reading.
# A test build of the set (the room sweep's) names FIRST_TABLES, read before all others (a room
# they put "first" in the order starts the game), and PACK_OPTIONS=--test, which marks the archive
# as test data so that the scenario probe runs beside the game's modules.
include(${CMAKE_CURRENT_LIST_DIR}/../tests/support/data_kit_steps.cmake)
set(GAME ${SOURCE}/game)
# A check's cache is its own and starts empty: every step the set needs runs with DATA_TOOL once.
if(CHECK AND DATA_CACHE)
  file(REMOVE_RECURSE ${DATA_CACHE})
endif()

# A record's key: its kind and the number that names the thing; empty for any other line.
function(record_key line result)
  set(key "")
  if(line MATCHES "^(object|sprite|background|sound|font) .*index=([0-9]+)")
    set(key "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
  elseif(line MATCHES "^events ([0-9]+)")
    set(key "events_${CMAKE_MATCH_1}")
  elseif(line MATCHES "^mask .*sprite=([0-9]+)")
    set(key "mask_${CMAKE_MATCH_1}")
  endif()
  set(${result} "${key}" PARENT_SCOPE)
endfunction()

# The entries of one section kind of a name list: "<index>;<name>;<parent>" each.
function(listed_names file kind result)
  file(STRINGS ${file} lines)
  set(section "")
  set(entries "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    if(line MATCHES "^\\[([a-z]+)")
      set(section ${CMAKE_MATCH_1})
    elseif(section STREQUAL kind AND line MATCHES "^([0-9]+) +([A-Za-z0-9_]+)")
      set(index ${CMAKE_MATCH_1})
      set(name ${CMAKE_MATCH_2})
      set(parent -1)
      if(line MATCHES "parent=([0-9]+)")
        set(parent ${CMAKE_MATCH_1})
      endif()
      list(APPEND entries "${index}:${name}:${parent}")
    endif()
  endforeach()
  set(${result} "${entries}" PARENT_SCOPE)
endfunction()

# What is packed and the pictures' sources are made beside OUT, in OUT_parts. OUT is where the
# game runs: what the player made there (saves, settings, levels, logs) stays.
set(WORK ${OUT}_parts)
file(GLOB made_before ${OUT}/Vellmark.wad ${OUT}/*.wav ${OUT}/Music ${OUT}/Scripts)
file(REMOVE_RECURSE ${WORK} ${made_before})
file(MAKE_DIRECTORY ${WORK}/data/GL ${WORK}/images ${WORK}/descriptions ${OUT}/Steam ${OUT}/Music)
file(COPY ${SHELL_DATA}/Shaders ${SHELL_DATA}/Assets DESTINATION ${WORK}/data/GL)

# 1. data/game's own tables.
file(GLOB own_tables ${GAME}/tables/*.txt)
foreach(table IN LISTS own_tables)
  file(STRINGS ${table} lines)
  foreach(line IN LISTS lines)
    record_key("${line}" key)
    if(key)
      set(taken_${key} own)
    endif()
  endforeach()
endforeach()

# 2. The areas' records.
foreach(kind object sprite)
  listed_names(${SOURCE}/../names/test_names.txt ${kind} test_only)
  foreach(entry IN LISTS test_only)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 index)
    set(taken_${kind}_${index} tests)
  endforeach()
endforeach()
file(STRINGS ${GAME}/areas.txt areas REGEX "^[^#]")
set(merged "")
set(unsettled "")
set(stats "")
set(area_pictures "")
set(area_fonts "")
foreach(area IN LISTS areas)
  file(GLOB tables ${SOURCE}/${area}/tables/*.txt)
  list(FILTER tables EXCLUDE REGEX "/room_[^/]*$")
  foreach(table IN LISTS tables)
    file(STRINGS ${table} lines REGEX "^(object|sprite|background|sound|font|events|mask) ")
    foreach(line IN LISTS lines)
      record_key("${line}" key)
      string(REGEX REPLACE " *#.*$" "" body "${line}")
      if(NOT DEFINED taken_${key})
        set(taken_${key} ${area})
        set(body_${key} "${body}")
        string(APPEND merged "${line}\n")
      elseif(NOT taken_${key} MATCHES "^(own|tests)$" AND NOT body_${key} STREQUAL body)
        list(APPEND unsettled "${key} (${taken_${key}} and ${area})")
      endif()
    endforeach()
  endforeach()
  file(GLOB pictures ${SOURCE}/${area}/backgrounds/*.txt)
  list(APPEND area_pictures ${pictures})
  if(EXISTS ${SOURCE}/${area}/steam/stats.txt)
    file(READ ${SOURCE}/${area}/steam/stats.txt text)
    string(APPEND stats "${text}")
  endif()
endforeach()
# Those the game's code names that no area's list holds (the results' badges, the boss's surrender,
# the elevator, the Zevizovore, the debug key's).
file(READ ${GAME}/steam/stats.txt text)
string(APPEND stats "${text}")
if(CHECK AND unsettled)
  list(JOIN unsettled "\n  " unsettled)
  message(FATAL_ERROR "Records the areas give differently and data/game does not settle:\n  ${unsettled}")
endif()

# 3. Plain records for what the game's names list names and no table gives.
set(plain_object "sprite=-1 depth=0 parent=@parent@ mask=-1 visible=1")
set(plain_sprite "name=spr_@name@ width=32 height=32 xorigin=16 yorigin=31 left=0 right=31 top=0 bottom=31 frames=1")
set(plain_background "name=bg_@name@ width=64 height=64")
set(plain_sound "name=snd_@name@ volume=100")
set(plain_font "name=fnt_frontend")
foreach(kind object sprite background sound font)
  listed_names(${SOURCE}/../names/game_names.txt ${kind} entries)
  foreach(entry IN LISTS entries)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 index)
    list(GET entry 1 name)
    list(GET entry 2 parent)
    if(NOT DEFINED taken_${kind}_${index})
      set(taken_${kind}_${index} names)
      string(CONFIGURE "${kind} index=${index} ${plain_${kind}}" record @ONLY)
      string(APPEND merged "${record}\n")
    endif()
  endforeach()
endforeach()
file(WRITE ${WORK}/records.txt "${merged}")
set(record_tables ${own_tables} ${WORK}/records.txt)

file(WRITE ${OUT}/Steam/stats.txt "${stats}")
# The list again where the stand-in only reads it: a player's stats.txt that is lost keeps it.
file(WRITE ${OUT}/Steam/achievements.txt "${stats}")

# The atlas rows: every sprite in the atlas "Game" but the front end's large pictures, each in an
# atlas of its own after it (the menus' backdrop, the picture screens'), so that a mission room,
# which draws none of them (the backdrop only in its menus), keeps none of them in memory: the
# engine loads an atlas when a sprite of it is first drawn. The view's cover, as large as the view,
# has one too though the hub and the missions both draw it: packed among the rest it made the
# first shelf of "Game" 600 texels tall for pictures of a tenth of that (2.1 MB of texels more).
# The characters' and the links' animations share one, "Mission", left out of the hub and the
# briefings: no object has one as its own sprite (a briefing's map shows objects so), and the hub's
# pose of the Player is none of them. The backgrounds, last, share one atlas: only scenery a level
# places draws them, and no room of the campaign places any.
set(own_atlases Menu:spr_menu_backdrop Picture1:spr_picture_screen_1 Picture2:spr_picture_screen_2
    Picture3:spr_picture_screen_3 Cover:spr_view_cover)
set(animated "^spr_(player|guard|enforcer|hostile|pro|sniper|police|boss|tackler|controller|double|stagger|link)_")
set(hub_poses spr_player_578)
set(sprites "")
set(backgrounds "")
set(sounds "")
set(fonts "")
foreach(table IN LISTS own_tables ITEMS ${WORK}/records.txt)
  file(STRINGS ${table} records REGEX "^(sprite|background|sound|font) ")
  foreach(record IN LISTS records)
    string(REGEX MATCH "^([a-z]+) .*index=([0-9]+).* name=([A-Za-z0-9_]+)" found "${record}")
    list(APPEND ${CMAKE_MATCH_1}s "${CMAKE_MATCH_2}:${CMAKE_MATCH_3}:${record}")
  endforeach()
endforeach()
function(indices_of entries result)
  set(indices "")
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "^[0-9]+" index "${entry}")
    list(APPEND indices ${index})
  endforeach()
  set(${result} "${indices}" PARENT_SCOPE)
endfunction()
# The atlases part pictures by name: a background's file is "bg_<...>.png", and no sprite's is.
set(misnamed "")
foreach(entry IN LISTS sprites)
  if(entry MATCHES "^[0-9]+:(bg_[^:]*):")
    list(APPEND misnamed "sprite ${CMAKE_MATCH_1}")
  endif()
endforeach()
foreach(entry IN LISTS backgrounds)
  if(NOT entry MATCHES "^[0-9]+:bg_")
    string(REGEX MATCH "^[0-9]+:[^:]*" name "${entry}")
    list(APPEND misnamed "background ${name}")
  endif()
endforeach()
if(misnamed)
  list(JOIN misnamed "\n  " misnamed)
  message(FATAL_ERROR "A sprite's name starts with bg_, or a background's does not:\n  ${misnamed}")
endif()
record_values(shown "${record_tables}" "^object .* sprite=[0-9]+" " sprite=([0-9]+)")
set(mission_sprites "")
foreach(entry IN LISTS sprites)
  string(REGEX MATCH "^([0-9]+):([^:]*):" found "${entry}")
  set(name ${CMAKE_MATCH_2})
  list(FIND shown ${CMAKE_MATCH_1} own_sprite_of_an_object)
  list(FIND hub_poses ${name} hub_pose)
  if(name MATCHES "${animated}" AND own_sprite_of_an_object EQUAL -1 AND hub_pose EQUAL -1)
    list(APPEND mission_sprites ${name})
  endif()
endforeach()
if(mission_sprites)
  list(JOIN mission_sprites "|" mission_sprites)
  list(APPEND own_atlases "Mission:(${mission_sprites})")
endif()
indices_of("${sprites}" sprite_indices)
indices_of("${backgrounds}" background_indices)
set(atlas_lines "atlas name=Game\n")
set(own_rows "")
set(own_names "")
foreach(own IN LISTS own_atlases)
  string(REPLACE ":" ";" own "${own}")
  list(GET own 0 own_atlas)
  list(GET own 1 own_sprite)
  list(LENGTH own_names number)
  math(EXPR number "${number} + 1")
  list(APPEND own_names ${own_sprite})
  string(APPEND atlas_lines "atlas name=${own_atlas}\n")
  foreach(entry IN LISTS sprites)
    if(entry MATCHES "^([0-9]+):${own_sprite}:")
      list(APPEND own_rows ${CMAKE_MATCH_1}:${number})
    endif()
  endforeach()
endforeach()
atlas_row("${sprite_indices}" sprite_atlases ${own_rows})
list(LENGTH own_names scenery_atlas)
math(EXPR scenery_atlas "${scenery_atlas} + 1")
string(APPEND atlas_lines "atlas name=Scenery\n")
atlas_row("${background_indices}" background_atlases ALL:${scenery_atlas})
file(WRITE ${WORK}/atlas_rows.txt
     "${atlas_lines}spriteatlases${sprite_atlases}\nbackgroundatlases${background_atlases}\n")
run_data_kit(${DATA_TOOL} "build;--names;${SOURCE}/../names/game_names.txt;${FIRST_TABLES};${own_tables};${WORK}/records.txt;${WORK}/atlas_rows.txt;${WORK}/data/GL")

# With -DCHECK=1: no room of the set places an instance of a persistent object. A room entered
# again (the boot room, by a new game) would place a second one with the same id beside the
# first, and a save holding both is refused. Nor an instance id above 120000, where the running
# game's ids start: a save holding one the counter has not reached is refused too (rooms from 120
# on number theirs from index * 700 + 1, as the introduction's do). Nor one id in two rooms: the
# second room's instance would be taken for the first's in a save.
# The rooms are read as the kit built them (names made numbers, rows expanded), from the dump of
# the rooms table, OUT_parts/rooms.txt.
if(CHECK)
  record_values(persistent "${record_tables}" "^object .*persistent=1" "index=([0-9]+)")
  set(placed "")
  set(above "")
  set(ids "")
  set(twice "")
  execute_process(COMMAND ${DATA_TOOL} dump ${WORK}/data/GL/vellmark_rooms.bin
                  OUTPUT_FILE ${WORK}/rooms.txt RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0)
    message(FATAL_ERROR "vellmark-data dump of the rooms table failed (${dumped})")
  endif()
  foreach(table IN ITEMS ${WORK}/rooms.txt)
    file(STRINGS ${table} lines REGEX "^(room|instance) ")
    foreach(line IN LISTS lines)
      if(line MATCHES "^room index=([0-9]+)")
        set(room ${CMAKE_MATCH_1})
      elseif(line MATCHES "^instance id=([0-9]+) object=([0-9]+)")
        if(CMAKE_MATCH_1 GREATER 120000)
          list(APPEND above "room ${room}: ${line}")
        endif()
        list(FIND ids ${CMAKE_MATCH_1} seen)
        if(seen GREATER -1)
          list(APPEND twice "room ${room}: ${line}")
        endif()
        list(APPEND ids ${CMAKE_MATCH_1})
        list(FIND persistent ${CMAKE_MATCH_2} at)
        if(at GREATER -1)
          list(APPEND placed "room ${room}: ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
  if(placed)
    list(JOIN placed "\n  " placed)
    message(FATAL_ERROR "Rooms place instances of persistent objects:\n  ${placed}")
  endif()
  if(above)
    list(JOIN above "\n  " above)
    message(FATAL_ERROR "Rooms place instances with ids above 120000:\n  ${above}")
  endif()
  if(twice)
    list(JOIN twice "\n  " twice)
    message(FATAL_ERROR "Rooms place instances with an id another room's instance has:\n  ${twice}")
  endif()
endif()

# The art: each generator writes descriptions (or files) for the things of its kind.
foreach(generator pictures fonts sounds music)
  include(${GAME}/art/${generator}.cmake)
endforeach()

# The levels that come with the game (the editor's template), written by the data kit over any
# earlier build's; the player's own levels beside them stay.
write_levels(${DATA_TOOL} ${GAME}/levels ${OUT}/Levels)

if(EXISTS ${SOURCE}/story/content/Scripts)
  file(COPY ${SOURCE}/story/content/Scripts DESTINATION ${OUT})
endif()
# Copied file by file, always: file(COPY) skips a file whose copy has the same time stamp, and a
# fresh checkout gives the story's script and the game's one of the same name the same one.
file(GLOB game_scripts ${GAME}/content/Scripts/*)
foreach(script ${game_scripts})
  get_filename_component(name ${script} NAME)
  file(COPY_FILE ${script} ${OUT}/Scripts/${name})
endforeach()
file(GLOB game_images ${WORK}/images/*.png)
foreach(own IN LISTS own_atlases)
  string(REPLACE ":" ";" own "${own}")
  list(GET own 0 own_atlas)
  list(GET own 1 own_sprite)
  set(own_images ${game_images})
  list(FILTER own_images INCLUDE REGEX "/${own_sprite}_[0-9]+\\.png$")
  list(FILTER game_images EXCLUDE REGEX "/${own_sprite}_[0-9]+\\.png$")
  run_data_kit_once(${DATA_TOOL} "atlas;${own_atlas};${WORK}/data;${own_images}")
endforeach()
set(scenery_images ${game_images})
list(FILTER scenery_images INCLUDE REGEX "/bg_[^/]*\\.png$")
list(FILTER game_images EXCLUDE REGEX "/bg_[^/]*\\.png$")
run_data_kit_once(${DATA_TOOL} "atlas;Scenery;${WORK}/data;${scenery_images}")
run_data_kit_once(${DATA_TOOL} "atlas;Game;${WORK}/data;${game_images}")
run_data_kit(${DATA_TOOL} "pack;${PACK_OPTIONS};${WORK}/data;${OUT}/Vellmark.wad")
