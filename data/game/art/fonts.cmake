# The fonts: each font name the records give, drawn from data/game/fonts/<name>.txt, else from
# the game area that describes it; its page, descriptor and texture. Reads `fonts`.
set(font_names "")
foreach(entry IN LISTS fonts)
  string(REGEX MATCH "^[0-9]+:([A-Za-z0-9_]+):" found "${entry}")
  list(APPEND font_names ${CMAKE_MATCH_1})
endforeach()
list(REMOVE_DUPLICATES font_names)
foreach(name IN LISTS font_names)
  # The game's own description first: a glob sorts its finds, and "frontend" comes before "game".
  file(GLOB found ${GAME}/fonts/${name}.txt)
  if(NOT found)
    file(GLOB found ${SOURCE}/*/fonts/${name}.txt)
  endif()
  if(NOT found)
    message(FATAL_ERROR "No picture for the font ${name}: describe it in data/game/fonts/${name}.txt")
  endif()
  list(GET found 0 font)
  run_data_kit(${DATA_TOOL} "image;${font};${WORK}/images/fonts"
               "font;${WORK}/images/fonts/${name}.txt;${WORK}/data/Fonts/${name}.fnt"
               "texture;${WORK}/images/fonts/${name}_0.png;${WORK}/data/GL/Fonts/${name}_0.png.vudad")
endforeach()
