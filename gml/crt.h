#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/random_generator.h"

// Text and number helpers of the runtime's C-runtime conventions: number text with three-digit
// exponents, Latin-1 widening.

namespace gml {

// A double as the wide output stream wrote it: general format, 6 significant digits and an
// exponent of at least three digits ("1e+006", "1.23457e+006", "1e-005"). Infinities and NaNs
// read "1.#INF", "-1.#INF", "1.#QNAN" and, for a NaN with its sign set, "-1.#IND".
std::u16string numberToText(double x);

// 8-bit text widened as Latin-1: every byte is its own code unit, never sign-extended.
std::u16string widenLatin1(std::string_view text);
// Wide text narrowed to the low byte of every unit.
std::string narrowLowByte(std::u16string_view text);
// A wide file name as the bytes the file system is given: UTF-8 (an unpaired surrogate becomes
// U+FFFD). Narrowing to the low byte would turn U+0100 or U+4E00 into a 0 byte that cuts the
// name where the system reads it, after a check of the whole.
std::string fileNameBytes(std::u16string_view name);

// The C runtime's generator, shared with the engine's scripts (engine/core/random_generator.h).
using Vudad::PRandom::crtRand;
using Vudad::PRandom::crtSeed;
using Vudad::PRandom::crtState;

} // namespace gml
