# What the picture generators share.
# shade(<colour> <result>): the colour at half its brightness, for edges, noses and frames.
function(shade colour result)
  math(EXPR dark "(${colour} >> 1) & 0x7f7f7f" OUTPUT_FORMAT HEXADECIMAL)
  set(${result} ${dark} PARENT_SCOPE)
endfunction()

# framed(<width> <height> <frame colour> <border> <colour> <result>): a picture filled with the
# frame's colour and, inside a border that many texels wide, with the colour (when it fits).
function(framed width height frame border colour result)
  set(text "fill colour=${frame}\n")
  math(EXPR inner_width "${width} - 2 * ${border}")
  math(EXPR inner_height "${height} - 2 * ${border}")
  if(inner_width GREATER 0 AND inner_height GREATER 0)
    string(APPEND text "rect x=${border} y=${border} width=${inner_width} height=${inner_height} colour=${colour}\n")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# in_frame(<text> <frame> <result>): the shapes of the text, drawn in that frame only.
function(in_frame text frame result)
  string(REPLACE "\n" " frame=${frame}\n" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# mark_among(<marks> <choices> <default> <result>): the picture's mark that is one of the choices
# (the last such), else the default.
function(mark_among marks choices default result)
  set(chosen ${default})
  foreach(mark IN LISTS marks)
    if(mark IN_LIST choices)
      set(chosen ${mark})
    endif()
  endforeach()
  set(${result} ${chosen} PARENT_SCOPE)
endfunction()

# pitch(<name> <base hertz> <result>): a tone's pitch in whole hertz chosen by its name, one of
# the 24 semitones from the base up, so that sounds and tracks tell apart.
set(kSemitoneRatios 10000 10595 11225 11892 12599 13348 14142 14983 15874 16818 17818 18877
    20000 21189 22449 23784 25198 26697 28284 29966 31748 33636 35636 37755) # ten-thousandths
function(pitch name base result)
  string(MD5 hash "${name}")
  string(SUBSTRING "${hash}" 0 2 byte)
  math(EXPR semitone "0x${byte} % 24")
  list(GET kSemitoneRatios ${semitone} ratio)
  math(EXPR hertz "${base} * ${ratio} / 10000")
  set(${result} ${hertz} PARENT_SCOPE)
endfunction()
