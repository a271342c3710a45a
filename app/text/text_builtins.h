#pragma once

#include <string_view>

#include "gml/value.h"

// GML's text measures in the current font, alignment-free, through the font manager that the
// drawing built-ins reach (drawingManagers): without one, or without a ready font, every measure
// is 0.

namespace gml {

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
