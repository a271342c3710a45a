#pragma once

#include "gml/value.h"

// The GML built-ins on text. Strings are UTF-16 code units.

namespace gml {

// The value as text: none the empty text; an integer its digits; a real as the original wide
// stream wrote it (numberToText); a string a copy; an array the text of its element 0; object,
// sound and room values their index; every other kind the empty text.
GMLVarHandle string(const GMLVarHandle& value);

// A copy of str with every substr, searched from the start, replaced by newstr; the search goes
// on after the inserted text, so newstr is never searched. An empty substr replaces nothing.
GMLVarHandle string_replace_all(const GMLVarHandle& str, const GMLVarHandle& substr, const GMLVarHandle& newstr);

} // namespace gml
