# The device generator: a framed square of the device's colour with its letter in the middle,
# drawn in the front end's font (a picture too small for the letter keeps the frame alone).
file(STRINGS ${SOURCE}/frontend/fonts/fnt_frontend.txt icon_glyphs REGEX "^glyph code=(6[5-9]|[78][0-9]|90) ")
foreach(glyph IN LISTS icon_glyphs)
  string(REGEX MATCH "code=([0-9]+) rows=([.#/]+)" found "${glyph}")
  string(ASCII ${CMAKE_MATCH_1} letter)
  set(icon_letter_${letter} ${CMAKE_MATCH_2})
endforeach()
set(kIconGlyphWidth 7)
set(kIconGlyphHeight 11)

set(kIconFrameColour 0xe8e8d8)
set(kIconLetterColour 0xffffff)

function(draw_icon width height colour letter result)
  framed(${width} ${height} ${kIconFrameColour} 1 ${colour} text)
  if(width GREATER kIconGlyphWidth AND height GREATER kIconGlyphHeight AND DEFINED icon_letter_${letter})
    math(EXPR x "(${width} - ${kIconGlyphWidth}) / 2")
    math(EXPR y "(${height} - ${kIconGlyphHeight}) / 2")
    string(APPEND text "pixels x=${x} y=${y} rows=${icon_letter_${letter}} colour=${kIconLetterColour}\n")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
