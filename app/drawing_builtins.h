#pragma once

#include <cstdint>

namespace gml {
struct GMLColor;
struct ResourceHandle;
} // namespace gml

// GML's drawing built-ins: each becomes quads of the sprite manager that the application
// installed for the runtime (nothing is drawn without one).

// Frame |subimg| modulo the frame count at (x, y), the sprite's size, white.
void draw_sprite(gml::ResourceHandle* sprite, int32_t subimg, double x, double y);
// As draw_sprite, scaled about the scaled origin, turned rot degrees counter-clockwise and
// tinted col with alpha on every corner.
void draw_sprite_ext(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale, double yscale,
                     double rot, const gml::GMLColor& col, double alpha);
