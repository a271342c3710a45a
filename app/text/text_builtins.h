#pragma once

#include <cstdint>
#include <string_view>

#include "gml/value.h"

// GML's text built-ins in the current font, through the font manager that the drawing built-ins
// reach (drawingManagers): without one, or without a ready font, every measure is 0 and nothing is
// drawn. The measures are alignment-free.

namespace gml {

struct IndexRecord;

// The widest line; 0 for the empty text. Lines end at a newline and at a "#" after anything
// but "\".
double string_width(std::u16string_view str);
// The first line's height and the separation for every further line; 0 for the empty text.
double string_height(std::u16string_view str);
// The measures of the text wrapped at w pixels with line separation sep (truncated; -1 the font's
// line height), which goes back to -1 afterwards.
GMLVarHandle string_width_ext(std::u16string_view str, double sep, double w);
GMLVarHandle string_height_ext(std::u16string_view str, double sep, double w);

} // namespace gml

// Text, in the font manager's current font, alignments and line separation.
// The font of the value's record (none for null); the tables map its index to a font slot.
void draw_set_font(const gml::IndexRecord* font);
void draw_set_halign(int32_t align);
void draw_set_valign(int32_t align);
// Nothing for an empty string.
void draw_text(double x, double y, std::u16string_view string);
// The string wrapped at w pixels in the current font, lines sep pixels apart (-1: the font's
// line height), drawn as by draw_text; the separation is -1 afterwards, whatever it was.
void draw_text_ext(double x, double y, std::u16string_view string, double sep, double w);
