#pragma once

#include "engine/platform/result.h"

#include <cstdint>

namespace Vudad::PRendering {

// One extra argument of the Cg compiler for every program of a profile. Records are static
// and never freed; the Cg layer reads the lists when it builds a compiler's argument list.
struct PCgCompileOption
{
    PCgCompileOption(const char* text, uint8_t isProfileOption)
        : m_text(text), m_isProfileOption(isProfileOption)
    {
    }

    PCgCompileOption* m_next = nullptr;
    const char* m_text;
    uint8_t m_isProfileOption; // passed after "-profileopts" rather than as a plain argument
    uint8_t m_enabled = 1;
};

// Appends the record to the profile's list unless it is there already; Result::NotFound for a profile
// without a list.
PResult addCgCompileOption(int profile, PCgCompileOption* option);
// The first record of the profile's list; null when it has none or no list.
PCgCompileOption* getCgCompileOptions(int profile);

// The length of the compiler's argument list for the profile, terminating null included: the
// four texture-depth defines, the enabled records and "-profileopts" when one is a profile
// option; Result::InvalidArgument for a profile without a list.
int countCompileArguments(int profile);
// Fills n slots: profile options from the front (after "-profileopts"), plain options from the
// back down, then the four defines and a null at the end. 17 when the slots run out.
PResult fillCompileArguments(int profile, const char** args, int n);

} // namespace Vudad::PRendering
