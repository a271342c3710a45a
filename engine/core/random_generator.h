#pragma once

#include <cstdint>

namespace Vudad::PRandom {

// The script-visible random source: a hash of a process-wide call counter, never seeded or reset,
// so every run draws the same sequence. Only the thread that runs scripts calls it.
class PRandomGenerator
{
public:
    // A float in [0, 1]; 1 itself comes out when the drawn bits round up to it.
    static float GenerateRandomFloat01();

    // The drawn 32 bits times 2^-32, rounded once to float.
    static float unitFloatFromBits(uint32_t bits);
};

} // namespace Vudad::PRandom
