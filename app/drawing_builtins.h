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
// The part (left, top, width, height) of the background at (x, y), scaled, turned rot degrees
// counter-clockwise, corners c1 top-left, c2 bottom-left, c3 bottom-right, c4 top-right, each with
// alpha. Nothing for a background the tables lack.
void draw_background_general(gml::ResourceHandle* back, double left, double top, double width, double height,
                             double x, double y, double xscale, double yscale, double rot, const gml::GMLColor& c1,
                             const gml::GMLColor& c2, const gml::GMLColor& c3, const gml::GMLColor& c4,
                             double alpha);
