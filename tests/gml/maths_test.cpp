#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "gml/maths.h"

using namespace gml;

TEST(SineLookupTable, HoldsAWholeTurnAndWraps)
{
    EXPECT_EQ(SineLookupTable::sine(0), 0.0);
    EXPECT_EQ(SineLookupTable::sine(1024), 1.0);
    EXPECT_EQ(SineLookupTable::sine(100), std::sin(2 * std::numbers::pi * 100 / 4096));
    EXPECT_EQ(SineLookupTable::sine(-1), SineLookupTable::sine(4095));
    EXPECT_EQ(SineLookupTable::sine(4096 + 7), SineLookupTable::sine(7));
    EXPECT_EQ(SineLookupTable::cosine(0), 1.0);
    EXPECT_EQ(SineLookupTable::degreesIndex(90.0), 1024);
    EXPECT_EQ(SineLookupTable::degreesIndex(-0.1), -1);
    EXPECT_EQ(SineLookupTable::radiansIndex(std::numbers::pi), 2048);
    // Angles that no 32-bit index holds take the original platform's 0x80000000: entry 0.
    EXPECT_EQ(SineLookupTable::degreesIndex(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(SineLookupTable::sine(INT32_MIN), 0.0);
}

TEST(GMLMaths, DirectionsPointUpTheScreenAtNinety)
{
    struct Case
    {
        double x2, y2, direction;
    };
    const Case cases[] = {{10, 0, 0}, {0, 10, 270}, {0, -10, 90}, {0, 0, 0}, {-10, 0, 180}, {10, -10, 45}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(point_direction(0, 0, c.x2, c.y2), c.direction) << c.x2 << "," << c.y2;
    EXPECT_EQ(point_distance(1, 1, 4, 5), 5.0);
    EXPECT_EQ(point_distance(2, 2, 2, 2), 0.0);
}

TEST(GMLMaths, LengthAndDirectionComponentsAreQuantisedByTheTable)
{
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
