# The panel generator: the phone, menus, portraits, hints and screens as a plain dark panel in a
# light two-texel border.
set(kPanelBorderColour 0x98a8b8)
function(draw_panel width height frames colour letter marks look result)
  framed(${width} ${height} ${kPanelBorderColour} 2 ${colour} text)
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
