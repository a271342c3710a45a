#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "app/drawing/atlas_manager.h"
#include "app/rooms/room_background_renderer.h"
#include "assets/asset_records.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "gml/value.h"
#include "tests/app/support/sprite_world.h"
#include "tests/engine/rendering/render_test_support.h"

namespace {

using vtest::SpriteWorld;

// One background slot over the sprite world's atlases, in a room 1000 x 500 whose slot 0 shows
// the wide background (256 pixels, the left half of its atlas).
class RoomBackgroundTest : public vtest::RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Fresh arrays: a run before may have left the globals holding anything, or released
        // the pools of values.
        gml::GMLPools::Initialize();
        for (gml::GMLVarHandle* global : {&gml::BuiltinGlobals::background_visible, &gml::BuiltinGlobals::background_x,
                                          &gml::BuiltinGlobals::background_y})
            *global = gml::GMLVarHandle::from_type(gml::GMLVarKind::Array);
        room.head.width = 1000;
        room.head.height = 500;
        room.backgroundCount = 1;
        room.backgrounds[0] = {1, 0, SpriteWorld::kWideBackground, 0, 0, 0, 0, 0, 0, 0};
        background.Init({&renderer, &world.m_clusters, &world.m_atlases, &world.m_vram, nullptr});
    }
    void TearDown() override
    {
        background.Setup(nullptr, -1);
        RendererTest::TearDown();
    }
    // The room starts: the slot is set up and the globals take the entry's words.
    void start(const RoomRecord& record)
    {
        background.Setup(&record, 0);
        setVisible(record.backgrounds[0].visible);
    }
    static void setVisible(int32_t visible) { gml::BuiltinGlobals::background_visible.element(0).assign_int(visible); }
    shell::AtlasRecord& wideAtlas() { return *world.m_atlases.GetAtlas(SpriteWorld::kWideAtlas, false); }

    SpriteWorld world;
    RoomRecord room;
    shell::RoomBackgroundRenderer background;
};

// The offsets move by the speed in pixels, converted to texture units, each frame; a whole
// region's worth is taken back once they pass it.
TEST_F(RoomBackgroundTest, SpeedsScrollTheOffsetsInPixelsPerFrameAndWrapPastOneRegion)
{
    const struct
    {
        int32_t m_hspeed, m_vspeed, m_frames;
        float m_u, m_v;
    } kCases[] = {
        {2, 0, 1, -1.0f / 256, 0.0f},   {2, 0, 128, -0.5f, 0.0f}, {2, 0, 129, -1.0f / 256, 0.0f},
        {-2, 0, 129, 1.0f / 256, 0.0f}, {0, 2, 1, 0.0f, 0.5f},    {0, 2, 2, 0.0f, 1.0f},
        {0, 2, 3, 0.0f, 0.5f},          {0, 0, 50, 0.0f, 0.0f},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.m_hspeed << " " << test.m_vspeed << " " << test.m_frames);
        background.Setup(nullptr, -1);
        room.backgrounds[0].hspeed = test.m_hspeed;
        room.backgrounds[0].vspeed = test.m_vspeed;
        start(room);
        for (int32_t frame = 0; frame < test.m_frames; ++frame)
            background.Update();
        EXPECT_EQ(background.GetUOffset(), test.m_u);
        EXPECT_EQ(background.GetVOffset(), test.m_v);
    }
}

// A background never shown has no size in pixels yet: its speeds leave the offsets alone rather
// than dividing by nothing.
TEST_F(RoomBackgroundTest, AHiddenBackgroundDoesNotScrollIntoNotANumber)
{
    room.backgrounds[0].visible = 0;
    room.backgrounds[0].hspeed = 3;
    room.backgrounds[0].vspeed = 3;
    start(room);
    background.Update();
    EXPECT_EQ(background.GetUOffset(), 0.0f);
    EXPECT_EQ(background.GetVOffset(), 0.0f);
}

// A tiled axis spans the room and repeats the region in texture units; an untiled one is the
// background's own size.
TEST_F(RoomBackgroundTest, ATiledAxisTakesTheRoomSize)
{
    const struct
    {
        int32_t m_htiled, m_vtiled;
        float m_width, m_height, m_uEnd, m_vEnd;
    } kCases[] = {{1, 0, 1000.0f, 4.0f, 0.5f * 1000 / 256, 1.0f},
                  {0, 0, 256.0f, 4.0f, 0.5f, 1.0f},
                  {0, 1, 256.0f, 500.0f, 0.5f, 500.0f / 4}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.m_htiled << " " << test.m_vtiled);
        room.backgrounds[0].htiled = test.m_htiled;
        room.backgrounds[0].vtiled = test.m_vtiled;
        start(room);
        ASSERT_TRUE(background.IsBuilt());
        EXPECT_EQ(background.GetUMin(), 0.0f);
        EXPECT_EQ(background.GetUMax(), 0.5f);
        const float* quad = background.GetQuad();
        const float expected[16] = {0.0f,         -test.m_height, 0.0f,        0.0f,
                                    0.0f,         0.0f,           0.0f,        test.m_vEnd,
                                    test.m_width, -test.m_height, test.m_uEnd, 0.0f,
                                    test.m_width, 0.0f,           test.m_uEnd, test.m_vEnd};
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(quad[i], expected[i]) << i;
    }
}

TEST_F(RoomBackgroundTest, ShowingTakesTwoAtlasUsesAndHidingGivesThemBackAndReleasesTheAtlas)
{
    room.backgrounds[0].visible = 0;
    start(room);
    EXPECT_FALSE(background.IsBuilt());
    EXPECT_EQ(wideAtlas().m_useCount, 0);

    setVisible(1);
    background.Update();
    EXPECT_TRUE(background.IsBuilt());
    EXPECT_EQ(wideAtlas().m_useCount, 2);
    EXPECT_NE(wideAtlas().m_cluster, nullptr);
    background.Update(); // unchanged: nothing taken again
    EXPECT_EQ(wideAtlas().m_useCount, 2);

    setVisible(0);
    background.Update();
    EXPECT_FALSE(background.IsBuilt());
    EXPECT_EQ(wideAtlas().m_useCount, 0);
    EXPECT_EQ(wideAtlas().m_cluster, nullptr);

    // A stretched background takes one use and builds no quad.
    room.backgrounds[0].stretch = 1;
    start(room);
    setVisible(1);
    background.Update();
    EXPECT_EQ(wideAtlas().m_useCount, 1);
    EXPECT_FALSE(background.IsBuilt());
    setVisible(0);
    background.Update();
    EXPECT_EQ(wideAtlas().m_useCount, 0);
}

// A visible background is built by the room start; the next room's start gives back what the
// slot held in the room before, whose atlas goes once nothing else uses it.
TEST_F(RoomBackgroundTest, ARoomStartShowsItsVisibleBackgroundAndGivesBackThePreviousRooms)
{
    start(room);
    EXPECT_TRUE(background.IsVisible());
    EXPECT_TRUE(background.IsBuilt());
    EXPECT_EQ(wideAtlas().m_useCount, 2);

    RoomRecord next = room;
    next.backgrounds[0].background = 0; // "bg" on atlas 0
    start(next);
    shell::AtlasRecord& main = *world.m_atlases.GetAtlas(0, false);
    EXPECT_EQ(wideAtlas().m_useCount, 0);
    EXPECT_EQ(wideAtlas().m_cluster, nullptr);
    EXPECT_EQ(main.m_useCount, 2);
    EXPECT_TRUE(background.IsBuilt());
    EXPECT_EQ(background.GetUMax() - background.GetUMin(), world.m_atlases.GetBackgroundRegion(0, false)->m_du);

    // A room whose slot shows nothing, or no room at all, leaves no use behind.
    RoomRecord empty = room;
    empty.backgrounds[0].background = -1;
    start(empty);
    EXPECT_EQ(main.m_useCount, 0);
    EXPECT_FALSE(background.IsVisible());
    start(room);
    background.Setup(nullptr, -1);
    EXPECT_EQ(wideAtlas().m_useCount, 0);
    EXPECT_EQ(background.GetSlot(), -1);
}

// The atlas was let go behind the slot's back (its uses cleared): hiding takes none below 0.
TEST_F(RoomBackgroundTest, UseCountsNeverGoBelowZero)
{
    start(room);
    wideAtlas().m_useCount = 1;
    setVisible(0);
    background.Update();
    EXPECT_EQ(wideAtlas().m_useCount, 0);
    wideAtlas().m_useCount = 0;
    setVisible(1);
    background.Update();
    world.m_atlases.GetAtlas(SpriteWorld::kWideAtlas, false)->m_useCount = 0;
    world.m_atlases.ReleaseUnusedAtlases();
    background.Setup(nullptr, -1);
    EXPECT_EQ(wideAtlas().m_useCount, 0);
}

} // namespace
