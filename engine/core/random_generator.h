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

// The C runtime's generator (rand and srand): x := x * 214013 + 2531011 (32-bit), result
// (x >> 16) & 0x7FFF; x starts at 1. One sequence for the whole program: GML's random draws from
// it, and scripts draw from and reseed it through math.random and math.randomseed. Main thread
// only.
void crtSeed(uint32_t seed);
int32_t crtRand();
// The generator's x: what the next crtRand continues from.
uint32_t crtState();

} // namespace Vudad::PRandom
