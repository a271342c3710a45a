#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/tools/data_kit/bytes_at.h"
#include "tools/data_kit/atlas_table.h"
#include "tools/data_kit/collision_tables.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

TEST(AtlasTable, NamesFillTheir128BytesAndTheIndexListsFollow)
{
    Bytes file;
    ASSERT_EQ(writeAtlasTable({{"Sprites01", "Backgrounds"}, {0, -1, 1}, {1}}, file), Result::Ok);
    ASSERT_EQ(file.size(), 4 + 256 + 4 + 12 + 4 + 4);
    EXPECT_EQ(u32At(file, 0), 2u);
    EXPECT_EQ(textAt(file, 4, 128), "Sprites01" + std::string(119, '\0'));
    EXPECT_EQ(textAt(file, 132, 12), std::string("Backgrounds\0", 12));
    EXPECT_EQ(u32At(file, 260), 3u);
    EXPECT_EQ(i32At(file, 264), 0);
    EXPECT_EQ(i32At(file, 268), -1);
    EXPECT_EQ(i32At(file, 272), 1);
    EXPECT_EQ(u32At(file, 276), 1u);
    EXPECT_EQ(i32At(file, 280), 1);
}

TEST(AtlasTable, ANameOf128BytesIsRefusedUnlessForged)
{
    AtlasTable table{{"a", std::string(128, 'x')}};
    Bytes file;
    {
        vtest::LogCapture log;
        EXPECT_EQ(writeAtlasTable(table, file), Result::InvalidArgument);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second.rfind("Refused atlas 1: name \"xxx", 0), 0u);
    }
    EXPECT_TRUE(file.empty());
    ASSERT_EQ(writeAtlasTable(table, file, {.m_forge = true}), Result::Ok);
    EXPECT_EQ(textAt(file, 132, 128), std::string(128, 'x'));
}

TEST(CollisionMasks, PixelsPackLeastSignificantBitFirstInWholeBytesPerRow)
{
    CollisionMask mask{.m_sprite = 12, .m_width = 10, .m_height = 2};
    std::vector<uint8_t> first(20, 0), second(20, 1);
    first[9] = 1;       // row 0, pixel 9: bit 1 of byte 1
    first[10 + 0] = 1;  // row 1, pixel 0: bit 0 of byte 2
    first[10 + 7] = 1;  // row 1, pixel 7: bit 7 of byte 2
    mask.m_frames = {first, second};
    Bytes file;
    ASSERT_EQ(writeCollisionMasks({mask}, file), Result::Ok);
    ASSERT_EQ(file.size(), 4 + 20 + 2 * 2 * 2);
    EXPECT_EQ(u32At(file, 0), 1u);
    const uint32_t header[] = {12, 2, 10, 2, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(u32At(file, 4 + 4 * size_t(i)), header[i]);
    EXPECT_EQ(Bytes(file.begin() + 24, file.end()), (Bytes{0x00, 0x02, 0x81, 0x00, 0xFF, 0x03, 0xFF, 0x03}));
}

TEST(CollisionMasks, BadMasksAreRefused)
{
    struct Case
    {
        const char* name;
        CollisionMask mask;
        PResult result;
        bool forgeable;
    };
    const Case cases[] = {
        {"sprite 844", {844, 1, 1, {{1}}}, Result::OutOfRange, true},
        {"sprite -1", {-1, 1, 1, {{1}}}, Result::OutOfRange, true},
        {"short frame", {3, 2, 2, {{1, 1, 1}}}, Result::InvalidArgument, false},
        {"negative size", {3, -2, 2, {}}, Result::InvalidArgument, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtest::LogCapture log;
        Bytes file;
        EXPECT_EQ(writeCollisionMasks({c.mask}, file), c.result);
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(file.empty());
        EXPECT_EQ(writeCollisionMasks({c.mask}, file, {.m_forge = true}) == Result::Ok, c.forgeable);
    }
    vtest::LogCapture log;
    Bytes file;
    EXPECT_EQ(writeCollisionMasks({{.m_sprite = 5}, {.m_sprite = 5}}, file), Result::AlreadyExists);
    EXPECT_TRUE(log.contains(Vudad::MessageError,
                             "Refused collision mask of sprite 5: an earlier entry has the index 5\n"));
}

TEST(CollisionEvents, EachEntryIsTheObjectItsCountAndItsOthers)
{
    Bytes file;
    ASSERT_EQ(writeCollisionEvents({{3, {4, 699}}, {7, {}}}, file), Result::Ok);
    ASSERT_EQ(file.size(), 4 + 16 + 8);
    const uint32_t words[] = {2, 3, 2, 4, 699, 7, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(u32At(file, 4 * size_t(i)), words[i]);
}

TEST(CollisionEvents, ObjectIndicesOutsideTheTableAreRefusedUnlessForged)
{
    const std::vector<CollisionEventList> cases[] = {{{700, {1}}}, {{1, {700}}}, {{1, {-1}}}, {{1, {2}}, {1, {3}}}};
    for (const auto& lists : cases) {
        Bytes file;
        {
            vtest::LogCapture log;
            EXPECT_NE(writeCollisionEvents(lists, file), Result::Ok);
            EXPECT_EQ(log.lines.size(), 1u);
        }
        EXPECT_TRUE(file.empty());
        EXPECT_EQ(writeCollisionEvents(lists, file, {.m_forge = true}), Result::Ok);
    }
}

} // namespace
} // namespace DataKitTest
