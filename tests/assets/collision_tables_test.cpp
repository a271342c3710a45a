/*
 * Loads the collision mask and collision event tables from bytes built with the data kit and
 * checks lookups, limits and failures. The fixture takes a case down the whole path: it packs the
 * bytes into an archive file in a temporary folder, opens that file and has the table load from
 * it. Both tables live in the fixture, so a test can load a good table, then a bad one, and see
 * what remains. Failures are judged by the result code together with the logged line.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/archive_manager.h"
#include "assets/collision_events.h"
#include "assets/collision_masks.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/byte_emitter.h"
#include "tools/data_kit/collision_tables.h"

using namespace Vudad;
namespace kit = Vellmark::DataKit;

namespace {

class CollisionTables : public ::testing::Test
{
protected:
    // The bytes as the archive's only table, then loaded into the table.
    template <class Table>
    PResult load(Table& table, const char* file, const kit::Bytes& bytes)
    {
        kit::Bytes archive;
        // These are EXPECTs because an ASSERT returns without a value, which a function returning
        // PResult cannot do. Repeated calls rewrite the same file and open it again.
        EXPECT_EQ(kit::writeArchive({{kit::tableEntryName(file), bytes}}, archive), Result::Ok);
        vtest::writeFileContents(m_dir.file("Vellmark.wad"), std::string(archive.begin(), archive.end()));
        EXPECT_EQ(m_archive.Open(m_dir.file("Vellmark.wad").c_str()), Result::Ok);
        return table.Load(file, &m_archive);
    }

    PResult loadMasks(const std::vector<kit::CollisionMask>& masks)
    {
        kit::Bytes bytes;
        EXPECT_EQ(kit::writeCollisionMasks(masks, bytes, {.m_forge = true}), Result::Ok);
        return load(m_masks, kit::kCollisionMasksFile, bytes);
    }

    PResult loadEvents(const std::vector<kit::CollisionEventList>& lists)
    {
        kit::Bytes bytes;
        // Forging lets the writer accept entries the loader has to refuse, such as object 700 in
        // the bad-entry cases.
        EXPECT_EQ(kit::writeCollisionEvents(lists, bytes, {.m_forge = true}), Result::Ok);
        return load(m_events, kit::kCollisionEventsFile, bytes);
    }

    std::vector<int32_t> events(int32_t object) const
    {
        std::span<const int32_t> list = m_events.Get(object);
        return {list.begin(), list.end()};
    }

    vtest::TempDir m_dir;
    ArchiveManager m_archive;
    CollisionMaskTable m_masks;
    CollisionEventTable m_events;
};

// Whether an error line holds the text.
bool logged(const vtest::LogCapture& log, const std::string& text)
{
    for (const auto& [level, line] : log.lines) {
        if (level == MessageError && line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A mask record's header with no bits after it unless given.
kit::Bytes maskRecord(std::vector<int32_t> words, size_t bitBytes = 0)
{
    kit::Bytes bytes;
    kit::ByteEmitter out(bytes);
    // The record count comes first and stays one whatever follows. The words after it are sprite,
    // bytes per row, width, height and frame count, so fewer than five leave a header cut short.
    out.u32(1);
    for (int32_t word : words)
        out.i32(word);
    out.zeros(bitBytes);
    return bytes;
}

} // namespace

TEST_F(CollisionTables, MasksAreFoundBySpriteWithTheirFramesStacked)
{
    vtest::LogCapture log;
    // The writer takes one byte per pixel, row by row, so a 10 x 2 frame is 20 bytes and pixel 3
    // of row 1 sits at 10 + 3.
    std::vector<uint8_t> first(20, 0), second(20, 0);
    first[9] = 1;       // frame 0: pixel 9 of row 0
    second[10 + 3] = 1; // frame 1: pixel 3 of row 1
    ASSERT_EQ(loadMasks({{.m_sprite = 3, .m_width = 10, .m_height = 2, .m_frames = {first, second}},
                         {.m_sprite = 843, .m_width = 1, .m_height = 1, .m_frames = {{1}}}}),
              Result::Ok);
    EXPECT_TRUE(log.contains(MessageInfo, "Loading file GL/vellmark_collision_masks.bin from archive\n"));
    EXPECT_EQ(m_masks.GetCount(), 2u);
    const CollisionMask* mask = m_masks.Get(3);
    ASSERT_NE(mask, nullptr);
    // Loaded masks hold one bit per pixel: ten pixels need two bytes, and pixel 9 falls in the
    // second.
    EXPECT_EQ(mask->bytesPerRow, 2);
    EXPECT_EQ(mask->frameCount, 2);
    EXPECT_TRUE(mask->IsSolid(0, 9, 0));
    EXPECT_FALSE(mask->IsSolid(0, 8, 0));
    EXPECT_TRUE(mask->IsSolid(1, 3, 1));
    // Frames outside the count wrap; pixels outside the mask are never solid.
    EXPECT_TRUE(mask->IsSolid(2, 9, 0));
    // With two frames, -1 stands for frame 1 and -2 for frame 0. In C++ -1 % 2 is -1, so a bare
    // remainder would give a negative frame.
    EXPECT_TRUE(mask->IsSolid(-1, 3, 1));
    EXPECT_TRUE(mask->IsSolid(-2, 9, 0));
    // u = 10 still lies within the row's two bytes, in the padding bits, so the check has to be
    // against the width and not the row's length.
    for (auto [u, v] : {std::pair{10, 0}, {-1, 0}, {9, 2}, {9, -1}})
        EXPECT_FALSE(mask->IsSolid(0, u, v)) << u << "," << v;
    EXPECT_NE(m_masks.Get(843), nullptr);
    for (int32_t sprite : {-1, 0, 844})
        EXPECT_EQ(m_masks.Get(sprite), nullptr) << sprite;
}

TEST_F(CollisionTables, AMaskWithoutFramesIsNeverSolid)
{
    // A frame count of zero leaves nothing to wrap into, and a remainder by zero is undefined, so
    // the answer must come before any wrapping.
    ASSERT_EQ(loadMasks({{.m_sprite = 5, .m_width = 4, .m_height = 4}}), Result::Ok);
    ASSERT_NE(m_masks.Get(5), nullptr);
    EXPECT_FALSE(m_masks.Get(5)->IsSolid(0, 0, 0));
}

TEST_F(CollisionTables, BadMaskRecordsFailTheLoadNamingTheFileAndRecord)
{
    // {2, 2, 9, 3, 2} is sprite 2 with 2 bytes per row, 9 x 3 pixels and 2 frames: 2 * 3 = 6 bytes
    // a frame, 12 in all, one more than the 11 given. With the largest values a frame takes
    // 2147483647 * 2147483647 bytes, which needs 64 bits, and times the frame count it would
    // overflow those too, so the total cannot be compared directly. {2, 1} supplies 8 bytes of a
    // 20-byte header.
    const struct
    {
        kit::Bytes bytes;
        PResult result;
        const char* line;
    } cases[] = {
        {maskRecord({900, 1, 1, 1, 1}, 1), Result::CorruptData, "record 0: sprite 900 is outside 0..843"},
        {maskRecord({-1, 1, 1, 1, 1}, 1), Result::CorruptData, "record 0: sprite -1 is outside 0..843"},
        {maskRecord({2, 1, 9, 1, 1}, 1), Result::CorruptData,
         "record 0 (sprite 2): 1 bytes per row cannot hold 9 pixels"},
        {maskRecord({2, 1, -1, 1, 1}), Result::CorruptData, "record 0 (sprite 2): -1 x 1 pixels in 1 frames"},
        {maskRecord({2, 1, 1, 1, -1}), Result::CorruptData, "record 0 (sprite 2): 1 x 1 pixels in -1 frames"},
        {maskRecord({2, 2, 9, 3, 2}, 11), Result::InsufficientData,
         "record 0 (sprite 2): 2 frames of 6 bytes need more than the 11 left"},
        {maskRecord({2, 0x7FFFFFFF, 8, 0x7FFFFFFF, 0x7FFFFFFF}), Result::InsufficientData,
         "record 0 (sprite 2): 2147483647 frames of 4611686014132420609 bytes need more than the 0 left"},
        {maskRecord({2, 1}), Result::InsufficientData, "1 mask records need more than the 8 bytes left"},
    };
    for (const auto& c : cases) {
        // A good table first: a failed load leaves it as it was.
        ASSERT_EQ(loadMasks({{.m_sprite = 7, .m_width = 1, .m_height = 1, .m_frames = {{1}}}}), Result::Ok);
        vtest::LogCapture log;
        EXPECT_EQ(load(m_masks, kit::kCollisionMasksFile, c.bytes), c.result) << c.line;
        EXPECT_TRUE(logged(log, std::string("Failed to load GL/vellmark_collision_masks.bin: ") + c.line)) << c.line;
        EXPECT_NE(m_masks.Get(7), nullptr);
    }
}

TEST_F(CollisionTables, EventListsAreKeptPerObjectAndEmptyListsStoreNothing)
{
    ASSERT_EQ(loadEvents({{0, {0, 1}}, {699, {3, 4, 5}}, {4, {}}, {0, {2}}}), Result::Ok);
    EXPECT_EQ(events(0), std::vector<int32_t>{2}); // a later entry replaces the earlier one
    EXPECT_EQ(events(699), (std::vector<int32_t>{3, 4, 5}));
    // Object 4 had an entry with an empty list, 1 had none, and -1 and 700 lie outside 0..699; Get
    // answers them alike.
    for (int32_t object : {4, 1, -1, 700})
        EXPECT_TRUE(events(object).empty()) << object;

    // A negative length is an empty list too, and reads no objects.
    kit::Bytes bytes;
    kit::ByteEmitter out(bytes);
    // Two entries: object 5 with length -3, then object 6 with length 1 listing object 7. Object 6
    // reads back right only if the negative length does not move the read position.
    for (int32_t word : {2, 5, -3, 6, 1, 7})
        out.i32(word);
    ASSERT_EQ(load(m_events, kit::kCollisionEventsFile, bytes), Result::Ok);
    EXPECT_TRUE(events(5).empty());
    EXPECT_EQ(events(6), std::vector<int32_t>{7});
}

TEST_F(CollisionTables, BadEventEntriesFailTheLoadNamingTheFileAndEntry)
{
    kit::Bytes cut;
    kit::ByteEmitter out(cut);
    for (int32_t word : {2, 1, 1, 3, 4, 1000})
        out.i32(word);
    const struct
    {
        std::vector<kit::CollisionEventList> lists;
        // When set, these bytes are loaded as they are and lists is unused; the cut table needs
        // this because its second entry claims 1000 objects with none following.
        const kit::Bytes* bytes;
        PResult result;
        const char* line;
    } cases[] = {
        {{{1, {2}}, {700, {1}}}, nullptr, Result::CorruptData, "entry 1: object 700 is outside 0..699"},
        {{{-5, {1}}}, nullptr, Result::CorruptData, "entry 0: object -5 is outside 0..699"},
        {{{3, {1, 700}}}, nullptr, Result::CorruptData, "entry 0 (object 3): listed object 700 is outside 0..699"},
        {{{3, {-1}}}, nullptr, Result::CorruptData, "entry 0 (object 3): listed object -1 is outside 0..699"},
        {{}, &cut, Result::InsufficientData, "entry 1 (object 4): 1000 listed objects need more than the 0 bytes left"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(loadEvents({{9, {8}}}), Result::Ok);
        vtest::LogCapture log;
        kit::Bytes bytes;
        if (!c.bytes) {
            EXPECT_EQ(kit::writeCollisionEvents(c.lists, bytes, {.m_forge = true}), Result::Ok);
        }
        EXPECT_EQ(load(m_events, kit::kCollisionEventsFile, c.bytes ? *c.bytes : bytes), c.result) << c.line;
        EXPECT_TRUE(logged(log, std::string("Failed to load GL/vellmark_collision_events.bin: ") + c.line)) << c.line;
        EXPECT_EQ(events(9), std::vector<int32_t>{8});
    }
}

TEST_F(CollisionTables, MissingTablesAreNamed)
{
    vtest::LogCapture log;
    EXPECT_EQ(m_masks.Load(kit::kCollisionMasksFile, nullptr), Result::FileNotFound);
    EXPECT_EQ(m_events.Load(kit::kCollisionEventsFile, nullptr), Result::FileNotFound);
    EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/vellmark_collision_masks.bin: the table is missing\n"));
    EXPECT_TRUE(log.contains(MessageError, "Failed to load GL/vellmark_collision_events.bin: the table is missing\n"));
}
