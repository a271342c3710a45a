#include "tools/data_kit/asset_tables.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/tools/data_kit/bytes_at.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

// Where the records of a common table start: after the map and the record count.
size_t recordsStart(const Bytes& table)
{
    return 8 + 4 * size_t(u32At(table, 0));
}

TEST(AssetTables, TheMapGivesEachIndexItsListPositionAndMinusOneForGaps)
{
    Bytes table;
    ASSERT_EQ(writeFonts({{3, "fnt_b"}, {0, "fnt_a"}}, table), Result::Ok);
    ASSERT_EQ(u32At(table, 0), 4u);
    EXPECT_EQ(i32At(table, 4), 1);
    EXPECT_EQ(i32At(table, 8), -1);
    EXPECT_EQ(i32At(table, 12), -1);
    EXPECT_EQ(i32At(table, 16), 0);
    EXPECT_EQ(u32At(table, 20), 2u);
    ASSERT_EQ(table.size(), 24u + 2 * 44);
    EXPECT_EQ(i32At(table, 24), 3);
    EXPECT_EQ(textAt(table, 28, 6), std::string("fnt_b\0", 6));
    EXPECT_EQ(i32At(table, 68), 0);
}

TEST(AssetTables, SoundAndBackgroundFieldsSitAtTheirOffsets)
{
    Bytes sounds, backgrounds;
    ASSERT_EQ(writeSounds({{.m_index = 2, .m_name = "snd_door", .m_volume = 77}}, sounds), Result::Ok);
    size_t s = recordsStart(sounds);
    ASSERT_EQ(sounds.size(), s + 60);
    EXPECT_EQ(i32At(sounds, s), 2);
    EXPECT_EQ(i32At(sounds, s + 4), 0);
    EXPECT_EQ(textAt(sounds, s + 8, 9), std::string("snd_door\0", 9));
    EXPECT_EQ(i32At(sounds, s + 48), 77);
    EXPECT_EQ(textAt(sounds, s + 52, 8), std::string(8, '\0'));

    ASSERT_EQ(writeBackgrounds({{.m_index = 5, .m_name = "bg_sky", .m_width = 640, .m_height = 480}}, backgrounds),
              Result::Ok);
    size_t b = recordsStart(backgrounds);
    ASSERT_EQ(backgrounds.size(), b + 84);
    EXPECT_EQ(i32At(backgrounds, 4 + 4 * 5), 0);
    EXPECT_EQ(i32At(backgrounds, b), 0); // reserved: the index lives in the map only
    EXPECT_EQ(textAt(backgrounds, b + 4, 7), std::string("bg_sky\0", 7));
    EXPECT_EQ(i32At(backgrounds, b + 76), 640);
    EXPECT_EQ(i32At(backgrounds, b + 80), 480);
}

TEST(AssetTables, ASpriteHasItsNameAt56AndItsFlagsAt112)
{
    Sprite sprite{7, 32, 48, 16, 40, 2, 29, 3, 47, 4, "spr_guard", 3};
    Bytes table;
    ASSERT_EQ(writeSprites({sprite}, table), Result::Ok);
    size_t s = recordsStart(table);
    ASSERT_EQ(table.size(), s + 116);
    const int32_t words[] = {7, 32, 48, 16, 40, 2, 29, 3, 47, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i32At(table, s + 4 * size_t(i)), words[i]) << "word " << i;
    EXPECT_EQ(textAt(table, s + 40, 16), std::string(16, '\0'));
    EXPECT_EQ(textAt(table, s + 56, 56), "spr_guard" + std::string(47, '\0'));
    EXPECT_EQ(u32At(table, s + 112), 3u);
}

TEST(AssetTables, AnObjectRecordIsItsTenWordsInOrder)
{
    Bytes table;
    ASSERT_EQ(writeObjects({{5, -1, 10, 3, -1, 1, 1, 0, 1, 0}}, table), Result::Ok);
    size_t s = recordsStart(table);
    ASSERT_EQ(table.size(), s + 40);
    const int32_t words[] = {5, -1, 10, 3, -1, 1, 1, 0, 1, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i32At(table, s + 4 * size_t(i)), words[i]) << "word " << i;
}

TEST(AssetTables, ANameFillingItsFieldIsRefusedUnlessForged)
{
    std::vector<Sound> sounds = {{.m_index = 4, .m_name = std::string(40, 'n')}};
    Bytes table = bytesOf("untouched");
    {
        vtest::LogCapture log;
        EXPECT_EQ(writeSounds(sounds, table), Result::InvalidArgument);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second, "Refused sound 4: name \"" + std::string(40, 'n') +
                                           "\" is 40 bytes, the field holds 39 and a terminator\n");
    }
    EXPECT_EQ(table, bytesOf("untouched"));
    ASSERT_EQ(writeSounds(sounds, table, {.m_forge = true}), Result::Ok);
    EXPECT_EQ(textAt(table, recordsStart(table) + 8, 40), std::string(40, 'n'));
    sounds[0].m_name.resize(39);
    EXPECT_EQ(writeSounds(sounds, table), Result::Ok);
    sounds[0].m_name.resize(41);
    vtest::LogCapture log;
    EXPECT_EQ(writeSounds(sounds, table, {.m_forge = true}), Result::InvalidArgument);
}

TEST(AssetTables, NamesAreLimitedByTheirOwnFields)
{
    struct Case
    {
        const char* table;
        std::function<PResult(size_t)> write; // a record whose name has that many bytes
        size_t field;
    };
    const Case cases[] = {
        {"fonts", [](size_t n) { Bytes t; return writeFonts({{0, std::string(n, 'f')}}, t); }, 40},
        {"backgrounds", [](size_t n) { Bytes t; return writeBackgrounds({{.m_name = std::string(n, 'b')}}, t); }, 72},
        {"sprites", [](size_t n) { Bytes t; return writeSprites({{.m_name = std::string(n, 's')}}, t); }, 56},
    };
    vtest::LogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(c.write(c.field - 1), Result::Ok) << c.table;
        EXPECT_EQ(c.write(c.field), Result::InvalidArgument) << c.table;
    }
}

TEST(AssetTables, IndicesBeyondTheCapacitiesAreRefusedUnlessForged)
{
    struct Case
    {
        const char* table;
        std::function<PResult(int32_t, Bytes&, const WriteOptions&)> write; // one record of that index
        uint32_t capacity;
    };
    const Case cases[] = {
        {"sounds", [](int32_t i, Bytes& t, const WriteOptions& o) { return writeSounds({{.m_index = i}}, t, o); }, 128},
        {"fonts", [](int32_t i, Bytes& t, const WriteOptions& o) { return writeFonts({{.m_index = i}}, t, o); }, 16},
        {"backgrounds",
         [](int32_t i, Bytes& t, const WriteOptions& o) { return writeBackgrounds({{.m_index = i}}, t, o); }, 304},
        {"sprites", [](int32_t i, Bytes& t, const WriteOptions& o) { return writeSprites({{.m_index = i}}, t, o); }, 844},
        {"objects", [](int32_t i, Bytes& t, const WriteOptions& o) { return writeObjects({{.m_index = i}}, t, o); }, 700},
        {"rooms",
         [](int32_t i, Bytes& t, const WriteOptions& o) { return writeRooms({{{.m_index = i}}, {i}}, t, o); }, 164},
    };
    vtest::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Bytes table;
        ASSERT_EQ(c.write(int32_t(c.capacity) - 1, table, {}), Result::Ok);
        EXPECT_EQ(u32At(table, 0), c.capacity);
        EXPECT_EQ(c.write(int32_t(c.capacity), table, {}), Result::OutOfRange);
        EXPECT_EQ(c.write(-1, table, {}), Result::OutOfRange);
        EXPECT_EQ(c.write(-1, table, {.m_forge = true}), Result::OutOfRange);
        ASSERT_EQ(c.write(int32_t(c.capacity), table, {.m_forge = true}), Result::Ok);
        EXPECT_EQ(u32At(table, 0), c.capacity + 1);
    }
}

TEST(AssetTables, ATakenIndexIsRefusedUnlessForgedAndThenTheMapNamesTheFirst)
{
    std::vector<Object> objects = {{.m_index = 1}, {.m_index = 1, .m_depth = 9}};
    Bytes table;
    {
        vtest::LogCapture log;
        EXPECT_EQ(writeObjects(objects, table), Result::AlreadyExists);
        EXPECT_TRUE(log.contains(Vudad::MessageError,
                                 "Refused object 1: the index is taken by the record at position 0\n"));
    }
    ASSERT_EQ(writeObjects(objects, table, {.m_forge = true}), Result::Ok);
    EXPECT_EQ(u32At(table, 0), 2u);
    EXPECT_EQ(i32At(table, 8), 0);
    EXPECT_EQ(u32At(table, 12), 2u);
}

Room roomWithBackgrounds(int32_t index, size_t backgrounds)
{
    Room room{.m_index = index, .m_width = 640, .m_height = 480};
    for (size_t i = 0; i < backgrounds; ++i)
        room.m_backgrounds.push_back({.m_visible = 1, .m_background = int32_t(i), .m_x = int32_t(10 * i)});
    return room;
}

TEST(Rooms, ARoomWithEightBackgroundsAndNothingElseIs808Bytes)
{
    Bytes table;
    ASSERT_EQ(writeRooms({{roomWithBackgrounds(0, 8)}, {0}}, table), Result::Ok);
    // map count, one map entry, order count, one order entry, room count
    size_t room = 20;
    ASSERT_EQ(table.size(), room + 808);
    EXPECT_EQ(u32At(table, 8), 1u);
    EXPECT_EQ(u32At(table, 16), 1u);
    EXPECT_EQ(i32At(table, room + 4), 640);
    EXPECT_EQ(u32At(table, room + 476), 0u);
    EXPECT_EQ(u32At(table, room + 480), 0u);
    EXPECT_EQ(u32At(table, room + 484), 8u);
    EXPECT_EQ(i32At(table, room + 488), 1);
    EXPECT_EQ(i32At(table, room + 488 + 8), 0);
    EXPECT_EQ(i32At(table, room + 488 + 40 + 8), 1);
    EXPECT_EQ(i32At(table, room + 488 + 40 + 12), 10);
}

TEST(Rooms, EveryPartOfARoomIsWrittenInOrder)
{
    Room room{.m_index = 2, .m_width = 800, .m_height = 600, .m_persistent = 1, .m_viewsEnabled = 1,
              .m_speed = 60, .m_colour = 0x102030};
    room.m_views[0] = {1, 10, 20, 400, 300, 0, 0, 800, 600, 32, 24, -1, -1, 12};
    room.m_views[7].m_object = 99;
    room.m_tiles = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, -16}};
    room.m_instances = {{100001, 12, 64, 96}};
    room.m_backgrounds = {{1, 0, 4, 0, 0, 1, 1, 2, 0, 0}};
    Room other{.m_index = 0};
    Bytes table;
    ASSERT_EQ(writeRooms({{room, other}, {0, 2, 0}}, table), Result::Ok);

    ASSERT_EQ(u32At(table, 0), 3u);
    EXPECT_EQ(i32At(table, 4), 1);
    EXPECT_EQ(i32At(table, 8), -1);
    EXPECT_EQ(i32At(table, 12), 0);
    ASSERT_EQ(u32At(table, 16), 3u);
    EXPECT_EQ(i32At(table, 20), 0);
    EXPECT_EQ(i32At(table, 24), 2);
    EXPECT_EQ(i32At(table, 28), 0);
    EXPECT_EQ(u32At(table, 32), 2u);
    size_t r = 36;
    const int32_t head[] = {2, 800, 600, 1, 1, 60, 0x102030};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(i32At(table, r + 4 * size_t(i)), head[i]);
    const int32_t view0[] = {1, 10, 20, 400, 300, 0, 0, 800, 600, 32, 24, -1, -1, 12};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(i32At(table, r + 28 + 4 * size_t(i)), view0[i]);
    EXPECT_EQ(i32At(table, r + 28 + 56 + 52), -1); // a default view follows no object
    EXPECT_EQ(i32At(table, r + 28 + 7 * 56 + 52), 99);
    ASSERT_EQ(u32At(table, r + 476), 2u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i32At(table, r + 480 + 4 * size_t(i)), i == 15 ? -16 : i + 1);
    size_t instances = r + 480 + 64;
    ASSERT_EQ(u32At(table, instances), 1u);
    const int32_t instance[] = {100001, 12, 64, 96, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i32At(table, instances + 4 + 4 * size_t(i)), instance[i]);
    size_t backgrounds = instances + 4 + 20;
    ASSERT_EQ(u32At(table, backgrounds), 1u);
    const int32_t background[] = {1, 0, 4, 0, 0, 1, 1, 2, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i32At(table, backgrounds + 4 + 4 * size_t(i)), background[i]);
    size_t second = backgrounds + 4 + 40;
    EXPECT_EQ(i32At(table, second), 0);
    EXPECT_EQ(table.size(), second + 488);
}

TEST(Rooms, BadRoomTablesAreRefusedUnlessForged)
{
    struct Case
    {
        const char* name;
        RoomTable rooms;
        PResult result;
        const char* message;
    };
    const Case cases[] = {
        {"nine backgrounds", {{roomWithBackgrounds(3, 9)}, {3}}, Result::OutOfRange,
         "Refused room 3: 9 backgrounds, at most 8\n"},
        {"order naming no room", {{roomWithBackgrounds(3, 0)}, {3, 4}}, Result::NotFound,
         "Refused room order entry 1: no room has the index 4\n"},
        {"order too long", {{roomWithBackgrounds(3, 0)}, std::vector<int32_t>(165, 3)}, Result::OutOfRange,
         "Refused room order: 165 entries, at most 164 fit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes table;
        {
            vtest::LogCapture log;
            EXPECT_EQ(writeRooms(c.rooms, table), c.result);
            EXPECT_TRUE(log.contains(Vudad::MessageError, c.message));
        }
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(writeRooms(c.rooms, table, {.m_forge = true}), Result::Ok);
    }
}

} // namespace
} // namespace DataKitTest
