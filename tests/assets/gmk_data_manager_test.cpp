/*
 * Builds game data tables with the data kit, loads them through the data manager and checks the
 * fields read back, the index limits, the ancestry of objects and the refusal of damaged input. A
 * test queues tables with the add functions; openArchive then writes the queue into one archive,
 * opens it and empties the queue, so it has to come between adding and loading. Where tables
 * should come from disk, the test switches the working directory instead. Failed loads are judged
 * by their result and logged line, and in places by what the manager still answers afterwards.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/archive_manager.h"
#include "assets/gmk_data_manager.h"
#include "assets/localisation_table.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/localisation.h"

using namespace Vudad;
namespace kit = Vellmark::DataKit;
namespace fs = std::filesystem;

namespace {

// A room whose width depends on its index, so that two rooms cannot be taken for each other: room
// 4 is 1284 wide, room 0 is 1280. Its two tiles, two instances and one background are counts that
// the byte offsets in the patched-count test rely on.
kit::Room sampleRoom(int32_t index)
{
    kit::Room room{.m_index = index, .m_width = 1280 + index, .m_height = 720, .m_persistent = 1,
                   .m_viewsEnabled = 1, .m_speed = 60, .m_colour = 0x102030};
    // Positions and visibility change with v, so a view read from the wrong place shows; view 0
    // alone names an object.
    for (int32_t v = 0; v < 8; ++v)
        room.m_views[v] = {v & 1, 10 + v, 20 + v, 640, 360, 1, 2, 1280, 720, 32, 33, 4, 5, v == 0 ? 7 : -1};
    room.m_tiles = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, -16}};
    room.m_instances = {{100001, 3, 64, 96}, {100002, 7, -5, 12}};
    room.m_backgrounds = {{1, 0, 2, 3, 4, 1, 0, 5, 6, 1}};
    return room;
}

// Writes tables with the data kit into one archive, or onto disk, and loads them.
class Tables : public ::testing::Test
{
public:
    // The helpers are public because lambdas in the case tables call them through a Tables
    // reference, which code inside a derived test class could not do if they were protected.
    void add(const char* file, const kit::Bytes& bytes) { m_entries.push_back({kit::tableEntryName(file), bytes}); }

    // Record cannot be deduced from a braced list, so callers name the vector's type. Being void,
    // the function can use ASSERT, but a failure leaves just this helper: the table is then not
    // queued and the test goes on to its load.
    template <typename Record, typename Writer>
    void add(const char* file, Writer writer, const std::vector<Record>& records, bool forge = false)
    {
        kit::Bytes bytes;
        kit::WriteOptions options;
        options.m_forge = forge;
        ASSERT_EQ(writer(records, bytes, options), Result::Ok);
        add(file, bytes);
    }

    // Rooms do not fit the template because their table is a struct with the rooms and the room
    // order, not a plain list of records.
    void addRooms(const kit::RoomTable& rooms, bool forge = false)
    {
        kit::Bytes bytes;
        kit::WriteOptions options;
        options.m_forge = forge;
        ASSERT_EQ(kit::writeRooms(rooms, bytes, options), Result::Ok);
        add(kit::kRoomsFile, bytes);
    }

    // The file name is reused, so a loop over cases replaces the archive in each pass. With
    // nothing queued the archive has no entries, which the disk test uses to force the fallback.
    void openArchive()
    {
        kit::Bytes bytes;
        ASSERT_EQ(kit::writeArchive(m_entries, bytes), Result::Ok);
        vtest::writeFileContents(m_dir.file("Vellmark.wad"), std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(m_archive.Open(m_dir.file("Vellmark.wad").c_str()), Result::Ok);
        m_entries.clear();
    }

    void addObjects(const std::vector<kit::Object>& objects, bool forge = false)
    {
        add(kit::kObjectsFile, kit::writeObjects, objects, forge);
    }

protected:
    vtest::TempDir m_dir;
    std::vector<kit::ArchiveEntry> m_entries;
    ArchiveManager m_archive;
    // Is given the archive's address, so the archive is declared first, and a later Open on it
    // changes what the next load reads.
    GMKDataManager m_data{&m_archive};
};

} // namespace

TEST_F(Tables, EveryFieldOfTheTablesAndTextsReadsBackFromOneArchive)
{
    const kit::Sprite sprite{7, 32, 48, 16, 40, 2, 29, 3, 47, 4, "spr_guard", 3};
    add(kit::kSpritesFile, kit::writeSprites, std::vector<kit::Sprite>{sprite, {.m_index = 843, .m_name = "spr_last"}});
    addObjects({{5, 7, -10, 2, 8, 1, 1, 0, 1, 1}, {2, -1, 0, -1, -1, 0, 0, 1, 0, 0}});
    add(kit::kBackgroundsFile, kit::writeBackgrounds,
        std::vector<kit::Background>{{.m_index = 303, .m_name = "bg_sky", .m_width = 640, .m_height = 480}});
    add(kit::kSoundsFile, kit::writeSounds,
        std::vector<kit::Sound>{{.m_index = 9, .m_name = "snd_door", .m_volume = 77}, {.m_index = 1, .m_name = "snd_a"}});
    add(kit::kFontsFile, kit::writeFonts, std::vector<kit::Font>{{15, "fnt_big"}, {0, "fnt_small"}});
    // Records and order both put 4 before 0, so that slots and order entries can be told from
    // indices.
    addRooms({{sampleRoom(4), sampleRoom(0)}, {4, 0}});
    kit::Bytes texts;
    ASSERT_EQ(kit::writeLocalisation({3, {{u"English", {{2, u"Start"}}}}}, texts), Result::Ok);
    add(kit::kLocalisationFile, texts);
    openArchive();

    vtest::LogCapture log;
    LocalisationTable localisation;
    ASSERT_EQ(localisation.Load(kit::kLocalisationFile, &m_archive), Result::Ok);
    EXPECT_EQ(std::u16string(localisation.GetText(2)), u"Start");
    ASSERT_EQ(m_data.LoadSounds(kit::kSoundsFile), Result::Ok);
    ASSERT_EQ(m_data.LoadFonts(kit::kFontsFile), Result::Ok);
    ASSERT_EQ(m_data.LoadRooms(kit::kRoomsFile), Result::Ok);
    ASSERT_EQ(m_data.LoadBackgrounds(kit::kBackgroundsFile), Result::Ok);
    ASSERT_EQ(m_data.LoadSprites(kit::kSpritesFile), Result::Ok);
    ASSERT_EQ(m_data.LoadObjects(kit::kObjectsFile), Result::Ok);
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file GL/vellmark_rooms.bin from archive\n"));
    // Each reader gave its entry's bytes back.
    EXPECT_EQ(m_archive.GetEntry("GL/vellmark_rooms.bin", false).data, nullptr);

    const SpriteRecord* s = m_data.GetSprite(7);
    ASSERT_NE(s, nullptr);
    // One vector comparison prints the whole record on a mismatch, which makes a shifted field
    // easy to see.
    EXPECT_EQ((std::vector<int32_t>{s->index, s->width, s->height, s->xOrigin, s->yOrigin, s->boxLeft, s->boxRight,
                                    s->boxTop, s->boxBottom, s->frameCount}),
              (std::vector<int32_t>{7, 32, 48, 16, 40, 2, 29, 3, 47, 4}));
    EXPECT_STREQ(s->name, "spr_guard");
    EXPECT_EQ(s->flags, 3u);
    // A slot is the record's place in the table, not its index: sprite 7 was written first and has
    // slot 0.
    EXPECT_EQ(m_data.GetSpriteSlot(7), 0);
    EXPECT_STREQ(m_data.GetSprite(843)->name, "spr_last");
    EXPECT_FALSE(m_data.SpriteExists(8));

    const ObjectRecord* o = m_data.GetObject(5);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ((std::vector<int32_t>{o->index, o->sprite, o->depth, o->parent, o->mask, o->solid, o->visible,
                                    o->persistent, o->collision, o->pooling}),
              (std::vector<int32_t>{5, 7, -10, 2, 8, 1, 1, 0, 1, 1}));

    const BackgroundRecord* b = m_data.GetBackground(303);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "bg_sky");
    EXPECT_EQ(b->width, 640);
    EXPECT_EQ(b->height, 480);

    ASSERT_EQ(m_data.GetSoundCount(), 2);
    EXPECT_EQ(m_data.GetSoundAt(0)->index, 9);
    EXPECT_STREQ(m_data.GetSoundAt(0)->name, "snd_door");
    EXPECT_EQ(m_data.GetSoundAt(0)->volume, 77);
    EXPECT_STREQ(m_data.GetSoundAt(1)->name, "snd_a");

    ASSERT_EQ(m_data.GetFontCount(), 2);
    EXPECT_STREQ(m_data.GetFontAt(1)->name, "fnt_small");
    EXPECT_EQ(m_data.GetFontSlot(15), 0);
    EXPECT_STREQ(m_data.GetFont(15)->name, "fnt_big");
    EXPECT_EQ(m_data.GetFont(0)->index, 0);

    EXPECT_EQ(m_data.GetRoomOrderCount(), 2);
    EXPECT_EQ(m_data.GetRoomOrderEntry(0), 4);
    EXPECT_EQ(m_data.GetRoomSlot(4), 0);
    EXPECT_EQ(m_data.GetRoomSlot(0), 1);
    const kit::Room expected = sampleRoom(4);
    const RoomRecord* r = m_data.GetRoom(4);
    ASSERT_NE(r, nullptr);
    const RoomHead& h = r->head;
    EXPECT_EQ((std::vector<int32_t>{h.index, h.width, h.height, h.persistent, h.viewsEnabled, h.speed,
                                    h.backgroundColour}),
              (std::vector<int32_t>{4, 1284, 720, 1, 1, 60, 0x102030}));
    for (int v = 0; v < 8; ++v) {
        const RoomView& got = h.views[v];
        const kit::View& want = expected.m_views[v];
        EXPECT_EQ((std::vector<int32_t>{got.visible, got.xview, got.yview, got.wview, got.hview, got.xport,
                                        got.yport, got.wport, got.hport, got.hborder, got.vborder, got.hspeed,
                                        got.vspeed, got.object}),
                  (std::vector<int32_t>{want.m_visible, want.m_xView, want.m_yView, want.m_wView, want.m_hView,
                                        want.m_xPort, want.m_yPort, want.m_wPort, want.m_hPort, want.m_hBorder,
                                        want.m_vBorder, want.m_hSpeed, want.m_vSpeed, want.m_object}))
            << "view " << v;
    }
    // The count in the head and the length of the vector are separate values; both must be two,
    // and the ASSERTs keep the loop below from reading past the end.
    ASSERT_EQ(h.tileCount, 2u);
    ASSERT_EQ(r->tiles.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        const RoomTile& got = r->tiles[t];
        const kit::Tile& want = expected.m_tiles[t];
        EXPECT_EQ((std::vector<int32_t>{got.x, got.y, got.background, got.left, got.top, got.width, got.height,
                                        got.depth}),
                  (std::vector<int32_t>{want.m_x, want.m_y, want.m_background, want.m_left, want.m_top,
                                        want.m_width, want.m_height, want.m_depth}));
    }
    ASSERT_EQ(r->instances.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const RoomPlacedInstance& got = r->instances[i];
        const kit::PlacedInstance& want = expected.m_instances[i];
        EXPECT_EQ((std::vector<int32_t>{got.id, got.object, got.x, got.y}),
                  (std::vector<int32_t>{want.m_id, want.m_object, want.m_x, want.m_y}));
    }
    ASSERT_EQ(r->backgroundCount, 1u);
    const RoomBackground& got = r->backgrounds[0];
    const kit::RoomBackground& want = expected.m_backgrounds[0];
    EXPECT_EQ((std::vector<int32_t>{got.visible, got.foreground, got.background, got.x, got.y, got.htiled,
                                    got.vtiled, got.hspeed, got.vspeed, got.stretch}),
              (std::vector<int32_t>{want.m_visible, want.m_foreground, want.m_background, want.m_x, want.m_y,
                                    want.m_hTiled, want.m_vTiled, want.m_hSpeed, want.m_vSpeed, want.m_stretch}));
    EXPECT_TRUE(r->clusterNames.empty());
    EXPECT_EQ(m_data.GetScale(), 1.0);
}

TEST_F(Tables, TablesMissingFromTheArchiveComeFromDisk)
{
    kit::Bytes fonts;
    ASSERT_EQ(kit::writeFonts({{2, "fnt_disk"}}, fonts), Result::Ok);
    vtest::writeFileContents(m_dir.file("GL/vellmark_fonts.bin"), std::string(fonts.begin(), fonts.end()));
    openArchive();
    const fs::path previous = fs::current_path();
    // Names on disk are relative, GL/ and the table's file, so the folder holding GL has to be the
    // working directory.
    fs::current_path(m_dir.path());
    vtest::LogCapture log;
    const PResult fontsResult = m_data.LoadFonts(kit::kFontsFile);
    const PResult soundsResult = m_data.LoadSounds(kit::kSoundsFile);
    fs::current_path(previous);
    EXPECT_EQ(fontsResult, Result::Ok);
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file GL/vellmark_fonts.bin from disk\n"));
    EXPECT_STREQ(m_data.GetFont(2)->name, "fnt_disk");
    EXPECT_EQ(soundsResult, Result::FileNotFound);
    EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/vellmark_sounds.bin: the table is missing\n"));
}

TEST_F(Tables, AbsentAndOutOfRangeIndicesAnswerNothing)
{
    addObjects({{0}, {3}});
    add(kit::kSpritesFile, kit::writeSprites, std::vector<kit::Sprite>{{.m_index = 1}});
    addRooms({{sampleRoom(2)}, {2}});
    openArchive();
    ASSERT_EQ(m_data.LoadObjects(kit::kObjectsFile), Result::Ok);
    ASSERT_EQ(m_data.LoadSprites(kit::kSpritesFile), Result::Ok);
    ASSERT_EQ(m_data.LoadRooms(kit::kRoomsFile), Result::Ok);

    // 1 and 2 fall in the gap between the two objects, and 700 is the first index past the
    // capacity.
    for (int32_t index : {-1, 1, 2, 700, 701, INT32_MIN})
        EXPECT_FALSE(m_data.ObjectExists(index)) << index;
    EXPECT_TRUE(m_data.ObjectExists(3));
    EXPECT_EQ(m_data.GetObject(700), nullptr);
    for (int32_t index : {-1, 0, 843, 844})
        EXPECT_FALSE(m_data.SpriteExists(index)) << index;
    EXPECT_EQ(m_data.GetSpriteSlot(844), -1);
    EXPECT_FALSE(m_data.BackgroundExists(0));
    EXPECT_FALSE(m_data.BackgroundExists(304));
    EXPECT_EQ(m_data.GetRoom(164), nullptr);
    EXPECT_EQ(m_data.GetRoom(-1), nullptr);
    EXPECT_EQ(m_data.GetRoomSlot(0), -1);
    EXPECT_EQ(m_data.GetRoomOrderEntry(1), -1);
    EXPECT_EQ(m_data.GetRoomOrderEntry(-1), -1);
    EXPECT_EQ(m_data.GetSoundAt(0), nullptr);
    EXPECT_EQ(m_data.GetFontAt(-1), nullptr);
    EXPECT_EQ(m_data.GetFont(16), nullptr);
    // Object 0 exists, so these are false through the other argument being out of range, first as
    // the object and then as the ancestor.
    EXPECT_FALSE(m_data.IsAncestorOrSelf(700, 0));
    EXPECT_FALSE(m_data.IsAncestorOrSelf(0, -1));
}

// A room's collision grid grows with its size: a forged size is refused where rooms are read.
TEST_F(Tables, ARoomSizeOutsideTheBoundFailsTheTableWithALine)
{
    // The bound is inclusive: 32768 loads and 32769 does not. A bad width and a bad height are
    // each tried beside a good partner, and INT32_MAX on both sides would not fit a 32-bit area.
    const struct
    {
        int32_t width, height;
        PResult expected;
    } cases[] = {{32768, 32768, Result::Ok}, {32769, 10, Result::CorruptData}, {10, -1, Result::CorruptData},
                 {INT32_MAX, INT32_MAX, Result::CorruptData}};
    for (const auto& c : cases) {
        kit::Room room = sampleRoom(2);
        room.m_width = c.width;
        room.m_height = c.height;
        addRooms({{room}, {2}}, true);
        openArchive();
        vtest::LogCapture log;
        EXPECT_EQ(m_data.LoadRooms(kit::kRoomsFile), c.expected) << c.width << " x " << c.height;
        if (c.expected != Result::Ok) {
            EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/vellmark_rooms.bin: room 2 is " +
                                                       std::to_string(c.width) + " x " + std::to_string(c.height) +
                                                       ", outside 0..32768\n"));
        }
    }
}

TEST_F(Tables, TheAncestryMatrixHoldsEachObjectAndItsAncestors)
{
    // 10 <- 11 <- 12 <- 13 <- 14; 20's parent has no record, 21's lies beyond the matrix.
    addObjects({{14, -1, 0, 13}, {13, -1, 0, 12}, {12, -1, 0, 11}, {11, -1, 0, 10}, {10}, {20, -1, 0, 30},
                {21, -1, 0, 700}},
               true);
    // The children stand before their parents in the table, so the matrix cannot depend on parents
    // being read first.
    openArchive();
    ASSERT_EQ(m_data.LoadObjects(kit::kObjectsFile), Result::Ok);
    // The object comes first and the ancestor second. From 13 the walk up gives 12, 11 and 10, and
    // 13 counts for itself; 14, its child, does not.
    for (int32_t ancestor : {13, 12, 11, 10})
        EXPECT_TRUE(m_data.IsAncestorOrSelf(13, ancestor)) << ancestor;
    EXPECT_FALSE(m_data.IsAncestorOrSelf(13, 14));
    EXPECT_FALSE(m_data.IsAncestorOrSelf(10, 11));
    EXPECT_TRUE(m_data.IsAncestorOrSelf(14, 10));
    EXPECT_TRUE(m_data.IsAncestorOrSelf(20, 20));
    // A parent without a record is no ancestor, though the object naming it still loads.
    EXPECT_FALSE(m_data.IsAncestorOrSelf(20, 30));
    EXPECT_TRUE(m_data.IsAncestorOrSelf(21, 21));
    // No object 0 was written, so it is not even its own ancestor.
    EXPECT_FALSE(m_data.IsAncestorOrSelf(0, 0));
}

TEST_F(Tables, ARoomOrderAnswersTheFirstPosition)
{
    // Rooms 5 and 1 appear twice, at 0 and 2 and at 1 and 3; the lower position is the answer.
    // Room 9 has a record but no place in the order, which gives -1 just as a bad index does.
    addRooms({{sampleRoom(1), sampleRoom(5), sampleRoom(9)}, {5, 1, 5, 1}});
    openArchive();
    ASSERT_EQ(m_data.LoadRooms(kit::kRoomsFile), Result::Ok);
    EXPECT_EQ(m_data.FindRoomOrderPosition(5), 0);
    EXPECT_EQ(m_data.FindRoomOrderPosition(1), 1);
    EXPECT_EQ(m_data.FindRoomOrderPosition(9), -1);
    EXPECT_EQ(m_data.FindRoomOrderPosition(-1), -1);
}

TEST_F(Tables, TablesTheGameCannotHoldFailToLoad)
{
    kit::Room nineBackgrounds = sampleRoom(3);
    nineBackgrounds.m_backgrounds.resize(9);
    // There are 165 entries for a single valid room, so it is the order's own limit that fails and
    // not that of the rooms.
    kit::RoomTable longOrder{{sampleRoom(0)}, std::vector<int32_t>(165, 0)};
    const struct
    {
        // Called with the running fixture. A single room 164 is enough to break the map limit,
        // because the map runs from 0 to the highest index and so gets 165 entries.
        std::function<void(Tables&)> write;
        PResult result;
        std::string line;
    } cases[] = {
        {[](Tables& t) { t.addRooms({{sampleRoom(164)}, {}}, true); }, Result::CorruptData,
         "map count 165 is above 164"},
        {[&](Tables& t) { t.addRooms({{nineBackgrounds}, {}}, true); }, Result::CorruptData,
         "room 3 has 9 backgrounds, above 8"},
        {[&](Tables& t) { t.addRooms(longOrder, true); }, Result::CorruptData, "room order count 165 is above 164"},
    };
    for (const auto& c : cases) {
        c.write(*this);
        openArchive();
        vtest::LogCapture log;
        EXPECT_EQ(m_data.LoadRooms(kit::kRoomsFile), c.result) << c.line;
        EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/vellmark_rooms.bin: " + c.line + "\n")) << c.line;
    }
    // A failed load leaves nothing of itself behind.
    EXPECT_EQ(m_data.GetRoomOrderCount(), 0);
    // No room table loaded in this test, so there is no earlier one to answer instead.
    EXPECT_EQ(m_data.GetRoom(3), nullptr);
}

TEST_F(Tables, MapCountsAboveTheCapacitiesFail)
{
    const struct
    {
        const char* file;
        // A member pointer picks the load method; calling it needs the parentheses in
        // (m_data.*c.load)(c.file), since a call binds tighter than .* does.
        PResult (GMKDataManager::*load)(const char*);
        std::function<void(Tables&, int32_t)> write;
        int32_t capacity;
    } cases[] = {
        {kit::kSpritesFile, &GMKDataManager::LoadSprites,
         [](Tables& t, int32_t i) { t.add(kit::kSpritesFile, kit::writeSprites, std::vector<kit::Sprite>{{.m_index = i}}, true); },
         844},
        {kit::kObjectsFile, &GMKDataManager::LoadObjects, [](Tables& t, int32_t i) { t.addObjects({{i}}, true); }, 700},
        {kit::kBackgroundsFile, &GMKDataManager::LoadBackgrounds,
         [](Tables& t, int32_t i) {
             t.add(kit::kBackgroundsFile, kit::writeBackgrounds, std::vector<kit::Background>{{.m_index = i}}, true);
         },
         304},
        {kit::kFontsFile, &GMKDataManager::LoadFonts,
         [](Tables& t, int32_t i) { t.add(kit::kFontsFile, kit::writeFonts, std::vector<kit::Font>{{i, "f"}}, true); },
         16},
        {kit::kSoundsFile, &GMKDataManager::LoadSounds,
         [](Tables& t, int32_t i) { t.add(kit::kSoundsFile, kit::writeSounds, std::vector<kit::Sound>{{.m_index = i}}, true); },
         128},
    };
    for (const auto& c : cases) {
        // One record is enough to test the size of the map: at index 843 the sprite map has 844
        // entries and fits, at 844 it has 845 and is refused.
        for (int32_t index : {c.capacity - 1, c.capacity}) {
            c.write(*this, index);
            openArchive();
            vtest::LogCapture log;
            const bool fits = index < c.capacity;
            EXPECT_EQ((m_data.*c.load)(c.file), fits ? Result::Ok : Result::CorruptData) << c.file;
            if (!fits) {
                EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/" + std::string(c.file) + ": map count " +
                                                           std::to_string(c.capacity + 1) + " is above " +
                                                           std::to_string(c.capacity) + "\n"))
                    << c.file;
            }
        }
    }
}

TEST_F(Tables, ALoopOfParentsFailsTheObjectsLoad)
{
    // 1, 2 and 3 name each other in a ring, so a walk up the parents would not end. Object 4
    // stands outside it and has no fault, yet it is not found afterwards: a loop fails the table
    // as a whole.
    addObjects({{4}, {1, -1, 0, 2}, {2, -1, 0, 3}, {3, -1, 0, 1}});
    openArchive();
    vtest::LogCapture log;
    EXPECT_EQ(m_data.LoadObjects(kit::kObjectsFile), Result::CorruptData);
    EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/vellmark_objects.bin: the parents of object 1 form a loop\n"));
    EXPECT_FALSE(m_data.ObjectExists(4));

    addObjects({{6, -1, 0, 6}});
    openArchive();
    EXPECT_EQ(m_data.LoadObjects(kit::kObjectsFile), Result::CorruptData);
}

TEST_F(Tables, CountsLargerThanTheBytesLeftFail)
{
    kit::Bytes sprites, rooms, objects;
    ASSERT_EQ(kit::writeSprites({{.m_index = 0}}, sprites), Result::Ok);
    ASSERT_EQ(kit::writeRooms({{sampleRoom(0)}, {0}}, rooms), Result::Ok);
    ASSERT_EQ(kit::writeObjects({{0}, {1, -1, 0, 0}}, objects), Result::Ok);
    // Fields of the kit's bytes made to claim more than follows: the sprite record count, the
    // room's tile count (at 476 in its head), and an object map entry naming a third record.
    kit::ByteEmitter(sprites).patchU32(8, 2);
    kit::Bytes tiles = rooms, instances = rooms;
    // The room head begins at 20. Its seven single fields and eight views of fourteen, 119 fields
    // of 4 bytes, make 476, which is where the tile count stands. The 152 bytes left start after
    // it.
    kit::ByteEmitter(tiles).patchU32(20 + 476, 100);
    // The instance count follows the 480-byte head and the two 32-byte tiles. Of the 152 bytes
    // after the head, 64 go to the tiles and 4 to this count, leaving the 84 in the message;
    // changing the lists in sampleRoom moves these numbers.
    kit::ByteEmitter(instances).patchU32(20 + 480 + 2 * 32, 1000);
    // The map count stands at 0 and entry 0 at 4, so 8 is entry 1. Records 0 and 1 exist; 2 is one
    // past the last.
    kit::ByteEmitter(objects).patchU32(8, 2);
    const struct
    {
        const char* file;
        kit::Bytes bytes;
        PResult (GMKDataManager::*load)(const char*);
        PResult result;
        std::string line;
    } cases[] = {
        {kit::kSpritesFile, sprites, &GMKDataManager::LoadSprites, Result::InsufficientData,
         "2 records need more than the 116 bytes left"},
        {kit::kRoomsFile, tiles, &GMKDataManager::LoadRooms, Result::InsufficientData,
         "100 tiles need more than the 152 bytes left"},
        {kit::kRoomsFile, instances, &GMKDataManager::LoadRooms, Result::InsufficientData,
         "1000 instances need more than the 84 bytes left"},
        {kit::kObjectsFile, objects, &GMKDataManager::LoadObjects, Result::CorruptData,
         "map entry 1 names record 2 of 2"},
    };
    for (const auto& c : cases) {
        add(c.file, c.bytes);
        openArchive();
        vtest::LogCapture log;
        EXPECT_EQ((m_data.*c.load)(c.file), c.result) << c.line;
        EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/" + std::string(c.file) + ": " + c.line + "\n"))
            << c.line;
    }
}

TEST_F(Tables, EveryTruncatedTableFailsAndKeepsTheLastGoodOne)
{
    kit::Bytes rooms, objects;
    ASSERT_EQ(kit::writeRooms({{sampleRoom(0), sampleRoom(1)}, {1, 0}}, rooms), Result::Ok);
    ASSERT_EQ(kit::writeObjects({{0}, {1, -1, 0, 0}}, objects), Result::Ok);
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.path());
    // No archive is opened in this test, so the manager reads these files from the working
    // directory, and rewriting one is enough for the next load.
    vtest::writeFileContents("GL/vellmark_rooms.bin", std::string(rooms.begin(), rooms.end()));
    vtest::writeFileContents("GL/vellmark_objects.bin", std::string(objects.begin(), objects.end()));
    ASSERT_EQ(m_data.LoadRooms(kit::kRoomsFile), Result::Ok);
    ASSERT_EQ(m_data.LoadObjects(kit::kObjectsFile), Result::Ok);
    vtest::LogCapture quiet;
    for (const auto& [name, bytes, load] :
         {std::tuple{"GL/vellmark_rooms.bin", rooms, &GMKDataManager::LoadRooms},
          std::tuple{"GL/vellmark_objects.bin", objects, &GMKDataManager::LoadObjects}}) {
        // Every cut near the counts and the ends, a sample in between.
        for (size_t length = 0; length < bytes.size(); length += (length % 480 < 24 || bytes.size() - length < 24) ? 1 : 7) {
            // The cut grows by one byte in the 24 lengths from each multiple of 480 and in the
            // last 23 before the end, and by seven otherwise: 0 to 24, then 31, 38 and on. 480 is
            // the size of a room head. The full length is left out because it would load.
            vtest::writeFileContents(name, std::string(bytes.begin(), bytes.begin() + length));
            // name + 3 skips GL/, which the manager puts before the file name itself.
            EXPECT_NE((m_data.*load)(name + 3), Result::Ok) << name << " cut at " << length;
        }
    }
    fs::current_path(previous);
    // These are the answers of the first, whole tables: the order starts with 1, room 1 has two
    // instances and object 1 has parent 0.
    EXPECT_EQ(m_data.GetRoomOrderEntry(0), 1);
    EXPECT_EQ(m_data.GetRoom(1)->instances.size(), 2u);
    EXPECT_TRUE(m_data.IsAncestorOrSelf(1, 0));
}

TEST_F(Tables, EmptyRoomsAndRoomsWithEightBackgroundsLoad)
{
    // Eight is the most a room may have; nine fails in the test of tables the game cannot hold.
    kit::Room eight{.m_index = 1};
    eight.m_backgrounds.resize(8, kit::RoomBackground{.m_visible = 1, .m_background = 3});
    // The second table puts the empty room after the one with eight backgrounds, so leftovers from
    // the record before it would show in room 0's counts.
    for (const kit::RoomTable& rooms : {kit::RoomTable{{kit::Room{.m_index = 0}}, {0}},
                                        kit::RoomTable{{eight, kit::Room{.m_index = 0}}, {1, 0}}}) {
        addRooms(rooms);
        openArchive();
        ASSERT_EQ(m_data.LoadRooms(kit::kRoomsFile), Result::Ok);
        EXPECT_TRUE(m_data.GetRoom(0)->tiles.empty());
        EXPECT_TRUE(m_data.GetRoom(0)->instances.empty());
        EXPECT_EQ(m_data.GetRoom(0)->backgroundCount, 0u);
    }
    EXPECT_EQ(m_data.GetRoom(1)->backgroundCount, 8u);
    EXPECT_EQ(m_data.GetRoom(1)->backgrounds[7].background, 3);
}
