/*
 * Checks how GMLVar values convert, grow into arrays, take assignments, copy and release what they
 * hold. Small helpers build values around heap records, and each test then drives a value through
 * its calls and looks at both the answer and the kind left behind, because several calls that look
 * like reads change the value in place. Pools, resource handles, the log and the shell services
 * are shared by the whole process, so tests that touch them measure against a starting count or
 * put things back before they end.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "gml/value.h"
#include "tests/support/log_capture.h"

using namespace gml;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a path whose points are x, y and the length of the segment that starts there. The 7 in
// the header is a marker that lets the copy test see that the header travels with the points.
// Callers hand the raw pointer to a GMLVar and never delete it themselves.
GMLPath* twoPointPath()
{
    GMLPath* path = new GMLPath;
    path->header[0] = 7;
    path->points = {{0, 0, 10}, {10, 20, 5}};
    return path;
}

// The list gets one entry so that the copy test works on a list with content. The raw pointer is
// handed over and not deleted here.
GMLVar listValue()
{
    GMLVar value;
    GMLList* list = new GMLList;
    list->entries.push_back(GMLVarHandle::from_int(1));
    value.assign_list(list);
    return value;
}

// The member pointer lets one helper wrap a new record as a font, file or surface, depending on
// the assign method passed in. The result has to leave by move or elision: the copy constructor
// keeps just numbers, strings, sprites and backgrounds, so a plain copy would lose the record.
GMLVar recordValue(GMLVar& (GMLVar::*assign)(IndexRecord*), int32_t index)
{
    GMLVar value;
    (value.*assign)(new IndexRecord{index});
    return value;
}

// Initialize runs before each reading so that the pool exists even when this is the first test to
// use it. Repeating it has to leave the blocks in use alone, or a before and after comparison
// would mean nothing.
uint32_t valuesInUse()
{
    GMLPools::Initialize();
    return GMLPools::pool(GMLPools::Values)->inUse();
}

} // namespace

TEST(GMLVar, ConversionsToNumbersTruncateAndGiveTheLowestIntegerOutOfRange)
{
    struct Case
    {
        double real;
        int32_t asInt;
        uint32_t asUint;
    };
    // Out-of-range and NaN conversions give 0x80000000; to_uint goes
    // through a 64-bit integer (0x8000000000000000 out of range) and keeps the low word.
    const Case cases[] = {
        {-2.7, -2, 0xFFFFFFFEu},        {2.7, 2, 2u},
        {4294967295.0, INT_MIN, 4294967295u}, {kNaN, INT_MIN, 0u},
        {3e9, INT_MIN, 3000000000u},    {-1.0, -1, 0xFFFFFFFFu},
        {1e19, INT_MIN, 0u},            {-2147483648.9, INT_MIN, 0x80000000u},
    };
    // 3e9 does not fit an int, so to_int gives INT_MIN, but it fits 64 bits and to_uint keeps
    // 3000000000. 1e19 fits neither, and the low word of 0x8000000000000000 is 0. -2147483648.9 is
    // in range once truncated, so its INT_MIN is a real result.
    for (const Case& c : cases) {
        GMLVar value(c.real);
        EXPECT_EQ(value.to_int(), c.asInt) << c.real;
        EXPECT_EQ(value.to_uint(), c.asUint) << c.real;
        // Converting must not change the value: it is still a Real after both calls.
        EXPECT_EQ(value.type(), GMLVarKind::Real);
    }
}

TEST(GMLVar, EachKindConvertsAsItsOwnRuleSays)
{
    // A path converts to a presence flag, 1 with a record and -1 with a null one, not to anything
    // read from its points.
    GMLVar path(twoPointPath());
    GMLVar noPath(static_cast<GMLPath*>(nullptr));
    EXPECT_EQ(path.to_int(), 1);
    EXPECT_EQ(noPath.to_int(), -1);

    // Text is not parsed as a number, so "12" converts to 0 and yet counts as true.
    GMLVar text(u"12");
    EXPECT_EQ(text.to_int(), 0);
    EXPECT_EQ(text.to_real(), 0.0);
    EXPECT_TRUE(text.is_true());
    EXPECT_FALSE(GMLVar(GMLVarKind::String).is_true());
    // Truth is not decided through to_int: 0.5 would truncate to 0 but is true.
    EXPECT_TRUE(GMLVar(0.5).is_true());
    EXPECT_FALSE(GMLVar(0).is_true());
    EXPECT_FALSE(GMLVar().is_true());

    // The packed colour 0x40A0FF is 64 * 65536 + 160 * 256 + 255 = 4235519. to_uint and to_real
    // give that number, while to_int gives 0 for a colour.
    GMLVar colour(GMLColor::fromInteger(0x40A0FF));
    EXPECT_EQ(colour.to_uint(), 4235519u);
    EXPECT_EQ(colour.to_real(), 4235519.0);
    EXPECT_EQ(colour.to_int(), 0);

    // Sprites split the other way from colours: to_int and to_real give the index, to_uint gives
    // 0.
    GMLVar sprite;
    sprite.assign_sprite(GetSpriteHandle(40));
    EXPECT_EQ(sprite.to_int(), 40);
    EXPECT_EQ(sprite.to_real(), 40.0);
    EXPECT_EQ(sprite.to_uint(), 0u);

    GMLVar room = GMLVar::construct_room(GetRoomRef(9));
    EXPECT_EQ(room.to_int(), 9);
    // A Room value that refers to no room converts to -1, which keeps it apart from room number 0.
    EXPECT_EQ(GMLVar(GMLVarKind::Room).to_int(), -1);
}

TEST(GMLVar, EmptyArraysConvertToZeroWithoutGrowingExceptToReal)
{
    GMLVar array(GMLVarKind::Array);
    EXPECT_EQ(array.to_int(), 0);
    EXPECT_EQ(array.to_uint(), 0u);
    EXPECT_EQ(array.as_list(), nullptr);
    EXPECT_EQ(array.element(0).use_count(), 2); // nothing was grown before: element 0 is new now
    GMLVar fresh(GMLVarKind::Array);
    EXPECT_EQ(fresh.to_real(), 0.0);
    EXPECT_EQ(fresh.element(1).type(), GMLVarKind::None);
    // to_real appended element 0 on its own, element(1) then one more.
    GMLVar probe(GMLVarKind::Array);
    probe.to_real();
    // Once element 0 exists the array converts through it, so -3 comes back from to_int and wraps
    // to 2^32 - 3 = 0xFFFFFFFD in to_uint.
    probe.element(0).assign_int(-3);
    EXPECT_EQ(probe.to_int(), -3);
    EXPECT_EQ(probe.to_uint(), 0xFFFFFFFDu);
}

TEST(GMLVar, ElementAccessGrowsArraysAndKeepsANumberInElementZero)
{
    // Asking a None value for element 5 turns it into an array and creates elements 0 to 5, each
    // None, not just the one asked for.
    GMLVar fresh;
    EXPECT_EQ(fresh.element(5).type(), GMLVarKind::None);
    ASSERT_EQ(fresh.type(), GMLVarKind::Array);
    for (uint32_t i = 0; i <= 5; ++i)
        EXPECT_EQ(fresh.element(i).type(), GMLVarKind::None) << i;
    EXPECT_EQ(fresh.element(5).use_count(), 2); // the array's share and this one

    // When a number becomes an array it moves to element 0 with its kind. Array conversions read
    // element 0, so the value still answers 7 to code that treats it as a plain number.
    GMLVar seven(7);
    seven.element(2);
    ASSERT_EQ(seven.type(), GMLVarKind::Array);
    EXPECT_EQ(seven.element(0).type(), GMLVarKind::Int);
    EXPECT_EQ(seven.element(0).to_int(), 7);
    EXPECT_EQ(seven.element(1).type(), GMLVarKind::None);
    EXPECT_EQ(seven.element(2).type(), GMLVarKind::None);
    EXPECT_EQ(seven.to_int(), 7);

    GMLVar half(2.5);
    EXPECT_EQ(half.element(0).to_real(), 2.5);

    // The answer shares the element: writes through it land in the array.
    seven.element(1).assign_int(11);
    EXPECT_EQ(seven.element(1).to_int(), 11);
    // element2d(1, 0) asks element 1 for its own element 0. Element 1 was the Int 11, so this read
    // turns it into a nested array with 11 at index 0, which is why its kind is Array on the next
    // line.
    EXPECT_EQ(seven.element2d(1, 0).to_int(), 11);
    EXPECT_EQ(seven.element(1).type(), GMLVarKind::Array);
}

TEST(GMLVar, TheLengthOfAnArrayIsItsElementCountAndReadingItGrowsNothing)
{
    GMLVar empty(GMLVarKind::Array);
    EXPECT_EQ(empty.array_length(), 0u);
    GMLVar grown;
    grown.element(4);
    EXPECT_EQ(grown.array_length(), 5u);
    EXPECT_EQ(grown.array_length(), 5u);
    // The handle shares element 2 with the outer array. Growing it to index 6 makes that element
    // an array of 7, and the outer count stays at 5.
    GMLVarHandle shared = grown.element(2);
    shared.element(6); // a nested array counts in its own element only
    EXPECT_EQ(grown.array_length(), 5u);
    EXPECT_EQ(shared.array_length(), 7u);
    EXPECT_EQ(GMLVar(7).array_length(), 0u);
    EXPECT_EQ(GMLVar(u"seven").array_length(), 0u);
    EXPECT_EQ(GMLVarHandle::none().array_length(), 0u);
}

TEST(GMLVar, NegativeIndicesAndKindsWithoutElementsAnswerAFreshEmptyValue)
{
    GMLVar number(4);
    // uint32_t(-1) has its top bit set and is treated as a negative index. The answer has a use
    // count of 1, so no array holds it and writes to it reach nothing else. The Int is not turned
    // into an array either.
    GMLVarHandle negative = number.element(uint32_t(-1));
    EXPECT_EQ(negative.type(), GMLVarKind::None);
    EXPECT_EQ(negative.use_count(), 1);
    EXPECT_EQ(number.type(), GMLVarKind::Int);
    EXPECT_EQ(number.to_int(), 4);
    // 0x80000000 is the smallest index with the top bit set, so this is the boundary of the
    // negative range.
    EXPECT_EQ(number.element(0x80000000u).type(), GMLVarKind::None);
    EXPECT_EQ(number.type(), GMLVarKind::Int);

    GMLVar text(u"x");
    EXPECT_EQ(text.element(0).type(), GMLVarKind::None);
    EXPECT_EQ(text.type(), GMLVarKind::String);
}

TEST(GMLVar, ArrayGrowthStopsWhenTheValuePoolRunsDry)
{
    GMLPools::Initialize();
    std::vector<void*> taken;
    // Fills the pool until three blocks are left. The array itself lives on the stack and takes no
    // block, so those three go to its elements 0, 1 and 2.
    while (GMLPools::pool(GMLPools::Values)->inUse() < 800000 - 3)
        taken.push_back(GMLPools::allocValue());
    {
        vtest::LogCapture log;
        GMLVar array;
        // Growth towards index 10 stops at the fourth allocation. The handle that comes back holds
        // no value, so a caller has to test holds_value before using it; the elements already made
        // stay in the array.
        EXPECT_FALSE(array.element(10).holds_value());
        EXPECT_EQ(array.type(), GMLVarKind::Array);
        EXPECT_TRUE(array.element(2).holds_value()); // three elements were made
        EXPECT_TRUE(log.contains(2, "GML array stops at 3 elements: no value blocks left for element 10\n"));
    }
    // The blocks go back by hand because no value owns them. Without this, later tests in the same
    // process would find the pool almost full.
    for (void* block : taken)
        GMLPools::freeValue(block);
}

TEST(GMLVar, ColoursFromIntegersAndGreysFromNumbers)
{
    // Red is the low byte and blue the high one: 0xFF is red 255, 0xA0 is green 160 and 0x40 is
    // blue 64, each divided by 255.
    GMLColor orange = GMLColor::fromInteger(0x40A0FF);
    EXPECT_EQ(orange.red, 1.0);
    EXPECT_EQ(orange.green, 160 / 255.0);
    EXPECT_EQ(orange.blue, 64 / 255.0);
    EXPECT_EQ(orange.toInteger(), 4235519);
    EXPECT_EQ(GMLColor::fromBytes(255, 0, 128), GMLColor::fromInteger(0x8000FF));
    for (int32_t c : {0, 255, 0xFFFFFF, 0x123456, 0x808080})
        EXPECT_EQ(GMLColor::fromInteger(c).toInteger(), c);
    // Components outside 0..1 keep the low byte of their truncation; NaN gives 0.
    EXPECT_EQ((GMLColor{kNaN, 2.0, -1.0}).toInteger(), 0x01FE00);

    GMLVar white(255);
    // as_color converts in place: the Int 255 becomes a grey with 255 / 255 in each component, and
    // a None becomes a default colour. A Real is refused with a null pointer, so callers must
    // check the result.
    GMLColor* grey = white.as_color();
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(white.type(), GMLVarKind::Color);
    EXPECT_EQ(*grey, (GMLColor{1.0, 1.0, 1.0}));
    GMLVar none;
    EXPECT_EQ(*none.as_color(), GMLColor{});
    EXPECT_EQ(none.type(), GMLVarKind::Color);
    EXPECT_EQ(GMLVar(1.5).as_color(), nullptr);

    GMLVar target(GMLVarKind::Color);
    target.assign_color(&orange);
    EXPECT_EQ(*target.as_color(), orange);
    GMLVar number(3);
    // assign_color fills a value that is a Color already, but an Int ignores it and keeps its
    // kind.
    number.assign_color(&orange);
    EXPECT_EQ(number.type(), GMLVarKind::Int);
}

TEST(GMLVar, StringsAreAssignedOverNumbersAndNoneOnly)
{
    GMLVar value(3);
    value.assign_string(u"ab");
    EXPECT_EQ(value.as_string(), u"ab");
    value.assign_string(u"c");
    value.add_assign_string(u"d");
    EXPECT_EQ(value.as_string(), u"cd");
    value.assign_int(4);
    EXPECT_EQ(value.type(), GMLVarKind::Int);
    value.assign_string(u"e");
    value.assign_real(1.5);
    EXPECT_EQ(value.type(), GMLVarKind::Real);

    GMLVar none;
    // Reading a None value as a string changes it into a String.
    EXPECT_EQ(none.as_string(), u"");
    EXPECT_EQ(none.type(), GMLVarKind::String);

    GMLVar colour(GMLVarKind::Color);
    // A colour ignores both string assignment and appending, unlike a number, which is replaced by
    // the text.
    colour.assign_string(u"no");
    EXPECT_EQ(colour.type(), GMLVarKind::Color);
    EXPECT_EQ(colour.as_string(), u"");
    colour.add_assign_string(u"no");
    EXPECT_EQ(colour.type(), GMLVarKind::Color);

    GMLVar self(u"ab");
    // Source and destination are the same string here, so the append must still read the old text
    // correctly while the buffer grows.
    self.add_assign(self);
    EXPECT_EQ(self.as_string(), u"abab");
}

TEST(GMLVar, IntAndRealAssignmentsByKind)
{
    GMLVar real(2.5);
    // A Real keeps its kind and stores the int as 3.0, whereas a String that is given an int turns
    // into an Int.
    real.assign_int(3);
    EXPECT_EQ(real.type(), GMLVarKind::Real);
    EXPECT_EQ(real.to_real(), 3.0);

    GMLVar array(GMLVarKind::Array);
    // Assigning a number to an array writes element 0, created here because the array is empty,
    // and leaves the array in place.
    array.assign_int(9);
    EXPECT_EQ(array.type(), GMLVarKind::Array);
    EXPECT_EQ(array.element(0).to_int(), 9);
    array.assign_real(0.25);
    EXPECT_EQ(array.element(0).to_real(), 0.25);

    // Objects treat the two number kinds differently: an int replaces the object, a real is
    // ignored.
    GMLVar object(GMLVarKind::Object);
    object.assign_int(5);
    EXPECT_EQ(object.type(), GMLVarKind::Int);
    GMLVar objectReal(GMLVarKind::Object);
    objectReal.assign_real(5.0);
    EXPECT_EQ(objectReal.type(), GMLVarKind::Object);

    GMLVar room = GMLVar::construct_room(GetRoomRef(3));
    // A room value takes a real as a room number, truncated from 16.9 to 16, but ignores an int.
    // 900.0 names no room, so the value stays a Room and holds null.
    room.assign_real(16.9);
    EXPECT_EQ(room.as_room(), GetRoomRef(16));
    room.assign_int(4);
    EXPECT_EQ(room.as_room(), GetRoomRef(16));
    room.assign_real(900.0);
    EXPECT_EQ(room.type(), GMLVarKind::Room);
    EXPECT_EQ(room.as_room(), nullptr);

    GMLVar number(7);
    // An Int takes the room's number and stays an Int, while a String gives way and becomes a
    // Room.
    number.assign_room(GetRoomRef(16));
    EXPECT_EQ(number.type(), GMLVarKind::Int);
    EXPECT_EQ(number.to_int(), 16);
    GMLVar text(u"x");
    text.assign_room(GetRoomRef(16));
    EXPECT_EQ(text.type(), GMLVarKind::Room);
    EXPECT_EQ(GMLVar(16).as_room(), GetRoomRef(16));
    EXPECT_EQ(GMLVar(16.5).as_room(), GetRoomRef(16));
}

TEST(GMLVar, CompoundAssignmentsByKindPair)
{
    struct Case
    {
        const char* name;
        // A factory rather than a stored value, so each row starts from a fresh operand.
        std::function<GMLVar()> start;
        std::function<void(GMLVar&)> apply;
        GMLVarKind kind;
        double result;
    };
    // The lambdas capture these by reference and the checks after the table use them again, so
    // they must outlive the table and must not be changed by a row.
    GMLVar intTwo(2), realHalf(0.5), text(u"s");
    // None counts as zero and takes the operand's kind, so none -= 3 is Int -3. An Int meeting a
    // Real becomes Real. Integer results wrap to 32 bits: 65536 * 65536 = 2^32 gives 0, and
    // INT_MIN / -1 gives INT_MIN, where plain C++ division would be undefined. Integer division
    // truncates towards zero, so -7 / 2 is -3, and dividing an Int by integer 0 leaves it alone,
    // while 1.0 / 0.0 follows IEEE and gives infinity.
    const Case cases[] = {
        {"none += 3", [] { return GMLVar(); }, [](GMLVar& v) { v.add_assign_int(3); }, GMLVarKind::Int, 3},
        {"none -= 3", [] { return GMLVar(); }, [](GMLVar& v) { v.subtract_assign_int(3); }, GMLVarKind::Int, -3},
        {"none -= 1.5", [] { return GMLVar(); }, [](GMLVar& v) { v.subtract_assign_real(1.5); }, GMLVarKind::Real, -1.5},
        {"none *= 3", [] { return GMLVar(); }, [](GMLVar& v) { v.multiply_assign_int(3); }, GMLVarKind::Int, 0},
        {"none /= 2.0", [] { return GMLVar(); }, [](GMLVar& v) { v.divide_assign_real(2.0); }, GMLVarKind::Real, 0},
        {"int += 0.5", [] { return GMLVar(1); }, [](GMLVar& v) { v.add_assign_real(0.5); }, GMLVarKind::Real, 1.5},
        {"7 /= 2", [] { return GMLVar(7); }, [](GMLVar& v) { v.divide_assign_int(2); }, GMLVarKind::Int, 3},
        {"-7 /= 2", [] { return GMLVar(-7); }, [](GMLVar& v) { v.divide_assign_int(2); }, GMLVarKind::Int, -3},
        {"7.0 /= 2", [] { return GMLVar(7.0); }, [](GMLVar& v) { v.divide_assign_int(2); }, GMLVarKind::Real, 3.5},
        {"7 /= 0", [] { return GMLVar(7); }, [](GMLVar& v) { v.divide_assign_int(0); }, GMLVarKind::Int, 7},
        {"7 /= value 0", [] { return GMLVar(7); }, [](GMLVar& v) { GMLVar zero(0); v.divide_assign(zero); }, GMLVarKind::Int, 7},
        {"7 /= 2.0", [] { return GMLVar(7); }, [](GMLVar& v) { v.divide_assign_real(2.0); }, GMLVarKind::Real, 3.5},
        {"min /= -1", [] { return GMLVar(INT_MIN); }, [](GMLVar& v) { v.divide_assign_int(-1); }, GMLVarKind::Int, INT_MIN},
        {"max += 1", [] { return GMLVar(INT_MAX); }, [](GMLVar& v) { v.add_assign_int(1); }, GMLVarKind::Int, INT_MIN},
        {"min -= 1", [] { return GMLVar(INT_MIN); }, [](GMLVar& v) { v.subtract_assign_int(1); }, GMLVarKind::Int, INT_MAX},
        {"none -= min", [] { return GMLVar(); }, [](GMLVar& v) { v.subtract_assign_int(INT_MIN); }, GMLVarKind::Int, INT_MIN},
        {"65536 *= 65536", [] { return GMLVar(65536); }, [](GMLVar& v) { v.multiply_assign_int(65536); }, GMLVarKind::Int, 0},
        {"int += value real", [] { return GMLVar(2); }, [&](GMLVar& v) { v.add_assign(realHalf); }, GMLVarKind::Real, 2.5},
        {"real *= value int", [] { return GMLVar(0.5); }, [&](GMLVar& v) { v.multiply_assign(intTwo); }, GMLVarKind::Real, 1},
        {"none += value int", [] { return GMLVar(); }, [&](GMLVar& v) { v.add_assign(intTwo); }, GMLVarKind::Int, 2},
        {"none -= value real", [] { return GMLVar(); }, [&](GMLVar& v) { v.subtract_assign(realHalf); }, GMLVarKind::Real, -0.5},
        {"int += value string", [] { return GMLVar(2); }, [&](GMLVar& v) { v.add_assign(text); }, GMLVarKind::Int, 2},
        {"real /= 0.0", [] { return GMLVar(1.0); }, [](GMLVar& v) { v.divide_assign_real(0.0); }, GMLVarKind::Real, INFINITY},
    };
    for (const Case& c : cases) {
        GMLVar value = c.start();
        c.apply(value);
        EXPECT_EQ(value.type(), c.kind) << c.name;
        // Comparing as doubles is exact for the Int rows too, since a double holds every 32-bit
        // integer.
        EXPECT_EQ(value.to_real(), c.result) << c.name;
    }

    // Kinds that no compound assignment serves stay as they are.
    GMLVar colour(GMLVarKind::Color);
    // The operators return the value itself even when they do nothing, so a chain on an
    // unsupported kind runs to its end.
    colour.add_assign_int(1).multiply_assign_real(2.0).divide_assign(intTwo);
    EXPECT_EQ(colour.type(), GMLVarKind::Color);
    GMLVar string(u"a");
    string.add_assign_int(1).subtract_assign(intTwo);
    EXPECT_EQ(string.as_string(), u"a");
}

TEST(GMLVar, CopyingAValueFollowsTheSourceKind)
{
    // An int variable that is given a sprite takes the sprite's index and stays an int.
    GMLVar sprite;
    sprite.assign_sprite(GetSpriteHandle(30));
    GMLVar number(1);
    number.assign_value(sprite);
    EXPECT_EQ(number.type(), GMLVarKind::Int);
    EXPECT_EQ(number.to_int(), 30);
    GMLVar none;
    // With no kind of its own to keep, a None destination takes over the sprite kind and handle
    // instead of the index.
    none.assign_value(sprite);
    EXPECT_EQ(none.type(), GMLVarKind::Sprite);
    EXPECT_EQ(none.as_sprite(), GetSpriteHandle(30));

    GMLVar background;
    background.assign_background(GetBackgroundHandle(3));
    GMLVar intBackground(0);
    intBackground.assign_value(background);
    EXPECT_EQ(intBackground.to_int(), 3);
    EXPECT_EQ(intBackground.type(), GMLVarKind::Int);

    // Copying lists, arrays, files, surfaces, pairs and boxes leaves the destination alone.
    std::vector<GMLVar> sources;
    sources.push_back(listValue());
    sources.push_back(GMLVar(GMLVarKind::Array));
    sources.push_back(recordValue(&GMLVar::assign_file, 2));
    // Index -1 stands for a surface without a slot, so destroying this value asks the surface
    // service for nothing.
    sources.push_back(recordValue(&GMLVar::assign_surface, -1));
    sources.push_back(GMLVar(GMLVarKind::Pair));
    for (GMLVar& source : sources) {
        // Two destinations are needed: the Int shows that an old value survives, the None that no
        // kind is taken over from the source.
        GMLVar destination(5);
        destination.assign_value(source);
        EXPECT_EQ(destination.type(), GMLVarKind::Int) << int(source.type());
        EXPECT_EQ(destination.to_int(), 5);
        GMLVar empty;
        empty.assign_value(source);
        EXPECT_EQ(empty.type(), GMLVarKind::None) << int(source.type());
    }

    // A string destination is emptied by a source that is not a string.
    GMLVar text(u"t");
    // The list cannot be copied, so after the text is dropped nothing takes its place and the
    // value ends as None.
    text.assign_value(sources[0]);
    EXPECT_EQ(text.type(), GMLVarKind::None);
    text.assign_value(sprite);
    EXPECT_EQ(text.type(), GMLVarKind::Sprite);

    GMLVar room = GMLVar::construct_room(GetRoomRef(7));
    GMLVar realRoom(1.0);
    realRoom.assign_value(room);
    EXPECT_EQ(realRoom.type(), GMLVarKind::Real);
    EXPECT_EQ(realRoom.to_real(), 7.0);
}

TEST(GMLVar, CopiedFontsAndPathsOwnTheirRecords)
{
    // Each copy must own a separate font record. The inner block destroys the copies first, and
    // the check after it shows that the source's record survived them.
    GMLVar font = recordValue(&GMLVar::assign_font, 4);
    {
        GMLVar first, second;
        first.assign_value(font);
        second.assign_value(first);
        ASSERT_NE(first.as_font(), font.as_font());
        ASSERT_NE(second.as_font(), first.as_font());
        EXPECT_EQ(second.as_font()->index, 4);
        // Self-assignment must not release the record before it has been read.
        second.assign_value(second);
        EXPECT_EQ(second.as_font()->index, 4);
    }
    EXPECT_EQ(font.as_font()->index, 4);

    GMLVar path(twoPointPath());
    GMLVar pathCopy;
    pathCopy.assign_value(path);
    ASSERT_NE(pathCopy.as_path(), path.as_path());
    EXPECT_EQ(pathCopy.as_path()->header[0], 7);
    EXPECT_EQ(pathCopy.as_path()->points.size(), 2u);
    GMLVar noPath(static_cast<GMLPath*>(nullptr));
    // Copying a null path drops the record held so far but keeps the Path kind, so as_path can be
    // null on a value whose type is Path.
    pathCopy.assign_value(noPath);
    EXPECT_EQ(pathCopy.type(), GMLVarKind::Path);
    EXPECT_EQ(pathCopy.as_path(), nullptr);
}

TEST(GMLVar, GlobalsAnswerTheirEntriesAndFreshValuesOutsideTheTable)
{
    GMLVar globals(GMLVarKind::Globals);
    // Get answers a handle that shares the table entry, hence the use count of 2, and a write
    // through it is seen by the next Get.
    globals.Get(5).assign_int(12);
    EXPECT_EQ(globals.Get(5).to_int(), 12);
    EXPECT_EQ(globals.Get(5).use_count(), 2);
    globals.Get(1448).assign_string(u"last");
    EXPECT_EQ(globals.Get(1448).as_string(), u"last");
    // 1448 is the last index in the table. Outside it the answer is a detached None with a use
    // count of 1, so anything assigned to it is lost with the handle.
    for (int32_t outside : {1449, -1, INT_MAX}) {
        GMLVarHandle fresh = globals.Get(outside);
        EXPECT_EQ(fresh.type(), GMLVarKind::None) << outside;
        EXPECT_EQ(fresh.use_count(), 1);
    }

    // A copy of a globals value is a fresh table, not a copy of the entries.
    GMLVar copy;
    copy.assign_value(globals);
    EXPECT_EQ(copy.type(), GMLVarKind::Globals);
    EXPECT_EQ(copy.Get(5).type(), GMLVarKind::None);

    vtest::LogCapture log;
    GMLVar none;
    // Get on a None logs a warning and answers None, while on a String it answers an Int 0, so the
    // kind of the answer depends on the kind asked.
    EXPECT_EQ(none.Get(3).type(), GMLVarKind::None);
    EXPECT_TRUE(log.contains(2, "WARNING: Get() on NULL object!\n"));
    GMLVar text(u"s");
    EXPECT_EQ(text.Get(3).type(), GMLVarKind::Int);
    EXPECT_EQ(text.Get(3).to_int(), 0);
}

TEST(GMLVar, SpriteAndBackgroundValuesHoldOneReferenceOnTheirHandle)
{
    vtest::LogCapture log;
    ResourceHandle* handle = GetSpriteHandle(77);
    // One reference exists before any value holds the sprite. The counts below build on it, so the
    // test stops here if something else still holds handle 77.
    ASSERT_EQ(handle->refCount, 1);
    {
        GMLVar a;
        a.assign_sprite(handle);
        // The copy constructor takes its own reference: 1 at the start, one for a and one for b
        // make 3.
        GMLVar b(a);
        EXPECT_EQ(handle->refCount, 3);
        // Assigning the handle already held must leave the count at 3; an extra reference here
        // would never be given back.
        b.assign_sprite(handle);
        EXPECT_EQ(handle->refCount, 3);
        // A null sprite is refused and logged, and b keeps its handle and reference. A null
        // background does not change the kind either.
        b.assign_sprite(nullptr);
        EXPECT_EQ(b.as_sprite(), handle);
        EXPECT_TRUE(log.contains(2, "NULL Sprite assigned!\n"));
        b.assign_background(nullptr);
        EXPECT_EQ(b.type(), GMLVarKind::Sprite);
    }
    EXPECT_EQ(handle->refCount, 1);

    // Numbers act as resource indices. An index outside the table answers null instead of reading
    // past it: 844 for sprites and 304 for backgrounds, where 303 is still found.
    EXPECT_EQ(GMLVar(5).as_sprite(), GetSpriteHandle(5));
    EXPECT_EQ(GMLVar(-1).as_sprite(), nullptr);
    EXPECT_EQ(GMLVar(844).as_sprite(), nullptr);
    EXPECT_EQ(GMLVar().as_sprite(), nullptr);
    EXPECT_EQ(GMLVar(303).as_background(), GetBackgroundHandle(303));
    EXPECT_EQ(GMLVar(304).as_background(), nullptr);
}

TEST(GMLVar, TheCopyConstructorCopiesOnlyNumbersStringsSpritesAndBackgrounds)
{
    GMLVar text(u"abc");
    GMLVar copy(text);
    EXPECT_EQ(copy.as_string(), u"abc");
    GMLVar real(1.25);
    EXPECT_EQ(GMLVar(real).to_real(), 1.25);
    GMLVar colour(GMLVarKind::Color);
    // Colours and rooms become None when copy-constructed, so passing such a value by copy loses
    // it. assign_value is a different route and does copy kinds such as fonts and paths.
    EXPECT_EQ(GMLVar(colour).type(), GMLVarKind::None);
    GMLVar room = GMLVar::construct_room(GetRoomRef(1));
    EXPECT_EQ(GMLVar(room).type(), GMLVarKind::None);
}

TEST(GMLVar, SurfaceValuesLogTheirReleaseAndGiveTheirSlotBack)
{
    struct Slots : ISurfaceSlots
    {
        std::vector<int32_t> released;
        void ReleaseSurface(int32_t slot) override { released.push_back(slot); }
        void GetSurfaceSize(int32_t, int32_t& w, int32_t& h) override { w = h = 0; }
        int32_t AcquireSurface(int32_t, int32_t) override { return -1; }
    } slots;
    // Installed before the values exist because their destructors call it, and removed only after
    // the inner block has ended. The pointer refers to a local object and must not outlive this
    // test.
    shellServices().surfaces = &slots;
    vtest::LogCapture log;
    {
        GMLVar held = recordValue(&GMLVar::assign_surface, 3);
        GMLVar none = recordValue(&GMLVar::assign_surface, -1);
        // Assigning the record already held must not free it, or the next line would read released
        // memory.
        held.assign_surface(held.as_surface()); // the same record is kept
        EXPECT_EQ(held.as_surface()->index, 3);
    }
    shellServices().surfaces = nullptr;
    // Both destructors log, but the surface with index -1 gives no slot back, so the list holds
    // exactly one 3.
    EXPECT_EQ(slots.released, std::vector<int32_t>{3});
    EXPECT_TRUE(log.contains(2, "Surface destructor 3\n"));
    EXPECT_TRUE(log.contains(2, "Surface destructor -1\n"));
}

TEST(GMLVar, PathPositionWalksTheSegments)
{
    GMLPath path;
    EXPECT_EQ(path.positionAtDistance(5).x, 0.0);
    path.points = {{0, 0, 10}, {10, 20, 5}, {10, 25, 0}};
    struct Case
    {
        double d, x, y;
    };
    // Distance 5 is halfway along the first segment of length 10, giving (5, 10). Distance 12 is 2
    // of 5 into the second, so y is 20 + 5 * 0.4 = 22. Past the end the last point is returned,
    // but a negative distance extends the first segment backwards: -1 / 10 of (10, 20) is (-1,
    // -2).
    const Case cases[] = {{0, 0, 0}, {5, 5, 10}, {12, 10, 22}, {15, 10, 25}, {100, 10, 25}, {-1, -1, -2}};
    for (const Case& c : cases) {
        GMLPath::Position p = path.positionAtDistance(c.d);
        EXPECT_DOUBLE_EQ(p.x, c.x) << c.d;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.d;
    }
    GMLPath open;
    // A single point has no segment to walk, so its own position is returned although its length
    // is 10.
    open.points = {{3, 4, 10}};
    EXPECT_EQ(open.positionAtDistance(5).x, 3.0);
}

TEST(GMLVar, ValuesReturnTheirBlocks)
{
    // Counted relative to the start because other tests may leave blocks in use.
    uint32_t before = valuesInUse();
    {
        GMLVar array;
        array.element(20);
        GMLVar globals(GMLVarKind::Globals);
        // element(20) creates 21 elements, 0 to 20, and a Globals value allocates its whole table
        // at once. The two outer values are on the stack and take no pool block.
        EXPECT_EQ(valuesInUse(), before + 21 + kGlobalCount);
    }
    EXPECT_EQ(valuesInUse(), before);
}
