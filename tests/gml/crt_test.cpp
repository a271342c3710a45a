/*
 * Pins down the number formatting, the 8-bit text conversion and the random sequence that the
 * runtime must reproduce exactly, digit for digit and draw for draw.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "gml/crt.h"

using namespace gml;

TEST(CrtText, NumbersHaveSixDigitsAndExponentsOfThreeDigits)
{
    struct Case
    {
        double x;
        const char16_t* text;
    };
    // The switch to an exponent is tested on both sides: 123456 and 0.0001 stay plain, while
    // 1000000 and 0.00001 do not. 1234567 is rounded to six digits, giving 1.23457e+006.
    const Case cases[] = {
        {0.1, u"0.1"},         {100000.0, u"100000"},   {1000000.0, u"1e+006"}, {1234567.0, u"1.23457e+006"},
        {0.5, u"0.5"},         {2.0, u"2"},             {0.00001, u"1e-005"},   {-2.5, u"-2.5"},
        {0.0, u"0"},           {1e100, u"1e+100"},      {-1.5e-300, u"-1.5e-300"}, {123456.0, u"123456"},
        {0.0001, u"0.0001"},   {3.14159265, u"3.14159"},
        {INFINITY, u"1.#INF"}, {-INFINITY, u"-1.#INF"},
        {std::numeric_limits<double>::quiet_NaN(), u"1.#QNAN"},
        {-std::numeric_limits<double>::quiet_NaN(), u"-1.#IND"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberToText(c.x), c.text) << c.x;
}

TEST(CrtText, EightBitTextIsLatin1BothWays)
{
    EXPECT_EQ(widenLatin1("a\xE9\xFF"), u"a\u00e9\u00ff");
    // U+0141 keeps only its low byte 0x41, so narrowing loses characters above U+00FF.
    EXPECT_EQ(narrowLowByte(u"a\u00e9\u0141"), "a\xE9\x41");
    // The explicit length keeps the leading zero byte in the string.
    EXPECT_EQ(narrowLowByte(widenLatin1(std::string("\x00\x80", 2))), std::string("\x00\x80", 2));
}

TEST(CrtRand, FollowsTheLinearCongruentialRule)
{
    crtSeed(1);
    EXPECT_EQ(crtRand(), 41);
    EXPECT_EQ(crtRand(), 18467);
    EXPECT_EQ(crtRand(), 6334);
    // Reseeding restarts the sequence, whatever was drawn before.
    crtSeed(0);
    EXPECT_EQ(crtRand(), 38);
    for (int i = 0; i < 1000; ++i) {
        int32_t value = crtRand();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 0x7FFF);
    }
}
