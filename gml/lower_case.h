#pragma once

#include <cstdint>

namespace gml {

// The letters that string_lower lowers: 666 upper-case code units and their partners at the
// same positions; the upper array ends with a 0 unit.
struct LowerCaseTable
{
    static constexpr int kCount = 666;
    static const char16_t upper[kCount + 1];
    static const char16_t lower[kCount];
};

// The partner of the first entry that matches unit; a unit not in the table unchanged.
char16_t lowerCaseChar(char16_t unit);

} // namespace gml
