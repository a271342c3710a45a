/*
 * Provides two independent generators: one hashes a growing call counter, the other steps a
 * seedable state. They share nothing, so crtSeed leaves GenerateRandomFloat01 unaffected.
 */
#include "engine/core/random_generator.h"

#include <bit>

#include "engine/core/maths_reflection.h"
#include "engine/core/reflection.h"

namespace Vudad::PRandom {

namespace {

uint32_t callCounter = 0;
constinit uint32_t g_crtState = 1;

constexpr uint32_t kCounterMask = 0xBC602F;
constexpr uint32_t kGoldenRatio = 0x9E3779B9;

uint32_t hashCallNumber(uint32_t callNumber)
{
    // The multiplier is odd, so this step maps different call numbers to different values.
    uint32_t x = (callNumber ^ kCounterMask) * kGoldenRatio;
    x = (x ^ std::rotl(x, 6)) * kGoldenRatio;
    return x + ((x >> 12) ^ (x << 5));
}

} // namespace

void crtSeed(uint32_t seed)
{
    g_crtState = seed;
}

uint32_t crtState()
{
    return g_crtState;
}

int32_t crtRand()
{
    // From the initial state 1 this gives 2745024, whose upper bits yield 41.
    g_crtState = g_crtState * 214013u + 2531011u;
    return int32_t((g_crtState >> 16) & 0x7FFF);
}

float PRandomGenerator::GenerateRandomFloat01()
{
    // Incremented before use, so the first call hashes 1.
    return unitFloatFromBits(hashCallNumber(++callCounter));
}

// 0x80000000 gives 0.5.
float PRandomGenerator::unitFloatFromBits(uint32_t bits)
{
    // Exact in double, so the only rounding is the final one to float.
    return float(double(bits) * 0x1p-32);
}

} // namespace Vudad::PRandom

VUDAD_CLASS_BEGIN(Vudad::PRandom::PRandomGenerator, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_FUNCTION("GenerateRandomFloat01", &Class::GenerateRandomFloat01)
VUDAD_CLASS_END()
