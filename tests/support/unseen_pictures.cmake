# draw_unseen(): for a run none of whose checks reads a pixel, Mesa's no-op driver takes the draws
# in place of llvmpipe (unless the caller chose). The game still makes every GL call and Mesa's API
# layer still checks each one; only the rasterising goes, about half of a replay's processor time.
macro(draw_unseen)
  if(NOT DEFINED ENV{GALLIUM_NOOP})
    set(ENV{GALLIUM_NOOP} 1)
  endif()
endmacro()
