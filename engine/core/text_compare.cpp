/*
 * Compares two null-terminated strings byte by byte after folding A-Z to a-z.
 */
#include "engine/core/text_compare.h"

namespace Vudad {

namespace {

char foldAsciiCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; foldAsciiCase(*a) == foldAsciiCase(*b); ++a, ++b) {
        // The bytes matched, so both strings end here together.
        if (*a == '\0')
            return true;
    }
    return false;
}

} // namespace Vudad
