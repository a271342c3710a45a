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
