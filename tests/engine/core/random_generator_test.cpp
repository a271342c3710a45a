#include "engine/core/random_generator.h"

#include <gtest/gtest.h>

#include "tests/engine/core/script_test_support.h"

using Vudad::PRandom::PRandomGenerator;

namespace {

// The counter is process-wide and never reset: this is the only test that draws from it.
TEST(RandomGenerator, SequenceStartsTheSameInEveryRun)
{
    EXPECT_EQ(PRandomGenerator::GenerateRandomFloat01(), float(548517411 * 0x1p-32));
    EXPECT_EQ(PRandomGenerator::GenerateRandomFloat01(), float(1909112175 * 0x1p-32));
    EXPECT_NEAR(float(548517411 * 0x1p-32), 0.1277117, 1e-7);
    EXPECT_NEAR(float(1909112175 * 0x1p-32), 0.4444998, 1e-7);
}

TEST(RandomGenerator, TopBitsRoundUpToOne)
{
    struct Case
    {
        uint32_t bits;
        float value;
    };
    const Case cases[] = {
        {0, 0.0f},
        {1, 0x1p-32f},
        {0x80000000u, 0.5f},
        {4294967167u, 1.0f - 0x1p-24f}, // just below the halfway point: the largest float under 1
        {4294967168u, 1.0f},            // 2^32 - 128: halfway, rounds to even
        {0xFFFFFFFFu, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PRandomGenerator::unitFloatFromBits(c.bits), c.value) << c.bits;
}

// Seeded with 1 the generator gives 41, 18467, 6334, 26500; a script's seed drops the first.
TEST(CrtGenerator, ScriptsReseedAndDrawFromTheProgramsOneSequence)
{
    const uint32_t before = Vudad::PRandom::crtState();
    ScriptTest::LuaState lua;
    EXPECT_EQ(lua.run("math.randomseed(1) a = math.random() b = math.random(10) c = math.random(5, 7)"), "");
    EXPECT_DOUBLE_EQ(lua.number("a"), 18467 / 32767.0);
    EXPECT_EQ(lua.number("b"), 2.0);                        // floor(6334 / 32767 * 10) + 1
    EXPECT_EQ(lua.number("c"), 5.0 + (26500 * 3) / 32767); // floor(26500 / 32767 * 3) + 5
    EXPECT_EQ(lua.run("math.randomseed(1)"), "");
    EXPECT_EQ(Vudad::PRandom::crtRand(), 18467);
    EXPECT_NE(lua.run("math.random(1, 2, 3)"), "");
    Vudad::PRandom::crtSeed(before);
}

} // namespace
