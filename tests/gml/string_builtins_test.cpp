/*
 * Checks the string built-ins with tables of inputs and expected results: text from values,
 * numbers from text, replacement, one-based slicing, and length, lower case and first unit. Each
 * row is passed straight to the built-in, and the few rows built on shared objects borrow locals
 * that outlive the table. Text is counted in UTF-16 units throughout.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/string_builtins.h"

using namespace gml;

namespace {

class StringBuiltins : public ::testing::Test
{
protected:
    // Value handles take their blocks from the pools; without them a handle would hold nothing and
    // read as none.
    void SetUp() override { GMLPools::Initialize(); }
};

TEST_F(StringBuiltins, StringWritesEachKindsText)
{
    // These locals are declared before the table, so they are destroyed after the handles that
    // point to them.
    IndexRecord sound{12};
    GMLObject object(605);
    GMLVarHandle array = GMLVarHandle::from_type(GMLVarKind::Array);
    // An array's text is that of its first element, here 2.5.
    array.value()->element(0).value()->assign_real(2.5);
    struct Case
    {
        GMLVarHandle value;
        const char16_t* text;
    };
    // Reals are written with six significant digits and a three-digit exponent: 100000 stays
    // plain, 1000000 becomes 1e+006 and 1234567 is rounded to 1.23457e+006.
    const Case cases[] = {
        {GMLVarHandle::from_type(GMLVarKind::None), u""},
        {GMLVarHandle::from_int(-42), u"-42"},
        {GMLVarHandle::from_real(2.0), u"2"},
        {GMLVarHandle::from_int(3), u"3"},
        {GMLVarHandle::from_real(0.1), u"0.1"},
        {GMLVarHandle::from_real(100000.0), u"100000"},
        {GMLVarHandle::from_real(1000000.0), u"1e+006"},
        {GMLVarHandle::from_real(1234567.0), u"1.23457e+006"},
        {GMLVarHandle::from_cstring(u"12abc"), u"12abc"},
        {GMLVarHandle(array), u"2.5"},
        {GMLVarHandle::from_object(&object), u"605"},
        {GMLVarHandle::from_sound(&sound), u"12"},
        {GMLVarHandle::from_type(GMLVarKind::Color), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(string(c.value).as_string(), c.text) << static_cast<int>(c.value.type());
}

TEST_F(StringBuiltins, ReplaceAllNeverSearchesTheInsertedText)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* from;
        const char16_t* to;
        const char16_t* result;
    };
    // In the second row each of the three original units is replaced once, giving six. Searching
    // the inserted text again would find a new match each time and never finish.
    const Case cases[] = {
        {u"a#b#c", u"#", u"\r\n", u"a\r\nb\r\nc"},
        {u"aaa", u"a", u"aa", u"aaaaaa"},
        {u"abab", u"ab", u"", u""},
        {u"##", u"#", u"#", u"##"},
        {u"text", u"", u"x", u"text"}, // an empty search text would never end
        {u"", u"#", u"x", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_replace_all(GMLVarHandle::from_cstring(c.text), GMLVarHandle::from_cstring(c.from),
                                     GMLVarHandle::from_cstring(c.to))
                      .as_string(),
                  c.result);
    }
}

TEST_F(StringBuiltins, RealReadsOnlyTheDecimalNumberAfterLeadingWhiteSpace)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char16_t* text;
        double value;
    };
    // Hexadecimal, inf and nan, which strtod would accept, give 0 here: 0x10 is read as 0 up to
    // the x. An exponent without digits is dropped, so 2e+x is 2. Too large a number becomes
    // infinity and too small a one 0.
    const Case cases[] = {
        {u" 12.5xy", 12.5},  {u"abc", 0.0},      {u"0x10", 0.0},    {u"inf", 0.0},     {u"nan", 0.0},
        {u"-1.5e3", -1500},  {u"+.5", 0.5},      {u"7.", 7.0},      {u"1e", 1.0},      {u"2e+x", 2.0},
        {u".", 0.0},         {u"-", 0.0},        {u"\t\n 7", 7.0}, {u"1,5", 1.0},     {u"1e400", infinity},
        {u"-1e400", -infinity}, {u"1e-400", 0.0}, {u"", 0.0},       {u"\u00E95", 0.0},
    };
    for (const Case& c : cases) {
        const std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(real(GMLVarHandle::from_cstring(c.text)), c.value) << name;
    }
    EXPECT_EQ(real(GMLVarHandle::from_int(3)), 3.0);
    EXPECT_EQ(real(GMLVarHandle::from_real(-0.25)), -0.25);
    EXPECT_EQ(real(GMLVarHandle::from_type(GMLVarKind::None)), 0.0);
}

TEST_F(StringBuiltins, CopyAndDeleteCountOneBasedPositionsWithoutOverflow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double index, count;
        const char16_t* copied;
        const char16_t* deleted;
    };
    // Index 2 with count 5 on "abc" copies "bc" and deletes down to "a", stopping at the end of
    // the text. An index below 1 copies from the start but deletes nothing. NaN converts like an
    // out-of-range number to -2147483648, so as a count it is negative and means the rest. With a
    // count of 2147483647, adding the index in 32 bits would overflow.
    const Case cases[] = {
        {1, 2, u"ab", u"c"},
        {0, 2, u"ab", u"abc"},       // copy from the first unit, delete nothing
        {-5, 1, u"a", u"abc"},
        {2, 5, u"bc", u"a"},
        {3, 1, u"c", u"abc"},        // the last unit is never deleted
        {4, 1, u"", u"abc"},
        {2, -1, u"bc", u"a"},        // a negative count: the rest
        {2.9, 1.9, u"b", u"ac"},     // truncated toward zero
        {2, 2147483647.0, u"bc", u"a"},
        {2147483647.0, 1, u"", u"abc"},
        {-2147483648.0, 1, u"a", u"abc"},
        {1e300, 1, u"a", u"abc"},    // out of range: -2147483648
        {nan, 1, u"a", u"abc"},
        {2, nan, u"bc", u"a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_copy(u"abc", c.index, c.count), c.copied) << c.index << ", " << c.count;
        EXPECT_EQ(string_delete(u"abc", c.index, c.count), c.deleted) << c.index << ", " << c.count;
    }
    EXPECT_EQ(string_copy(u"", 1, 1), u"");
    EXPECT_EQ(string_delete(u"", 1, 1), u"");
}

TEST_F(StringBuiltins, LengthLowerCaseAndFirstUnit)
{
    EXPECT_EQ(string_length(u""), 0);
    EXPECT_EQ(string_length(u"a\u00E9#"), 3);
    // Accented Latin and Cyrillic capitals are lowered, while U+0130 is left as it is.
    EXPECT_EQ(string_lower(u"AbZ\u00C9\u0130\u0410 1#"), u"abz\u00E9\u0130\u0430 1#");
    EXPECT_EQ(ord(u""), 0);
    EXPECT_EQ(ord(u"\u00E9a"), 0xE9);
    // The unit is read as unsigned, so the highest one gives 65535 and not -1.
    EXPECT_EQ(ord(u"\uFFFF"), 0xFFFF);
}

} // namespace
