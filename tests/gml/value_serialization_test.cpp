/*
 * Fixes the save-game byte format of values and how the reader treats damaged input. A value is
 * written as a 32-bit kind followed by a payload that depends on it, with arrays and lists nesting
 * whole values inside. The helpers build such streams by hand, so the tests compare the writer
 * with literal bytes, feed the same bytes to the reader, and save again to close the circle. A
 * result of 0 means success, and a failed load has to leave the value as none.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "gml/value.h"
#include "tests/gml/value_bytes.h"

using namespace gml;
using vtest::Bytes;
using vtest::loadValue;
using vtest::saveValue;
using vtest::words;

namespace {

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Copies each double in the machine's own byte order, unlike words, which shifts its bytes out
// lowest first. The two agree on a little-endian machine.
Bytes doubles(std::initializer_list<double> values)
{
    Bytes bytes;
    for (double value : values) {
        uint8_t raw[8];
        std::memcpy(raw, &value, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
    }
    return bytes;
}

// A grid of 2 x 3 bytes with every header word set.
Bytes gridBytes()
{
    // The kind 16 is followed by six header words. The third and fourth are width and height, so 2
    // x 3 calls for the six data bytes at the end.
    return concat({words({16, 11, 22, 2, 3, 44, 55}), {1, 2, 3, 4, 5, 6}});
}

// A path of two points: the kind, a byte saying that a path is present, eight header bytes, the
// point count, then three doubles a point. The second point is therefore 10, 20, 5.
Bytes pathBytes()
{
    return concat({words({15}), {1, 9, 8, 7, 6, 5, 4, 3, 2}, words({2}), doubles({0, 0, 10, 10, 20, 5})});
}

// n arrays, each holding the next as its only element, around an int.
Bytes nestedArrays(int n)
{
    Bytes bytes;
    // Each round opens one array, kind 4 with a count of 1. One level thus gives the words 4, 1,
    // 1, 42.
    for (int i = 0; i < n; ++i)
        vtest::appendWords(bytes, {4, 1});
    vtest::appendWords(bytes, {1, 42});
    return bytes;
}

} // namespace

TEST(GMLVarSerialization, ValuesWriteTheirKindAndBytes)
{
    struct Case
    {
        const char* name;
        GMLVar value;
        Bytes bytes;
    };
    GMLVar sprite;
    sprite.assign_sprite(GetSpriteHandle(12));
    GMLVar list;
    list.assign_list(new GMLList);
    list.as_list()->entries.push_back(GMLVarHandle::from_int(3));
    GMLVar array(7);
    // Writing element 1 of an int turns the value into an array whose element 0 keeps the 7, which
    // is why the expected bytes below hold two elements.
    array.element(1).assign_string(u"x");
    // A string is its unit count, its units and a two-byte zero, so "ab" takes 4 + 4 + 4 + 2 = 14
    // bytes, but an empty string has no terminator. Missing records have their own forms: -1 for a
    // room, a single zero byte for a path, a zero word for a surface.
    Case cases[] = {
        {"none", GMLVar(), words({0})},
        {"empty string", GMLVar(GMLVarKind::String), {3, 0, 0, 0, 0, 0, 0, 0}},
        {"ab", GMLVar(u"ab"), {3, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0}},
        {"int", GMLVar(-2), words({1, -2})},
        {"real", GMLVar(1.5), concat({words({2}), doubles({1.5})})},
        {"array", std::move(array), concat({words({4, 2, 1, 7, 3, 1}), {0x78, 0, 0, 0}})},
        {"list", std::move(list), words({14, 1, 1, 3})},
        {"sprite", std::move(sprite), words({7, 12})},
        {"room", GMLVar::construct_room(GetRoomRef(16)), words({11, 16})},
        {"room without record", GMLVar(GMLVarKind::Room), words({11, -1})},
        {"colour", GMLVar(GMLColor::fromInteger(0xFF)), concat({words({10}), doubles({1, 0, 0})})},
        {"no path", GMLVar(static_cast<GMLPath*>(nullptr)), {15, 0, 0, 0, 0}},
        {"pair", GMLVar(GMLVarKind::Pair), words({18, -1, -1})},
        {"box", GMLVar(GMLVarKind::Box), words({20})},
        {"surface without slot", GMLVar(GMLVarKind::Surface), words({17, 0})},
    };
    for (Case& c : cases)
        EXPECT_EQ(saveValue(c.value), c.bytes) << c.name;
}

TEST(GMLVarSerialization, AGlobalTableWritesOnlyItsSetEntries)
{
    GMLVar globals(GMLVarKind::Globals);
    globals.Get(5).assign_int(1);
    globals.Get(1448).assign_real(0.5);
    // There is no count: pairs of number and value follow each other until the marker 0xDEADBEEF,
    // written lowest byte first.
    Bytes expected = concat({words({9, 5, 1, 1, 1448, 2}), doubles({0.5}), {0xEF, 0xBE, 0xAD, 0xDE}});
    EXPECT_EQ(saveValue(globals), expected);

    GMLVar loaded;
    ASSERT_EQ(loadValue(loaded, expected), 0u);
    EXPECT_EQ(loaded.Get(5).to_int(), 1);
    EXPECT_EQ(loaded.Get(1448).to_real(), 0.5);
    EXPECT_EQ(loaded.Get(6).type(), GMLVarKind::None);
}

TEST(GMLVarSerialization, ValuesRoundTripDeeply)
{
    GMLVar path;
    ASSERT_EQ(loadValue(path, pathBytes()), 0u);
    ASSERT_NE(path.as_path(), nullptr);
    EXPECT_EQ(path.as_path()->header[0], 9);
    EXPECT_EQ(path.as_path()->header[7], 2);
    ASSERT_EQ(path.as_path()->points.size(), 2u);
    EXPECT_EQ(path.as_path()->points[1].x, 10.0);
    EXPECT_EQ(saveValue(path), pathBytes());

    GMLVar grid;
    ASSERT_EQ(loadValue(grid, gridBytes()), 0u);
    ASSERT_NE(grid.as_grid(), nullptr);
    EXPECT_EQ(grid.as_grid()->header[5], 55);
    EXPECT_EQ(grid.as_grid()->data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(saveValue(grid), gridBytes());

    // Copies of paths and grids are deep: each owns its own record.
    GMLVar gridCopy, pathCopy;
    gridCopy.assign_value(grid);
    pathCopy.assign_value(path);
    ASSERT_NE(gridCopy.as_grid(), grid.as_grid());
    ASSERT_NE(pathCopy.as_path(), path.as_path());
    EXPECT_EQ(saveValue(gridCopy), gridBytes());
    EXPECT_EQ(saveValue(pathCopy), pathBytes());

    // An array of three: the string "ab", a list holding a none and sound 8, and a grid. It checks
    // that each reader stops exactly where the next value starts.
    Bytes mixed = concat({words({4, 3, 3, 2}), {0x61, 0, 0x62, 0, 0, 0}, words({14, 2, 0, 13, 8}), gridBytes()});
    GMLVar array;
    ASSERT_EQ(loadValue(array, mixed), 0u);
    EXPECT_EQ(array.element(0).as_string(), u"ab");
    EXPECT_EQ(array.element(1).type(), GMLVarKind::List);
    EXPECT_EQ(array.element(2).as_grid()->header[2], 2);
    EXPECT_EQ(saveValue(array), mixed);

    GMLVar text(u"with\u00e9");
    GMLVar back;
    ASSERT_EQ(loadValue(back, saveValue(text)), 0u);
    EXPECT_EQ(back.as_string(), u"with\u00e9");
}

TEST(GMLVarSerialization, ResourceValuesLoadAsTheTablesHandles)
{
    ResourceHandle* table = GetSpriteHandle(12);
    GMLVar shared;
    ASSERT_EQ(loadValue(shared, words({7, 12})), 0u);
    EXPECT_EQ(shared.as_sprite(), table);
    // One reference is the table's and one the loaded value's. The count holds as long as no other
    // value refers to sprite 12.
    EXPECT_EQ(table->refCount, 2);

    GMLVar own;
    // Index 900 is beyond the sprite table, so the value gets a handle of its own with a single
    // reference.
    ASSERT_EQ(loadValue(own, words({7, 900})), 0u);
    ASSERT_NE(own.as_sprite(), nullptr);
    EXPECT_EQ(own.as_sprite()->index, 900);
    EXPECT_EQ(own.as_sprite()->refCount, 1);

    GMLVar background;
    // 304 is one past the last background in the table and gets its own handle; 303, loaded next
    // into the same value, replaces it with the table's.
    ASSERT_EQ(loadValue(background, words({8, 304})), 0u);
    EXPECT_EQ(background.as_background()->refCount, 1);
    ASSERT_EQ(loadValue(background, words({8, 303})), 0u);
    EXPECT_EQ(background.as_background(), GetBackgroundHandle(303));

    GMLVar room;
    ASSERT_EQ(loadValue(room, words({11, 16})), 0u);
    EXPECT_EQ(room.as_room(), GetRoomRef(16));

    // Loaded sound values of one index share one record that outlives them.
    GMLVar soundA, soundB;
    ASSERT_EQ(loadValue(soundA, words({13, 40})), 0u);
    ASSERT_EQ(loadValue(soundB, words({13, 40})), 0u);
    EXPECT_EQ(soundA.as_sound(), soundB.as_sound());
    EXPECT_EQ(soundA.to_int(), 40);

    GMLVar font;
    ASSERT_EQ(loadValue(font, words({19, 3})), 0u);
    EXPECT_EQ(font.as_font()->index, 3);
}

TEST(GMLVarSerialization, SurfacesAreSavedBySizeAndLoadedIntoANewSlot)
{
    struct Slots : ISurfaceSlots
    {
        int32_t acquired[2] = {};
        void ReleaseSurface(int32_t) override {}
        void GetSurfaceSize(int32_t slot, int32_t& w, int32_t& h) override
        {
            // The width depends on the slot, so the 66 expected below proves that slot 2 was the
            // one asked about.
            w = 64 + slot;
            h = 32;
        }
        int32_t AcquireSurface(int32_t w, int32_t h) override
        {
            acquired[0] = w;
            acquired[1] = h;
            return 9;
        }
    } slots;
    // The services keep a pointer to this local object, so it has to be cleared again before the
    // test returns.
    shellServices().surfaces = &slots;
    GMLVar surface;
    surface.assign_surface(new IndexRecord{2});
    // The slot number is not saved, just the size: a word saying that a surface is present, then
    // 66 and 32. Loading asks for a new slot and stores the 9 it is given.
    EXPECT_EQ(saveValue(surface), words({17, 1, 66, 32}));
    GMLVar loaded;
    EXPECT_EQ(loadValue(loaded, words({17, 1, 66, 32})), 0u);
    EXPECT_EQ(loaded.as_surface()->index, 9);
    EXPECT_EQ(slots.acquired[0], 66);
    shellServices().surfaces = nullptr;
    // With no surface service the load still succeeds, and the record gets index -1 in place of a
    // slot.
    GMLVar noService;
    EXPECT_EQ(loadValue(noService, words({17, 1, 66, 32})), 0u);
    EXPECT_EQ(noService.as_surface()->index, -1);
    surface.as_surface()->index = -1;
}

TEST(GMLVarSerialization, EveryTruncationFailsAndLeavesTheValueReset)
{
    GMLVar globals(GMLVarKind::Globals);
    globals.Get(5).assign_int(1);
    globals.Get(1448).assign_string(u"abc");
    const Bytes streams[] = {
        saveValue(globals), pathBytes(), gridBytes(), {3, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0},
        concat({words({10}), doubles({1, 0, 0})}), words({18, 1, 2}), nestedArrays(3), words({17, 1, 6, 7}),
        words({7, 900}), concat({words({2}), doubles({2.5})})};
    for (const Bytes& full : streams) {
        // Runs from the empty stream to one byte short of the full one, so each possible cut is
        // tried, including those inside a count or a nested value.
        for (size_t cut = 0; cut < full.size(); ++cut) {
            // Starts out as an int, so finding none afterwards shows that the failed load removed
            // the old content.
            GMLVar value(5);
            EXPECT_NE(loadValue(value, Bytes(full.begin(), full.begin() + cut)), 0u) << cut;
            EXPECT_EQ(value.type(), GMLVarKind::None) << cut;
        }
        GMLVar value;
        int32_t consumed = 0;
        EXPECT_EQ(loadValue(value, full, &consumed), 0u);
        // The full length must be consumed, or a value that follows in the same stream would be
        // read from the wrong place.
        EXPECT_EQ(consumed, int32_t(full.size()));
    }
}

TEST(GMLVarSerialization, DamagedStreamsAreRefused)
{
    using namespace Vudad::Result;
    struct Case
    {
        const char* name;
        Bytes bytes;
        Vudad::PResult result;
    };
    // Two failures are told apart. An array claiming 3 elements with 8 bytes left is corrupt,
    // since each element needs at least 4 bytes for its kind, whereas a global table that ends
    // before its marker is insufficient. The 65536 x 65536 grid needs 2^32 bytes, a product that
    // wraps to 0 in 32 bits and would then look as if it fitted.
    const Case cases[] = {
        {"kind 23", words({23}), CorruptData},
        {"kind -1", words({-1}), CorruptData},
        {"negative array count", words({4, -1}), CorruptData},
        {"array count beyond the bytes", words({4, 3, 0, 0}), CorruptData},
        {"list count beyond the bytes", words({14, 1000000}), CorruptData},
        {"global number 1449", words({9, 1449, 0}), CorruptData},
        {"global number -2", words({9, -2, 0}), CorruptData},
        {"globals without end", words({9, 0, 0}), InsufficientData},
        {"negative grid width", words({16, 0, 0, -1, 1, 0, 0}), CorruptData},
        {"grid beyond the bytes", words({16, 0, 0, 65536, 65536, 0, 0}), CorruptData},
        {"negative point count", concat({words({15}), {1, 0, 0, 0, 0, 0, 0, 0, 0}, words({-1})}), CorruptData},
        {"string count beyond the bytes", words({3, 0x7FFFFFFF}), InsufficientData},
        {"nesting 65 deep", nestedArrays(65), CorruptData},
        // Without asset tables no object has a record.
        {"an instance of an object without record", words({5, 120001, 0, int32_t(0xDEADBEEF)}), CorruptData},
        {"an instance record cut short", words({5, 120001}), InsufficientData},
        {"an object without record", words({6, 3}), CorruptData},
    };
    for (const Case& c : cases) {
        GMLVar value(u"kept?");
        EXPECT_EQ(loadValue(value, c.bytes), c.result) << c.name;
        EXPECT_EQ(value.type(), GMLVarKind::None) << c.name;
    }
    // The other side of the nesting limit: 64 levels load where 65 are refused. Reading the int
    // goes down through the first element of each array to the 42.
    GMLVar deep;
    EXPECT_EQ(loadValue(deep, nestedArrays(64)), 0u);
    EXPECT_EQ(deep.to_int(), 42);
}

TEST(GMLVarSerialization, AStringIsTakenUpToItsFirstZero)
{
    GMLVar value;
    // The count says two units, but the second is zero, so the text ends after "a".
    ASSERT_EQ(loadValue(value, {3, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 0, 0, 0x62, 0}), 0u);
    EXPECT_EQ(value.as_string(), u"a");
    ASSERT_EQ(loadValue(value, {3, 0, 0, 0, 1, 0, 0, 0, 0x61, 0, 0x62, 0}), 0u);
    EXPECT_EQ(value.as_string(), u"a"); // no zero where the terminator belongs
    // A negative count is not an error for a string, unlike for an array or a grid; it gives an
    // empty text.
    ASSERT_EQ(loadValue(value, words({3, -5})), 0u);
    EXPECT_EQ(value.as_string(), u"");
}

TEST(GMLVarSerialization, HandlesWithoutAValueWriteAndReadNothing)
{
    GMLVarHandle empty = GMLVarHandle::none();
    EXPECT_TRUE(saveValue(*GMLVarHandle::from_int(1).value()).size() == 8);
    ByteStream stream;
    stream.Allocate(0);
    ByteStreamWriter writer(stream);
    empty.serialize(writer);
    EXPECT_EQ(writer.GetPosition(), 0);
    stream.Close();
    Bytes bytes = words({1, 5});
    ByteStream input;
    input.data = bytes.data();
    input.size = int32_t(bytes.size());
    ByteStreamReader reader(input);
    // The empty handle reports success without reading anything. The position stays at 0, so the
    // next handle reads the same int from the start.
    EXPECT_EQ(empty.deserialize(reader), 0u);
    EXPECT_EQ(input.position, 0);
    // This handle does hold a value, one of kind none, so there is something to load into.
    GMLVarHandle held = GMLVarHandle::from_type(GMLVarKind::None);
    EXPECT_EQ(held.deserialize(reader), 0u);
    EXPECT_EQ(held.to_int(), 5);
}
