/*
 * Fixes the results of the script operators for pairs of value kinds, mostly through tables of
 * cases. Small factories build fresh operands for a case, the operator runs, and the result is
 * compared as text that names both kind and value. The rules are not symmetric: swapping the
 * operands, or replacing one comparison by another that looks equivalent, can change the answer,
 * so each table row is a rule of its own. The last test repeats a selection through the handle
 * forms, which return new handles or plain numbers and leave their operands alone.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "gml/value.h"

using namespace gml;

namespace {

using Make = std::function<GMLVar()>;

// The factories capture their arguments by value, so a table can keep them and build a new operand
// each time a case runs.
Make I(int32_t n)
{
    return [n] { return GMLVar(n); };
}
Make R(double x)
{
    return [x] { return GMLVar(x); };
}
Make S(std::u16string text)
{
    return [text] { return GMLVar(text); };
}
Make N()
{
    return [] { return GMLVar(); };
}
// An array whose element 0 is made by first.
Make A(Make first)
{
    return [first] {
        // The element is overwritten through its value, so first may itself make an array:
        // A(A(I(4))) builds [[4]].
        GMLVar array(GMLVarKind::Array);
        *static_cast<GMLVar*>(array.element(0).value()) = first();
        return array;
    };
}
// With held false the value is still of kind Path but carries a null pointer, and the comparisons
// below treat the two differently.
Make Path(bool held)
{
    return [held] {
        GMLPath* path = held ? new GMLPath : nullptr;
        return GMLVar(path);
    };
}
Make Colour(int32_t c)
{
    return [c] { return GMLVar(GMLColor::fromInteger(c)); };
}
Make Sprite(int32_t index)
{
    return [index] {
        GMLVar sprite;
        sprite.assign_sprite(GetSpriteHandle(index));
        return sprite;
    };
}
// A negative index gives a value of kind Room without a record, which equals None; one with a
// record does not.
Make Room(int32_t index)
{
    return [index] { return GMLVar::construct_room(index < 0 ? nullptr : GetRoomRef(index)); };
}

// Naming the kind keeps int 5 apart from real 5.000000, which a purely numeric comparison would
// accept as equal. Reals are printed with six decimals, so smaller differences do not show.
std::string describe(GMLVar& value)
{
    switch (value.type()) {
    case GMLVarKind::Int:
        return "int " + std::to_string(value.to_int());
    case GMLVarKind::Real:
        return "real " + std::to_string(value.to_real());
    case GMLVarKind::String:
        // Narrows each UTF-16 unit to a char, which keeps the text intact only for plain ASCII as
        // used here.
        return "string " + std::string(value.as_string().begin(), value.as_string().end());
    default:
        return "kind " + std::to_string(int(value.type()));
    }
}

} // namespace

TEST(GMLOperators, ArithmeticByKindPair)
{
    using Op = GMLVar& (*)(GMLVar&, IGMLVar&, IGMLVar&);
    struct Case
    {
        const char* name;
        // The first parameter receives the result, the other two are the left and right operands.
        Op op;
        Make left, right;
        std::string expected;
    };
    // In additions, two integers stay integer and wrap: 2147483647 + 1 gives -2147483648. A real
    // on either side makes the sum real, None counts as 0, and an array stands for its element 0,
    // even when nested. Text wins over a number, which is dropped and not appended: x + 5 is x. A
    // colour on either side gives integer 0.
    const Case cases[] = {
        {"2 + 3", GMLVar::add, I(2), I(3), "int 5"},
        {"2 + 3.5", GMLVar::add, I(2), R(3.5), "real 5.500000"},
        {"2147483647 + 1", GMLVar::add, I(INT_MAX), I(1), "int -2147483648"},
        {"none + none", GMLVar::add, N(), N(), "int 0"},
        {"2.5 + none", GMLVar::add, R(2.5), N(), "real 2.500000"},
        {"1 + [4]", GMLVar::add, I(1), A(I(4)), "int 5"},
        {"0.5 + [4]", GMLVar::add, R(0.5), A(I(4)), "real 4.500000"},
        {"[[4]] + 1", GMLVar::add, A(A(I(4))), I(1), "int 5"},
        {"ab + cd", GMLVar::add, S(u"ab"), S(u"cd"), "string abcd"},
        {"none + x", GMLVar::add, N(), S(u"x"), "string x"},
        {"x + none", GMLVar::add, S(u"x"), N(), "string x"},
        {"x + 5", GMLVar::add, S(u"x"), I(5), "string x"},
        {"5 + x", GMLVar::add, I(5), S(u"x"), "string x"},
        {"[1] + x", GMLVar::add, A(I(1)), S(u"x"), "string x"},
        {"1 + colour", GMLVar::add, I(1), Colour(5), "int 0"},
        {"colour + 1", GMLVar::add, Colour(5), I(1), "int 0"},
        {"5 - 7", GMLVar::subtract, I(5), I(7), "int -2"},
        {"-2147483648 - 1", GMLVar::subtract, I(INT_MIN), I(1), "int 2147483647"},
        {"5 - 0.5", GMLVar::subtract, I(5), R(0.5), "real 4.500000"},
        {"5 - [2]", GMLVar::subtract, I(5), A(I(2)), "int 3"},
        {"5.0 - [2]", GMLVar::subtract, R(5.0), A(I(2)), "int 0"},
        {"[5] - [2]", GMLVar::subtract, A(I(5)), A(I(2)), "int 3"},
        {"[5] - 2.5", GMLVar::subtract, A(I(5)), R(2.5), "real 2.500000"},
        {"x - 1", GMLVar::subtract, S(u"x"), I(1), "int 0"},
        {"6 * 7", GMLVar::multiply, I(6), I(7), "int 42"},
        {"65536 * 65536", GMLVar::multiply, I(65536), I(65536), "int 0"},
        {"[4] * 2.5", GMLVar::multiply, A(I(4)), R(2.5), "real 10.000000"},
        {"4 * [2]", GMLVar::multiply, I(4), A(I(2)), "int 0"},
        {"2.0 * none", GMLVar::multiply, R(2.0), N(), "real 0.000000"},
        {"7 / 2", GMLVar::divide, I(7), I(2), "real 3.500000"},
        {"6 / 3", GMLVar::divide, I(6), I(3), "real 2.000000"},
        {"none / 4", GMLVar::divide, N(), I(4), "real 0.000000"},
        {"[9] / x", GMLVar::divide, A(I(9)), S(u"x"), "real inf"},
    };
    // The other operators are stricter about arrays on the right: 5 - [2] is 3, but 5.0 - [2] and
    // 4 * [2] give integer 0, while [4] * 2.5 is 10. Division yields a real even for 6 / 3, and
    // [9] / x divides by 0 and gives infinity.
    for (const Case& c : cases) {
        GMLVar left = c.left(), right = c.right();
        // Starts out as text, so an operator that left the old kind or content in place would fail
        // the comparison.
        GMLVar result(u"old");
        c.op(result, left, right);
        EXPECT_EQ(describe(result), c.expected) << c.name;
    }
}

TEST(GMLOperators, ArithmeticWithPlainNumbersAndText)
{
    struct Case
    {
        const char* name;
        // A std::function hides the differing signatures, as the plain operand may be an integer,
        // a real or text, on either side.
        std::function<GMLVar&(GMLVar&)> op;
        std::string expected;
    };
    // All rows share these operands by reference, so an operator that altered one would spoil
    // later rows: s must still be "s" when "s + t" expects "st".
    GMLVar s(u"s"), i(7), r(0.5), none, sprite = Sprite(3)();
    // The side of the plain number matters. With the value on the left, s + 1 and sprite + 1 give
    // 0; with it on the right the value is read as a number, so 1 + s is 1 + 0 = 1 and 1 + sprite
    // is 1 + 3 = 4. Adding text to the integer 7 drops the 7 and leaves t.
    const Case cases[] = {
        {"s + 1", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_int(out, s, 1); }, "int 0"},
        {"1 + s", [&](GMLVar& out) -> GMLVar& { return GMLVar::int_add(out, 1, s); }, "int 1"},
        {"sprite + 1", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_int(out, sprite, 1); }, "int 0"},
        {"1 + sprite", [&](GMLVar& out) -> GMLVar& { return GMLVar::int_add(out, 1, sprite); }, "int 4"},
        {"7 + 1", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_int(out, i, 1); }, "int 8"},
        {"0.5 + 1", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_int(out, r, 1); }, "real 1.500000"},
        {"7 + 0.25", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_real(out, i, 0.25); }, "real 7.250000"},
        {"2.0 + s", [&](GMLVar& out) -> GMLVar& { return GMLVar::real_add(out, 2.0, s); }, "real 2.000000"},
        {"10 - 7", [&](GMLVar& out) -> GMLVar& { return GMLVar::int_subtract(out, 10, i); }, "int 3"},
        {"7 - 10", [&](GMLVar& out) -> GMLVar& { return GMLVar::subtract_int(out, i, 10); }, "int -3"},
        {"1.0 - 0.5", [&](GMLVar& out) -> GMLVar& { return GMLVar::real_subtract(out, 1.0, r); }, "real 0.500000"},
        {"2 * 0.5", [&](GMLVar& out) -> GMLVar& { return GMLVar::int_multiply(out, 2, r); }, "real 1.000000"},
        {"7 * 3", [&](GMLVar& out) -> GMLVar& { return GMLVar::multiply_int(out, i, 3); }, "int 21"},
        {"7 / 2", [&](GMLVar& out) -> GMLVar& { return GMLVar::divide_int(out, i, 2); }, "real 3.500000"},
        {"1 / 0.5", [&](GMLVar& out) -> GMLVar& { return GMLVar::int_divide(out, 1, r); }, "real 2.000000"},
        {"3.0 / 7", [&](GMLVar& out) -> GMLVar& { return GMLVar::real_divide(out, 3.5, i); }, "real 0.500000"},
        {"none + t", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_string(out, none, u"t"); }, "string t"},
        {"s + t", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_string(out, s, u"t"); }, "string st"},
        {"7 + t", [&](GMLVar& out) -> GMLVar& { return GMLVar::add_string(out, i, u"t"); }, "string t"},
    };
    for (const Case& c : cases) {
        GMLVar result;
        c.op(result);
        EXPECT_EQ(describe(result), c.expected) << c.name;
    }
    EXPECT_EQ(none.type(), GMLVarKind::String); // add_string read it as text
    // Returns a plain double, so two integers are divided without truncation.
    EXPECT_EQ(int_divide_int(7, 2), 3.5);
    EXPECT_EQ(real_divide_real(1.0, 4.0), 0.25);
    // The integer 0 is used as 0.0, so the division gives infinity where an integer division would
    // be undefined.
    EXPECT_EQ(real_divide_int(1.0, 0), INFINITY);
}

TEST(GMLOperators, NegationWrapsAndLooksIntoArrayElementZero)
{
    struct Case
    {
        Make operand;
        std::string expected;
    };
    // Negating INT_MIN wraps back to itself. Only one array level is looked into: [3] gives -3 but
    // [[3]] gives 0, unlike addition, where [[4]] + 1 is 5.
    const Case cases[] = {
        {I(5), "int -5"},   {I(INT_MIN), "int -2147483648"}, {N(), "int 0"},          {R(1.5), "real -1.500000"},
        {A(N()), "int 0"}, {A(I(3)), "int -3"},             {A(A(I(3))), "int 0"}, {S(u"x"), "int 0"},
    };
    for (const Case& c : cases) {
        GMLVar operand = c.operand();
        GMLVar result;
        // negate returns its first argument, so describe reads result after it was written.
        EXPECT_EQ(describe(GMLVar::negate(result, operand)), c.expected) << c.expected;
    }
}

TEST(GMLOperators, EqualityByKind)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        Make left, right;
        bool equal;
    };
    // None equals 0, 0.0 and empty text. A path without a payload equals -1 but not 0, while one
    // with a payload equals both 0 and 5 but not -1. Arrays are compared through element 0, also
    // when nested. Two sprites are equal when their indices are, yet a sprite does not equal its
    // own index as a number, and neither does a room.
    const Case cases[] = {
        {"none == 0", N(), I(0), true},
        {"none == 0.0", N(), R(0.0), true},
        {"none == empty", N(), S(u""), true},
        {"empty == none", S(u""), N(), true},
        {"none == none", N(), N(), true},
        {"none == 1", N(), I(1), false},
        {"A == a", S(u"A"), S(u"a"), false},
        {"ab == ab", S(u"ab"), S(u"ab"), true},
        {"2 == 2.0", I(2), R(2.0), true},
        {"2.5 == 2", R(2.5), I(2), false},
        {"1 == 1 as string", I(1), S(u"1"), false},
        {"no path == -1", Path(false), I(-1), true},
        {"no path == 0", Path(false), I(0), false},
        {"path == 0", Path(true), I(0), true},
        {"path == 5", Path(true), I(5), true},
        {"path == -1", Path(true), I(-1), false},
        {"colours alike", Colour(0x40A0FF), Colour(0x40A0FF), true},
        {"colours differ", Colour(0x40A0FF), Colour(0x40A0FE), false},
        {"NaN == NaN", R(kNaN), R(kNaN), false},
        {"[3] == 3", A(I(3)), I(3), true},
        {"3 == [[3]]", I(3), A(A(I(3))), true},
        {"sprites by index", Sprite(4), Sprite(4), true},
        {"sprite == 4", Sprite(4), I(4), false},
        {"rooms by record", Room(16), Room(16), true},
        {"room == none without a record", Room(-1), N(), true},
        {"room == none with a record", Room(16), N(), false},
        {"room == 16", Room(16), I(16), false},
    };
    for (const Case& c : cases) {
        GMLVar left = c.left(), right = c.right();
        EXPECT_EQ(GMLVar::compare_equal(left, right), c.equal) << c.name;
        // Inequality has to be the exact opposite in every row, including NaN, which is unequal to
        // itself.
        EXPECT_EQ(GMLVar::compare_not_equal(left, right), !c.equal) << c.name;
    }

    // The sound refers to a record allocated here; the test owns it and deletes it at the end.
    GMLVar real(2.5), text(u"7"), seven(7), sound = GMLVar::construct_sound(new IndexRecord{9});
    EXPECT_TRUE(GMLVar::compare_equal_int(seven, 7));
    // 2.5 is not cut to 2 before it is compared with an integer.
    EXPECT_FALSE(GMLVar::compare_equal_int(real, 2));
    EXPECT_TRUE(GMLVar::compare_not_equal_int(real, 2));
    // The text is not parsed: "7" counts as 0.
    EXPECT_TRUE(GMLVar::int_compare_equal(0, text));
    EXPECT_TRUE(GMLVar::compare_equal_real(real, 2.5));
    EXPECT_FALSE(GMLVar::compare_equal_real(real, kNaN));
    // Other numbers are not folded to true or false first: 7 differs from false, and 1 equals
    // true.
    EXPECT_TRUE(GMLVar::compare_equal_bool(seven, false) == false);
    GMLVar one(1);
    EXPECT_TRUE(GMLVar::compare_equal_bool(one, true));
    GMLVar nine(9), nineReal(9.0), none;
    // Unlike a sprite, a sound does equal its index, given as an integer or a real.
    EXPECT_TRUE(GMLVar::compare_equal(sound, nine));
    EXPECT_TRUE(GMLVar::compare_equal(sound, nineReal));
    EXPECT_FALSE(GMLVar::compare_equal(sound, none));
    // Comes after the last comparison, since those read the index from the record.
    delete sound.as_sound();
}

TEST(GMLOperators, OrderingByKind)
{
    using Compare = bool (*)(IGMLVar&, IGMLVar&);
    struct Case
    {
        const char* name;
        Compare op;
        Make left, right;
        bool holds;
    };
    // None breaks the usual symmetry: none >= 0 holds but 0 <= none does not, so operands cannot
    // be swapped by mirroring the operator. Nor is >= the same as "greater or equal" put together:
    // 2.5 > none holds while 2.5 >= none does not, and sprite 4 >= 1 is false although a sprite's
    // index takes part in < and >. Arrays are not looked into here, so [0] < 1 is false.
    const Case cases[] = {
        {"0 <= none", GMLVar::compare_less_equal, I(0), N(), false},
        {"0 >= none", GMLVar::compare_greater_equal, I(0), N(), false},
        {"none <= 0", GMLVar::compare_less_equal, N(), I(0), true},
        {"none >= 0", GMLVar::compare_greater_equal, N(), I(0), true},
        {"none < 1", GMLVar::compare_less, N(), I(1), true},
        {"0 < none", GMLVar::compare_less, I(0), N(), false},
        {"-1 < none", GMLVar::compare_less, I(-1), N(), true},
        {"2.5 > x", GMLVar::compare_greater, R(2.5), S(u"x"), false},
        {"2.5 < x", GMLVar::compare_less, R(2.5), S(u"x"), false},
        {"2.5 > none", GMLVar::compare_greater, R(2.5), N(), true},
        {"2.5 >= none", GMLVar::compare_greater_equal, R(2.5), N(), false},
        {"1 < 1.5", GMLVar::compare_less, I(1), R(1.5), true},
        {"2 <= 2", GMLVar::compare_less_equal, I(2), I(2), true},
        {"sprite 4 < 5", GMLVar::compare_less, Sprite(4), I(5), true},
        {"3 < sprite 4", GMLVar::compare_less, I(3), Sprite(4), true},
        {"sprite 4 > x", GMLVar::compare_greater, Sprite(4), S(u"x"), true},
        {"sprite 4 >= 1", GMLVar::compare_greater_equal, Sprite(4), I(1), false},
        {"path > 0", GMLVar::compare_greater, Path(true), I(0), true},
        {"no path < 0", GMLVar::compare_less, Path(false), I(0), true},
        {"no path >= -1", GMLVar::compare_greater_equal, Path(false), I(-1), true},
        {"x < 1", GMLVar::compare_less, S(u"x"), I(1), false},
        {"[0] < 1", GMLVar::compare_less, A(I(0)), I(1), false},
    };
    for (const Case& c : cases) {
        GMLVar left = c.left(), right = c.right();
        EXPECT_EQ(c.op(left, right), c.holds) << c.name;
    }

    GMLVar text(u"x"), half(0.5), three(3);
    // Text fails both <= 5 and >= -5, yet passes < 1, where it counts as 0; the strict and the
    // inclusive forms follow different rules.
    EXPECT_FALSE(GMLVar::compare_less_equal_int(text, 5));
    EXPECT_FALSE(GMLVar::compare_greater_equal_int(text, -5));
    EXPECT_TRUE(GMLVar::compare_less_int(text, 1));
    // The half keeps its fraction against an integer: cut to 0, it would not be greater than 0.
    EXPECT_TRUE(GMLVar::compare_greater_int(half, 0));
    EXPECT_TRUE(GMLVar::compare_less_equal_int(half, 1));
    EXPECT_TRUE(GMLVar::int_compare_greater_equal(3, three));
    EXPECT_FALSE(GMLVar::int_compare_greater_equal(3, text));
    EXPECT_TRUE(GMLVar::compare_less_real(three, 3.5));
    EXPECT_TRUE(GMLVar::compare_greater_real(half, 0.25));
    EXPECT_TRUE(GMLVar::real_compare_less(0.25, half));
    EXPECT_TRUE(GMLVar::real_compare_greater(3.5, three));
    EXPECT_TRUE(GMLVar::real_compare_greater_equal(3.0, three));
    EXPECT_FALSE(GMLVar::real_compare_greater_equal(3.0, text));
}

TEST(GMLOperators, HandleFormsAnswerNewHandlesAndLeaveTheOperands)
{
    GMLVarHandle two = GMLVarHandle::from_int(2), three = GMLVarHandle::from_real(3.0);
    // The sum gets a value and a count of its own, 2 + 3.0 = 5.0 as a real, and neither operand is
    // written to or shared.
    GMLVarHandle sum = GMLVarHandle::add(two, three);
    EXPECT_EQ(sum.use_count(), 1);
    EXPECT_EQ(sum.type(), GMLVarKind::Real);
    EXPECT_EQ(sum.to_real(), 5.0);
    EXPECT_EQ(two.to_int(), 2);
    EXPECT_EQ(two.use_count(), 1);
    EXPECT_EQ(three.to_real(), 3.0);

    GMLVarHandle seven = GMLVarHandle::from_int(7);
    // The as_real forms return a plain double and create no handle.
    EXPECT_EQ(GMLVarHandle::divide_int_as_real(seven, 2), 3.5);
    EXPECT_EQ(GMLVarHandle::divide_as_real(seven, two), 3.5);
    EXPECT_EQ(GMLVarHandle::int_divide_as_real(1, two), 0.5);
    EXPECT_EQ(GMLVarHandle::real_divide_as_real(1.0, two), 0.5);
    EXPECT_EQ(GMLVarHandle::divide_real_as_real(seven, 0.5), 14.0);
    // Still 1 after the divisions, so none of them kept a share of its operand.
    EXPECT_EQ(seven.use_count(), 1);
    // This form wraps the quotient in a handle, and its kind is Real although both operands are
    // integers.
    EXPECT_EQ(GMLVarHandle::divide(seven, two).type(), GMLVarKind::Real);

    GMLVarHandle text = GMLVarHandle::from_cstring(u"ab");
    EXPECT_EQ(GMLVarHandle::add_string(text, u"c").as_string(), u"abc");
    EXPECT_EQ(GMLVarHandle::negate(seven).to_int(), -7);
    EXPECT_EQ(GMLVarHandle::subtract_int(seven, 10).to_int(), -3);
    EXPECT_EQ(GMLVarHandle::real_multiply(0.5, seven).to_real(), 3.5);
    EXPECT_TRUE(GMLVarHandle::compare_less(two, three));
    EXPECT_TRUE(GMLVarHandle::compare_equal_int(seven, 7));
    EXPECT_TRUE(GMLVarHandle::int_compare_greater_equal(7, seven));

    // A handle without a value takes part as none.
    GMLVarHandle empty = GMLVarHandle::none();
    // The missing value counts as 0 and does not force a real, so the sum is the integer 7.
    EXPECT_EQ(GMLVarHandle::add(empty, seven).to_int(), 7);
    EXPECT_TRUE(GMLVarHandle::compare_equal(empty, GMLVarHandle::from_int(0)));
    // The empty handle stands on the left, where None >= 0 holds; with the sides exchanged, 0 >=
    // none is false.
    EXPECT_TRUE(GMLVarHandle::compare_greater_equal(empty, GMLVarHandle::from_int(0)));
}
