# cmake -DDATA_TOOL=<vellmark-data> -DSHELL_DATA=<the demo data's GL folder> -DAREAS=<data/<area>,...>
#       -DOUT=<folder> [-DROOM=<name>] [-DFONT_AREAS=<data/<area>,...>] -P area_data.cmake
# Makes the test data of a game area: every folder of AREAS gives its tables, pictures, fonts
# (fonts/<name>.txt, a font record naming <name>), sounds, music files and Steam achievements;
# only the last (the area's own) gives its rooms, the tables named "room_*" (with ROOM only
# "room_<ROOM>", so that room is the first in the order; "<a>+<b>" takes room_<a> and room_<b>, in
# that order).
# A sprite's picture is made from its table record: its size and frames, one flat colour chosen by
# its name (or given after the record, with a darker front column). Out come OUT/Vellmark.wad
# (marked as test data), the sounds' tones beside it and OUT/Steam/stats.txt; OUT/sources lists
# the table sources read, for tests that read them too. The area's own levels/<name>.txt become
# the level files OUT/Levels/<name>.lvl beside the archive, its content/Scripts the conversation
# scripts OUT/Scripts, its extras.txt the tones of OUT/Extras. FONT_AREAS lend their font pictures
# alone.
include(${CMAKE_CURRENT_LIST_DIR}/data_kit_steps.cmake)

string(REPLACE "," ";" AREAS "${AREAS}")
string(REPLACE "," ";" FONT_AREAS "${FONT_AREAS}")
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data/GL ${OUT}/images ${OUT}/descriptions ${OUT}/Steam)
# The shell's own: its compiled effects and the splash picture.
file(COPY ${SHELL_DATA}/Shaders ${SHELL_DATA}/Assets DESTINATION ${OUT}/data/GL)

list(GET AREAS -1 own)
set(tables "")
set(pictures "")
set(fonts "")
set(stats "")
foreach(area IN LISTS AREAS)
  file(GLOB area_tables ${area}/tables/*.txt)
  if(NOT area STREQUAL own)
    list(FILTER area_tables EXCLUDE REGEX "/room_[^/]*$")
  elseif(ROOM)
    list(FILTER area_tables EXCLUDE REGEX "/room_[^/]*$")
    string(REPLACE "+" ";" room_tables "${ROOM}")
    foreach(room_table IN LISTS room_tables)
      list(APPEND area_tables ${area}/tables/room_${room_table}.txt)
    endforeach()
  endif()
  list(APPEND tables ${area_tables})
  file(GLOB area_pictures ${area}/backgrounds/*.txt)
  list(APPEND pictures ${area_pictures})
  file(GLOB area_fonts ${area}/fonts/*.txt)
  list(APPEND fonts ${area_fonts})
  if(EXISTS ${area}/steam/stats.txt)
    file(READ ${area}/steam/stats.txt text)
    string(APPEND stats "${text}")
  endif()
endforeach()
foreach(area IN LISTS FONT_AREAS)
  file(GLOB area_fonts ${area}/fonts/*.txt)
  list(APPEND fonts ${area_fonts})
endforeach()
file(WRITE ${OUT}/Steam/stats.txt "${stats}")
string(REPLACE ";" "\n" listed "${tables}")
file(WRITE ${OUT}/sources "${listed}\n")

# Sprites and backgrounds by index, for the atlas rows, and the pictures of the sprites.
set(sprite_rows "")
set(background_rows "")
set(sounds "")
foreach(table IN LISTS tables)
  file(STRINGS ${table} records REGEX "^(sprite|background|sound) ")
  foreach(record IN LISTS records)
    string(REGEX MATCH "^([a-z]+) .*index=([0-9]+).* name=([A-Za-z0-9_]+)" found "${record}")
    set(kind ${CMAKE_MATCH_1})
    set(index ${CMAKE_MATCH_2})
    set(name ${CMAKE_MATCH_3})
    if(kind STREQUAL "sound")
      list(APPEND sounds ${name})
    elseif(kind STREQUAL "background")
      list(APPEND background_rows ${index})
    else()
      list(APPEND sprite_rows ${index})
      foreach(key width height frames)
        string(REGEX MATCH " ${key}=([0-9]+)" found "${record}")
        set(${key} ${CMAKE_MATCH_1})
      endforeach()
      string(MD5 hash "${name}")
      string(SUBSTRING "${hash}" 0 6 colour)
      set(colour 0x${colour})
      # A record may choose its colour, and a darker column on its front (the right, which
      # facing left mirrors): "# colour=0x3050c0 front=0x182860" after the record.
      set(front "")
      if(record MATCHES "# colour=(0x[0-9a-fA-F]+)( front=(0x[0-9a-fA-F]+))?")
        set(colour ${CMAKE_MATCH_1})
        set(front ${CMAKE_MATCH_3})
      endif()
      set(description "sprite width=${width} height=${height} frames=${frames}\nfill colour=${colour}\n")
      if(front)
        math(EXPR column "${width} - 1")
        string(APPEND description "rect colour=${front} x=${column} y=0 width=1 height=${height}\n")
      endif()
      file(WRITE ${OUT}/descriptions/${name}.txt "${description}")
    endif()
  endforeach()
endforeach()

# Every sprite and background in the one atlas "Area".
atlas_row("${sprite_rows}" sprite_atlases)
atlas_row("${background_rows}" background_atlases)
file(WRITE ${OUT}/atlas_rows.txt
     "atlas name=Area\nspriteatlases${sprite_atlases}\nbackgroundatlases${background_atlases}\n")

run_data_kit(${DATA_TOOL} "build;${tables};${OUT}/atlas_rows.txt;${OUT}/data/GL"
                          "image;${OUT}/descriptions;${OUT}/images")
foreach(picture IN LISTS pictures)
  run_data_kit(${DATA_TOOL} "image;${picture};${OUT}/images")
endforeach()
foreach(font IN LISTS fonts)
  get_filename_component(name ${font} NAME_WE)
  run_data_kit(${DATA_TOOL} "image;${font};${OUT}/images/fonts"
               "font;${OUT}/images/fonts/${name}.txt;${OUT}/data/Fonts/${name}.fnt"
               "texture;${OUT}/images/fonts/${name}_0.png;${OUT}/data/GL/Fonts/${name}_0.png.vudad")
endforeach()
foreach(sound IN LISTS sounds)
  run_data_kit(${DATA_TOOL} "tone;0.25;${OUT}/${sound}.wav")
endforeach()
# An area's music.txt names the music files, each an Ogg tone of its length in OUT/Music.
foreach(area IN LISTS AREAS)
  if(EXISTS ${area}/music.txt)
    file(MAKE_DIRECTORY ${OUT}/Music)
    file(STRINGS ${area}/music.txt tracks REGEX "^[^#]")
    foreach(track IN LISTS tracks)
      string(REPLACE " " ";" track "${track}")
      list(GET track 0 seconds)
      list(GET track 1 name)
      get_filename_component(stem ${name} NAME_WE)
      run_data_kit(${DATA_TOOL} "tone;${seconds};${OUT}/Music/${stem}.tone.ogg")
      file(RENAME ${OUT}/Music/${stem}.tone.ogg ${OUT}/Music/${name})
    endforeach()
  endif()
endforeach()
# An area's extras.txt names files of the Extras folder (the developer commentary's recordings),
# each "<seconds> <path below Extras>", an Ogg tone of its length in OUT/Extras.
foreach(area IN LISTS AREAS)
  if(EXISTS ${area}/extras.txt)
    file(STRINGS ${area}/extras.txt extras REGEX "^[^#]")
    foreach(extra IN LISTS extras)
      string(REPLACE " " ";" extra "${extra}")
      list(GET extra 0 seconds)
      list(GET extra 1 path)
      get_filename_component(folder ${OUT}/Extras/${path} DIRECTORY)
      get_filename_component(stem ${path} NAME_WE)
      file(MAKE_DIRECTORY ${folder})
      run_data_kit(${DATA_TOOL} "tone;${seconds};${folder}/${stem}.tone.ogg")
      file(RENAME ${folder}/${stem}.tone.ogg ${OUT}/Extras/${path})
    endforeach()
  endif()
endforeach()
write_levels(${DATA_TOOL} ${own}/levels ${OUT}/Levels)
if(EXISTS ${own}/content/Scripts)
  file(COPY ${own}/content/Scripts DESTINATION ${OUT})
endif()
run_data_kit(${DATA_TOOL} "atlas;Area;${OUT}/data;${OUT}/images" "pack;--test;${OUT}/data;${OUT}/Vellmark.wad")
