# The tile generator: floors, walls, glass and the other level pieces as a flat tile with a
# darker edge, so that neighbouring tiles read apart.
function(draw_tile width height colour letter result)
  shade(${colour} dark)
  framed(${width} ${height} ${dark} 1 ${colour} text)
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
