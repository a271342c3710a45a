/*
 * Pins down the numeric behaviour of the script maths functions to exact values. Sines and cosines
 * come from a table of 4096 steps per turn, so angles are first cut to an index, and the length
 * and direction functions inherit that coarseness. Conversions to integers give INT32_MIN when the
 * result does not fit. The random functions share one generator for the process, so the check of
 * its first values needs a process that has drawn nothing yet.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "gml/maths.h"
#include "gml/pools.h"
#include "gml/value.h"

using namespace gml;

TEST(SineLookupTable, HoldsAWholeTurnAndWraps)
{
    EXPECT_EQ(SineLookupTable::sine(0), 0.0);
    EXPECT_EQ(SineLookupTable::sine(1024), 1.0);
    EXPECT_EQ(SineLookupTable::sine(100), std::sin(2 * std::numbers::pi * 100 / 4096));
    EXPECT_EQ(SineLookupTable::sine(-1), SineLookupTable::sine(4095));
    EXPECT_EQ(SineLookupTable::sine(4096 + 7), SineLookupTable::sine(7));
    EXPECT_EQ(SineLookupTable::cosine(0), 1.0);
    // 90 * 4096 / 360 = 1024.
    EXPECT_EQ(SineLookupTable::degreesIndex(90.0), 1024);
    // -0.1 degrees is about -1.14 steps; the fraction is cut toward zero, giving -1 and not -2.
    EXPECT_EQ(SineLookupTable::degreesIndex(-0.1), -1);
    EXPECT_EQ(SineLookupTable::radiansIndex(std::numbers::pi), 2048);
    // Angles that no 32-bit index holds take 0x80000000: entry 0.
    EXPECT_EQ(SineLookupTable::degreesIndex(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
    // INT32_MIN is a multiple of 4096, so it wraps to entry 0.
    EXPECT_EQ(SineLookupTable::sine(INT32_MIN), 0.0);
}

TEST(GMLMaths, DirectionsPointUpTheScreenAtNinety)
{
    struct Case
    {
        double x2, y2, direction;
    };
    // Screen y grows downward, so the point at y = -10 lies above and gives 90. Two equal points
    // have no direction and give 0.
    const Case cases[] = {{10, 0, 0}, {0, 10, 270}, {0, -10, 90}, {0, 0, 0}, {-10, 0, 180}, {10, -10, 45}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(point_direction(0, 0, c.x2, c.y2), c.direction) << c.x2 << "," << c.y2;
    EXPECT_EQ(point_distance(1, 1, 4, 5), 5.0);
    EXPECT_EQ(point_distance(2, 2, 2, 2), 0.0);
}

// One step is 360 / 4096, about 0.088 degrees, so 0.05 degrees is 0.57 of a step and falls on
// entry 0.
TEST(GMLMaths, LengthAndDirectionComponentsAreQuantisedByTheTable)
{
    // The cosine is the sine a quarter turn on, 1024 + 1024 = 2048. That entry is the sine of a
    // rounded pi, a tiny number but not exactly zero.
    EXPECT_EQ(lengthdir_x(10, 90), 10 * SineLookupTable::sine(2048));
    EXPECT_NEAR(lengthdir_x(10, 90), 0.0, 1e-12);
    EXPECT_EQ(lengthdir_y(10, 90), -10.0);
    EXPECT_EQ(lengthdir_x(10, 0), 10.0);
    EXPECT_EQ(lengthdir_y(10, 0), -0.0);
    EXPECT_EQ(lengthdir_y(10, 270), 10.0);
    EXPECT_EQ(lengthdir_x(2, 180), -2.0);
    EXPECT_EQ(lengthdir_x(1, -90), lengthdir_x(1, 270));
    // A direction between two table steps takes the lower one.
    EXPECT_EQ(lengthdir_y(1, 0.05), -SineLookupTable::sine(0));
}

TEST(GMLMaths, FloorAndRoundGiveIntegersByTheRuntimesConversion)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves round upward: 2.5 gives 3 and -2.5 gives -2, as the floor of x + 0.5 does. At
    // 2147483647.5 the floor still fits, but adding the half reaches 2147483648, so only round
    // falls to INT32_MIN.
    const struct
    {
        double x;
        int32_t floor, round;
    } cases[] = {
        {2.5, 2, 3},          {-2.5, -3, -2},       {0.49999, 0, 0},       {-0.5, -1, 0},
        {1.5, 1, 2},          {-0.0, 0, 0},         {2147483647.4, INT32_MAX, INT32_MAX},
        {2147483647.5, INT32_MAX, INT32_MIN},       {-2147483648.0, INT32_MIN, INT32_MIN},
        {-2147483648.7, INT32_MIN, INT32_MIN},       {-2147483649.0, INT32_MIN, INT32_MIN},
        {1e10, INT32_MIN, INT32_MIN},               {-1e300, INT32_MIN, INT32_MIN},
        {nan, INT32_MIN, INT32_MIN},                {std::numeric_limits<double>::infinity(), INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        // The qualifier keeps these calls apart from the C library functions of the same names.
        EXPECT_EQ(gml::floor(c.x), c.floor) << c.x;
        EXPECT_EQ(gml::round(c.x), c.round) << c.x;
    }
}

TEST(GMLMaths, MaximumAndMinimumGiveTheSecondOfEqualValues)
{
    GMLPools::Initialize();
    const auto real = [](double x) { return GMLVarHandle::from_real(x); };
    // 0.0 and -0.0 compare equal, so only the sign bit shows which argument came back.
    EXPECT_TRUE(std::signbit(gml::max(real(0.0), real(-0.0))));
    EXPECT_FALSE(std::signbit(gml::max(real(-0.0), real(0.0))));
    EXPECT_TRUE(std::signbit(gml::min(real(0.0), real(-0.0))));
    EXPECT_EQ(gml::max(real(2.5), GMLVarHandle::from_int(3)), 3.0);
    EXPECT_EQ(gml::min(real(2.5), GMLVarHandle::from_int(3)), 2.5);
    EXPECT_EQ(gml::max(GMLVarHandle::from_string(u"x"), real(-1.0)), 0.0); // a string counts as 0
    EXPECT_EQ(gml::abs(-2.5), 2.5);
    EXPECT_EQ(gml::sqrt(6.25), 2.5);
}

TEST(GMLMaths, RandomScalesTheNextDrawOfTheRuntimesGenerator)
{
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(gml::random(0), 0.0);
        const double negative = gml::random(-10);
        // The draw is at least 0 and below 1, so a negative argument excludes -10 and includes 0.
        EXPECT_TRUE(negative > -10.0 && negative <= 0.0) << negative;
        const double positive = gml::random(100);
        EXPECT_TRUE(positive >= 0.0 && positive < 100.0) << positive;
    }
}

// The game never seeds the generator: every run draws the same sequence from its first state.
// The check runs in a process of its own, started afresh.
TEST(GMLMaths, AFreshProcessDrawsTheRuntimesFirstValues)
{
    // A child that is merely forked would inherit the draws already made by the test above; this
    // style runs the program again for the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The && operators fix the order of the draws: 41, 18467, then 6334, each scaled by 100 /
    // 32768. The exit code carries the answer, since the parent cannot see the child's variables.
    EXPECT_EXIT(
        {
            const bool first = gml::random(100) == 41 * 100 / 32768.0 && gml::random(100) == 18467 * 100 / 32768.0 &&
                               gml::random(100) == 6334 * 100 / 32768.0;
            std::exit(first ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
