# The tile generator: floors, walls, glass and the other level pieces as a flat tile with a
# darker edge, so that neighbouring tiles read apart. A door swung open ("open") leaves its
# doorway dark and see-through with the panel, edge on, against its left side; a stairwell
# ("stairs") is a doorway too, framed in its colour, with the steps climbing inside it, so that it
# reads as a way through and not as a piece of wall; an arm that fires ("flash") shows a muzzle
# flash at its right end in its first frame; a shade ("shade") only dims what lies under it, so
# that an unlit area hides nobody from the player; a lid ("lid", a trapdoor's floor while it is
# shut) is a hatch of two leaves in the floor, the seam between them and a grip on each, so that
# it reads apart from the floor beside it and from the open trapdoor. A lift's landing doors
# ("slide") are two leaves shut on a seam, a lamp over the seam lit in the second frame (the car
# called) and, in the third (the car there), slid back to the sides of an open doorway. A door's
# frame ("jambs") is its two jambs and its lintel in the darker edge round a doorway left undrawn:
# a door standing in it shows through, shut or open, and a doorway with no door reads as a way
# through, not as a shut door.
set(kTileDoorwayAlpha 96)
set(kTileShadeAlpha 150)
set(kTileStairSteps 4)
set(kTileFlashColour 0xffe040)
set(kTileLampColour 0xffe040)
function(draw_tile width height frames colour letter marks look result)
  shade(${colour} dark)
  if("shade" IN_LIST marks)
    set(text "fill colour=${colour} alpha=${kTileShadeAlpha}\n")
  elseif("open" IN_LIST marks)
    set(text "fill colour=${dark} alpha=${kTileDoorwayAlpha}\n")
    math(EXPR panel "(${width} + 3) / 4")
    string(APPEND text "rect x=0 y=0 width=${panel} height=${height} colour=${colour}\n")
  elseif("jambs" IN_LIST marks)
    math(EXPR jamb "(${width} + 7) / 8")
    math(EXPR right "${width} - ${jamb}")
    string(CONCAT text "rect x=0 y=0 width=${jamb} height=${height} colour=${dark}\n"
                       "rect x=${right} y=0 width=${jamb} height=${height} colour=${dark}\n"
                       "rect x=0 y=0 width=${width} height=${jamb} colour=${dark}\n")
  elseif("slide" IN_LIST marks)
    math(EXPR seam "${width} / 2")
    math(EXPR leaf "(${width} + 3) / 4")
    math(EXPR right "${width} - ${leaf}")
    math(EXPR lamp_x "${seam} - 2")
    framed(${width} ${height} ${dark} 1 ${colour} shut)
    string(APPEND shut "rect x=${seam} y=0 width=1 height=${height} colour=${dark}\n")
    set(lamp "rect x=${lamp_x} y=2 width=4 height=3 colour=${kTileLampColour}\n")
    string(CONCAT open "fill colour=${dark} alpha=${kTileDoorwayAlpha}\n"
                       "rect x=0 y=0 width=${leaf} height=${height} colour=${colour}\n"
                       "rect x=${right} y=0 width=${leaf} height=${height} colour=${colour}\n")
    in_frame("${shut}" 0 text)
    in_frame("${shut}${lamp}" 1 called)
    in_frame("${open}" 2 here)
    string(APPEND text "${called}${here}")
  elseif("stairs" IN_LIST marks)
    set(text "fill colour=${dark} alpha=${kTileDoorwayAlpha}\n")
    math(EXPR jamb "(${width} + 9) / 10")
    math(EXPR right "${width} - ${jamb}")
    string(APPEND text "rect x=0 y=0 width=${jamb} height=${height} colour=${colour}\n"
                       "rect x=${right} y=0 width=${jamb} height=${height} colour=${colour}\n"
                       "rect x=0 y=0 width=${width} height=${jamb} colour=${colour}\n")
    # The steps, lowest and widest first, each a step's height above the last and shorter from
    # the left.
    math(EXPR inside "${width} - 2 * ${jamb}")
    math(EXPR rise "(${height} - ${jamb}) / (2 * ${kTileStairSteps})")
    math(EXPR run "${inside} / ${kTileStairSteps}")
    foreach(step RANGE 1 ${kTileStairSteps})
      math(EXPR x "${jamb} + (${step} - 1) * ${run}")
      math(EXPR y "${height} - ${step} * ${rise}")
      math(EXPR tread "${right} - ${x}")
      if(tread GREATER 0 AND rise GREATER 0)
        string(APPEND text "rect x=${x} y=${y} width=${tread} height=${rise} colour=${colour}\n")
      endif()
    endforeach()
  else()
    framed(${width} ${height} ${dark} 1 ${colour} text)
  endif()
  if("lid" IN_LIST marks)
    math(EXPR seam "${width} / 2")
    math(EXPR grip_y "${height} / 2 - 1")
    math(EXPR grip_left "${seam} - 4")
    math(EXPR grip_right "${seam} + 3")
    string(APPEND text "rect x=${seam} y=0 width=1 height=${height} colour=${dark}\n"
                       "rect x=${grip_left} y=${grip_y} width=2 height=2 colour=${dark}\n"
                       "rect x=${grip_right} y=${grip_y} width=2 height=2 colour=${dark}\n")
  endif()
  if("flash" IN_LIST marks)
    set(frame "")
    if(frames GREATER 1)
      set(frame " frame=0")
    endif()
    math(EXPR radius "(${height} + 1) / 2")
    math(EXPR x "${width} - ${radius}")
    math(EXPR y "${height} / 2")
    string(APPEND text "circle x=${x} y=${y} radius=${radius} colour=${kTileFlashColour}${frame}\n")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
