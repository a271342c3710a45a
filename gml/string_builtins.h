#pragma once

#include <cstdint>
#include <string>

#include "gml/value.h"

// The GML built-ins on text. Strings are UTF-16 code units; positions are 1-based and numbers
// are converted to integers by truncateToInt, then counted in 64 bits.

namespace gml {

// The value as text: none the empty text; an integer its digits; a real as numberToText writes
// it; a string a copy; an array the text of its element 0; object,
// sound and room values their index; every other kind the empty text.
GMLVarHandle string(const GMLVarHandle& value);

// A string read as a decimal number, whatever the locale: its units narrowed to their low byte,
// leading white space skipped, then a sign, digits, a point and digits, an exponent, as far as
// they fit. No digits (hexadecimal, "inf" and "nan" included) read 0. Other kinds: to_real.
double real(const GMLVarHandle& value);

int32_t string_length(const std::u16string& str);
// At most count units (the rest for a negative count) from position max(index, 1); the empty
// text from past the end.
std::u16string string_copy(const std::u16string& str, double index, double count);
// str without count units (the rest for a negative count) from position index, which must lie
// in 1 .. length - 1: any other index removes nothing, the last unit included.
std::u16string string_delete(const std::u16string& str, double index, double count);

// A copy of str with every substr, searched from the start, replaced by newstr; the search goes
// on after the inserted text, so newstr is never searched. An empty substr replaces nothing.
GMLVarHandle string_replace_all(const GMLVarHandle& str, const GMLVarHandle& substr, const GMLVarHandle& newstr);

// Each unit through the runtime's lower-case table.
std::u16string string_lower(const std::u16string& str);
// The first unit; 0 for the empty text.
int32_t ord(const std::u16string& str);

} // namespace gml
