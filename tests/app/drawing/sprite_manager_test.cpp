/*
 * GoogleTest cases for how sprites and backgrounds are looked up, turned into textured quads,
 * batched and sent to the renderer. Each test gets a fresh SpriteWorld and the SpriteManager it
 * makes, which is also placed in the shared gml::shellServices() so that the draw_sprite family
 * reaches the same object. The usual path is GetSprite, then a draw call that adds a quad, then
 * reading that quad back with GetQuad or CurrentQuad. The batch tests go one step further: after
 * Flush they walk the renderer's recorded commands and check the uploaded vertices. Atlas use
 * counts are followed through the world's AtlasManager, which the sprites share.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/atlas_manager.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/sprite_manager.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/render_command.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "tests/app/support/sprite_world.h"
#include "tests/engine/rendering/render_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using vtest::SpriteWorld;
using Vudad::PSprite::PSubTextureInfo;

// A missing frame and a frame without a name both give an empty string, since a std::string must
// not be built from a null pointer.
std::string nameOf(const PSubTextureInfo* frame)
{
    return frame && frame->m_name.c_str() ? frame->m_name.c_str() : "";
}

// The sub-texture whose rectangle the current quad took.
std::string quadFrame(shell::SpriteManager& sprites, const shell::LoadedSprite* sprite)
{
    const shell::SpriteQuad& quad = sprites.CurrentQuad();
    const auto* info = sprite->m_animation ? sprite->m_animation->m_textureAtlasInfo : nullptr;
    // The quad keeps only texture coordinates, so the frame is found by comparing all four values
    // exactly. They are expected to be copied from the atlas entry unchanged, so no tolerance is
    // needed.
    for (uint32_t i = 0; info && i < info->m_subTextures.getCount(); ++i) {
        const PSubTextureInfo& frame = info->m_subTextures.m_els[i];
        if (frame.m_uOrigin == quad.m_u && frame.m_vOrigin == quad.m_v && frame.m_textureSizeX == quad.m_du &&
            frame.m_textureSizeY == quad.m_dv)
            return nameOf(&frame);
    }
    // With no animation, or no rectangle that matches, the answer is the name of the sprite's
    // first frame.
    return nameOf(sprite->m_firstFrame);
}

// Publishes its manager through the shared services for the length of one test. The builtins take
// no manager argument, so without this draw_sprite and the others could not reach the object under
// test.
class SpriteManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sprites = world.makeSprites();
        gml::shellServices().sprites = sprites.get();
    }
    // The shared pointer outlives the fixture, so it is cleared before the members are destroyed
    // and the next test cannot meet a dangling manager.
    void TearDown() override { gml::shellServices().sprites = nullptr; }

    // Declared before the manager, so it is built first and destroyed last.
    SpriteWorld world;
    std::unique_ptr<shell::SpriteManager> sprites;
};

TEST_F(SpriteManagerTest, AnImageIndexTakesItsMagnitudeModuloTheFrameCount)
{
    shell::LoadedSprite* spr = sprites->GetSprite(SpriteWorld::kSpr, false);
    ASSERT_NE(spr, nullptr);
    ASSERT_NE(spr->m_animation, nullptr);
    EXPECT_EQ(nameOf(spr->m_firstFrame), "Sprites/spr_0");
    ASSERT_NE(sprites->BeginSpriteQuad(spr), nullptr);
    // The expected names fit two frames: -3 has magnitude 3, and 3 % 2 = 1; 5 % 2 = 1; -4 gives 0.
    // INT32_MIN is the edge case, because its magnitude 2147483648 does not fit in int32_t; it is
    // even, so frame 0 is due.
    for (const auto& [imageIndex, frame] : std::vector<std::pair<int32_t, std::string>>{
             {0, "Sprites/spr_0"}, {-3, "Sprites/spr_1"}, {5, "Sprites/spr_1"}, {-4, "Sprites/spr_0"}, {INT32_MIN, "Sprites/spr_0"}}) {
        sprites->SetQuadFrame(spr, imageIndex);
        EXPECT_EQ(quadFrame(*sprites, spr), frame) << imageIndex;
    }
}

TEST_F(SpriteManagerTest, SpritesOutsideTheTableOrWithoutAtlasDrawNothing)
{
    EXPECT_EQ(sprites->GetSprite(900, false), nullptr);
    EXPECT_EQ(sprites->GetSprite(-1, false), nullptr);
    EXPECT_EQ(sprites->GetSprite(50, false), nullptr); // not in the tables
    // A sprite that is in the table but has no atlas still yields an object, unlike an index
    // outside the table. Its index of -1 and null pointers mark it as undrawable, and
    // BeginSpriteQuad answers null for it.
    shell::LoadedSprite* bare = sprites->GetSprite(SpriteWorld::kBare, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_spriteIndex, -1);
    EXPECT_EQ(bare->m_texture, nullptr);
    EXPECT_EQ(bare->m_firstFrame, nullptr);
    EXPECT_EQ(sprites->BeginSpriteQuad(bare), nullptr);
    // Neither the sprite without an atlas nor a null handle may leave a half-filled quad in the
    // batch, so the count has to stay at zero.
    draw_sprite(gml::GetSpriteHandle(SpriteWorld::kBare), 0, 0, 0);
    draw_sprite(nullptr, 0, 0, 0);
    EXPECT_EQ(sprites->GetQuadCount(), 0u);
}

TEST_F(SpriteManagerTest, ASpriteWhoseAtlasCannotBeLoadedAsksToQuitNamingBoth)
{
    vtest::LogCapture log;
    EXPECT_EQ(sprites->GetSprite(SpriteWorld::kLost, true), nullptr);
    EXPECT_TRUE(world.m_quitRequested);
    bool named = false;
    // The whole message is compared, newline included, so a change to its wording must be made
    // here too.
    for (const auto& line : log.lines)
        named |= line.second == "Sprite 3 (lost) cannot be made: its atlas gone is not loaded\n";
    EXPECT_TRUE(named);
}

TEST_F(SpriteManagerTest, UnheldSpritesAreFreedAndTheirAtlasCountLowered)
{
    // The atlas count goes up once per loaded sprite, not once per GetSprite call. Passing true
    // makes the caller a holder of the sprite; passing false only looks it up, loading it if
    // needed.
    shell::AtlasRecord* main = world.m_atlases.GetAtlas(0, false);
    shell::LoadedSprite* held = sprites->GetSprite(SpriteWorld::kTri, true);
    ASSERT_NE(sprites->GetSprite(SpriteWorld::kSpr, false), nullptr);
    EXPECT_EQ(main->m_useCount, 2);
    // Only kTri has a holder, so kSpr is freed and the count falls from 2 to 1. The held sprite
    // must keep its address, because callers keep the raw pointer.
    sprites->ReleaseUnreferenced();
    EXPECT_EQ(main->m_useCount, 1);
    EXPECT_EQ(sprites->GetSprite(SpriteWorld::kTri, false), held);
    shell::LoadedSprite* again = sprites->GetSprite(SpriteWorld::kSpr, false);
    ASSERT_NE(again, nullptr);
    // A sprite loaded without a holder has a count of 1, which is the table's own reference.
    EXPECT_EQ(again->m_refCount, 1);
    EXPECT_EQ(main->m_useCount, 2);
    sprites->ReleaseSprite(SpriteWorld::kTri); // back to the table's own reference
    sprites->ReleaseSprite(SpriteWorld::kTri);
    // The second release takes away the table's reference and frees kTri, so the atlas is left
    // with kSpr as its one user. A further release, or one of index -1, must do no harm.
    EXPECT_EQ(main->m_useCount, 1);
    sprites->ReleaseSprite(SpriteWorld::kTri); // nothing left to release
    sprites->ReleaseSprite(-1);
}

TEST_F(SpriteManagerTest, FramesComeFromTheAnimationOrElseFromASubTextureOfTheSpritesShortName)
{
    struct Case
    {
        int32_t sprite;
        const char* firstFrame; // "" none
        bool animated;
    } cases[] = {
        {SpriteWorld::kDoor, "/Sprites/Door_0", false}, // no animation: the short name "Door"
        {SpriteWorld::kEmpty, "", false},               // an animation without frames is no match
        {SpriteWorld::kFar, "", false},                 // nor one whose first frame is past the atlas
        {SpriteWorld::kLate, "Sprites/Late_0", true},
    };
    for (const Case& c : cases) {
        shell::LoadedSprite* sprite = sprites->GetSprite(c.sprite, false);
        ASSERT_NE(sprite, nullptr) << c.sprite;
        EXPECT_EQ(nameOf(sprite->m_firstFrame), c.firstFrame) << c.sprite;
        EXPECT_EQ(sprite->m_animation != nullptr, c.animated) << c.sprite;
    }
    // A later frame past the rectangles draws the first one.
    shell::LoadedSprite* late = sprites->GetSprite(SpriteWorld::kLate, false);
    // Frame 1 of this animation points past the atlas's rectangles, so the quad has to fall back
    // to frame 0 and not read beyond the array.
    ASSERT_NE(sprites->BeginSpriteQuad(late), nullptr);
    sprites->SetQuadFrame(late, 1);
    EXPECT_EQ(quadFrame(*sprites, late), "Sprites/Late_0");
}

// With sine 1 and cosine 0 an offset (x, y) from the origin becomes (-y, x), y counting upward.
// The top-left corner lies at (-8, 4), turns to (-4, -8) and lands at (96, -58). The vertices run
// top-left, bottom-left, top-right, bottom-right, and the top ones take the larger v, 0.5 +
// 0.0625.
TEST(SpriteVertices, CornersTurnAboutTheOriginAndTakeTheirTextureCorners)
{
    shell::SpriteQuad quad = {};
    quad.m_originX = 8;
    quad.m_originY = 4;
    quad.m_width = 16;
    quad.m_height = 8;
    quad.m_x = 100;
    quad.m_y = -50; // GML y 50
    quad.m_sine = 1;
    quad.m_cosine = 0;
    quad.m_u = 0.25f;
    quad.m_v = 0.5f;
    quad.m_du = 0.125f;
    quad.m_dv = 0.0625f;
    quad.m_depth = -4;
    // Sixteen different values, one per corner and channel, so that a swapped corner or channel
    // shows up in the checked bytes.
    for (int corner = 0; corner < 4; ++corner)
        for (int c = 0; c < 4; ++c)
            quad.m_colors[corner][c] = float(corner * 4 + c) / 16.0f;
    shell::SpriteVertex vertices[4];
    shell::buildQuadVertices(quad, vertices);
    const float expected[4][5] = {{96, -58, 0.25f, 0.5625f},
                                  {104, -58, 0.25f, 0.5f},
                                  {96, -42, 0.375f, 0.5625f},
                                  {104, -42, 0.375f, 0.5f}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(vertices[corner].m_position[0], expected[corner][0]) << corner;
        EXPECT_EQ(vertices[corner].m_position[1], expected[corner][1]) << corner;
        EXPECT_EQ(vertices[corner].m_position[2], -4.0f) << corner;
        EXPECT_EQ(vertices[corner].m_st[0], expected[corner][2]) << corner;
        EXPECT_EQ(vertices[corner].m_st[1], expected[corner][3]) << corner;
        // 255 / 16 = 15.94 a step: the nearest byte.
        EXPECT_EQ(vertices[corner].m_color[0], std::lround(corner * 4 * 255 / 16.0)) << corner;
        EXPECT_EQ(vertices[corner].m_color[3], std::lround((corner * 4 + 3) * 255 / 16.0)) << corner;
    }
}

TEST_F(SpriteManagerTest, DrawSpriteExtTurnsByTheSineTableAndScalesAboutTheOrigin)
{
    gml::GMLColor white{1, 1, 1};
    std::vector<shell::SpriteQuad> quads;
    for (double rot : {370.0, 10.0, -90.0}) {
        draw_sprite_ext(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 10, 20, 2, 0.5, rot, white, 0.5);
        // The quad is copied, so it stays as it was when later draws add to the batch.
        quads.push_back(sprites->GetQuad(sprites->GetQuadCount() - 1));
    }
    // 370 and 10 degrees are the same direction and must give exactly equal values, hence no
    // tolerance.
    EXPECT_EQ(quads[0].m_sine, quads[1].m_sine);
    EXPECT_EQ(quads[0].m_cosine, quads[1].m_cosine);
    EXPECT_EQ(quads[0].m_angle, quads[1].m_angle);
    EXPECT_EQ(quads[2].m_sine, -1.0f);
    // The sprite is 16 by 8 with its origin at (8, 4). Scales of 2 and 0.5 make it 32 by 4 and
    // move the origin to (16, 2), so the turn is still about the same point of the picture. GML's
    // y of 20 is stored as -20.
    EXPECT_EQ(quads[2].m_width, 32.0f);
    EXPECT_EQ(quads[2].m_height, 4.0f);
    EXPECT_EQ(quads[2].m_originX, 16.0f);
    EXPECT_EQ(quads[2].m_originY, 2.0f);
    EXPECT_EQ(quads[2].m_y, -20.0f);
    EXPECT_EQ(quads[2].m_colors[1][3], 0.5f);
    EXPECT_EQ(quads[2].m_depth, -4.0f);

    // subimg 7 of three frames is frame 1.
    draw_sprite(gml::GetSpriteHandle(SpriteWorld::kTri), 7, 0, 0);
    const shell::SpriteQuad& tri = sprites->GetQuad(sprites->GetQuadCount() - 1);
    shell::LoadedSprite* loaded = sprites->GetSprite(SpriteWorld::kTri, false);
    // A frame number is not an index into the atlas: m_subTextureIDs maps it to one. The expected
    // rectangle is therefore looked up in two steps.
    const PSubTextureInfo& second =
        loaded->m_animation->m_textureAtlasInfo->m_subTextures.m_els[loaded->m_animation->m_subTextureIDs.m_els[1]];
    EXPECT_EQ(tri.m_u, second.m_uOrigin);
    EXPECT_EQ(tri.m_v, second.m_vOrigin);
    EXPECT_EQ(tri.m_colors[2][0], 1.0f);
}

// A stretched sprite stands unturned from its top-left corner, opaque white whatever its slot of
// the batch held before.
TEST_F(SpriteManagerTest, AStretchedSpriteFillsItsSizeFromItsCornerInOpaqueWhite)
{
    // Leaves a turned, red, quarter-opaque quad behind, so any field the stretched draw fails to
    // set would show its old value.
    draw_sprite_ext(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 0, 0, 1, 1, 45, gml::GMLColor{1, 0, 0}, 0.25);
    sprites->Flush(); // the next quad takes the same slot
    draw_sprite_stretched(gml::GetSpriteHandle(SpriteWorld::kSpr), 1, 10, 20, 30, 40);
    ASSERT_EQ(sprites->GetQuadCount(), 1u);
    const shell::SpriteQuad& quad = sprites->GetQuad(0);
    EXPECT_EQ(quad.m_x, 10.0f);
    EXPECT_EQ(quad.m_y, -20.0f);
    EXPECT_EQ(quad.m_width, 30.0f);
    EXPECT_EQ(quad.m_height, 40.0f);
    EXPECT_EQ(quad.m_originX, 0.0f);
    EXPECT_EQ(quad.m_originY, 0.0f);
    EXPECT_EQ(quad.m_sine, 0.0f);
    EXPECT_EQ(quad.m_cosine, 1.0f);
    EXPECT_EQ(quad.m_depth, shell::SpriteManager::kDefaultDepth);
    for (const float* corner : quad.m_colors)
        EXPECT_EQ(std::vector<float>(corner, corner + 4), std::vector<float>(4, 1.0f));
    draw_sprite_stretched(nullptr, 0, 0, 0, 1, 1);
    EXPECT_EQ(sprites->GetQuadCount(), 1u);
}

// The table index of an angle that is not finite would be no integer: it turns nothing.
TEST_F(SpriteManagerTest, AnAngleThatIsNotFiniteTurnsNothing)
{
    for (double rot : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        draw_sprite_ext(gml::GetSpriteHandle(SpriteWorld::kSpr), 0, 0, 0, 1, 1, rot, gml::GMLColor{1, 1, 1}, 1);
        // The drawn quad is still added to the batch; just its turn is replaced by angle 0, with
        // sine 0 and cosine 1.
        const shell::SpriteQuad& quad = sprites->GetQuad(sprites->GetQuadCount() - 1);
        EXPECT_EQ(quad.m_sine, 0.0f) << rot;
        EXPECT_EQ(quad.m_cosine, 1.0f) << rot;
        EXPECT_EQ(quad.m_angle, 0.0f) << rot;
    }
}

TEST_F(SpriteManagerTest, ASpritesSizeIsItsRecordsAndNoSpriteMeasuresNothing)
{
    gml::ResourceHandle negative(-1), absent(50);
    const struct
    {
        gml::ResourceHandle* sprite;
        double width, height;
    } cases[] = {{gml::GetSpriteHandle(SpriteWorld::kSpr), 16, 8},
                 {gml::GetSpriteHandle(SpriteWorld::kBigDoor), 32, 16},
                 {nullptr, 0, 0},
                 {&negative, 0, 0},
                 {&absent, 0, 0}};
    for (const auto& c : cases) {
        // A null handle has no index to print, so -2 stands for it in a failure message; -1 is
        // already one of the cases.
        EXPECT_EQ(sprite_get_width(c.sprite), c.width) << (c.sprite ? c.sprite->index : -2);
        EXPECT_EQ(sprite_get_height(c.sprite), c.height) << (c.sprite ? c.sprite->index : -2);
    }
}

TEST_F(SpriteManagerTest, BackgroundsFoundInTheirAtlasDrawTheirRegion)
{
    // A background that is not found still gives a region record, so callers must test
    // m_atlasIndex for -1 and not just the pointer.
    const shell::BackgroundRegion* missing = world.m_atlases.GetBackgroundRegion(1, true);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->m_atlasIndex, -1);
    EXPECT_EQ(sprites->BeginBackgroundQuad(1), nullptr);
    const shell::BackgroundRegion* bg = world.m_atlases.GetBackgroundRegion(0, true);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->m_atlasIndex, 0);
    EXPECT_EQ(bg->m_width, 4);
    EXPECT_FLOAT_EQ(bg->m_uPerPixel * 4, bg->m_du);
    ASSERT_NE(sprites->BeginBackgroundQuad(0), nullptr);
    // Takes two pixels by one, starting at pixel (1, 1). The region has two rows, so the part ends
    // at its bottom edge: 2 - 1 - 1 = 0 rows lie below it, and v equals the region's own.
    sprites->SetQuadBackgroundPart(0, 1, 1, 2, 1);
    EXPECT_FLOAT_EQ(sprites->CurrentQuad().m_u, bg->m_u + bg->m_uPerPixel);
    EXPECT_FLOAT_EQ(sprites->CurrentQuad().m_v, bg->m_v); // the lower of its two rows: v counts up
    EXPECT_FLOAT_EQ(sprites->CurrentQuad().m_du, 2 * bg->m_uPerPixel);
    EXPECT_FLOAT_EQ(sprites->CurrentQuad().m_dv, bg->m_vPerPixel);
}

TEST_F(SpriteManagerTest, AtlasesAreUsedByNameAndReleasedOnceNothingUsesThem)
{
    shell::AtlasManager& atlases = world.m_atlases;
    EXPECT_EQ(atlases.FindAtlas("nowhere"), -1);
    EXPECT_EQ(atlases.AcquireAtlas("nowhere"), -1);
    atlases.ReleaseAtlas("nowhere");
    EXPECT_EQ(world.m_clusters.GetLoadedCount(), 0u); // the archive has no sprite effect

    // Acquiring by name loads the atlas, counts one use and returns its index in the table.
    EXPECT_EQ(atlases.AcquireAtlas("doors"), 1);
    shell::AtlasRecord* doors = atlases.GetAtlas(1, false);
    ASSERT_NE(doors->m_cluster, nullptr);
    EXPECT_NE(doors->m_texture, nullptr);
    EXPECT_EQ(doors->m_useCount, 1);
    // The texture lives on in the cluster (and the device): the archive's copy is given back.
    EXPECT_EQ(world.m_archive.GetEntry("GL/AssetScripts/doors.ags.vudad", false).data, nullptr);
    // Released once more than it was acquired: the count must stop at 0 and not wrap or go
    // negative.
    atlases.ReleaseAtlas("doors");
    atlases.ReleaseAtlas("doors");
    EXPECT_EQ(doors->m_useCount, 0);

    const shell::BackgroundRegion* bg = atlases.GetBackgroundRegion(0, true);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(world.m_archive.GetEntry("GL/AssetScripts/main.ags.vudad", false).data, nullptr);
    shell::AtlasRecord* main = atlases.GetAtlas(0, false);
    ASSERT_NE(main->m_cluster, nullptr);
    // Looking up a background region loads its atlas but does not hold it, so main is dropped here
    // along with doors. The records themselves stay in place, which is why the earlier pointers
    // can still be read.
    atlases.ReleaseUnusedAtlases();
    EXPECT_EQ(doors->m_cluster, nullptr);
    EXPECT_EQ(main->m_cluster, nullptr);
    EXPECT_EQ(main->m_texture, nullptr);
    // The region went with its atlas. Asked for without loading, it is not there; that miss is
    // not remembered, so asking again with the load finds it anew.
    const shell::BackgroundRegion* unloaded = atlases.GetBackgroundRegion(0, false);
    ASSERT_NE(unloaded, nullptr);
    EXPECT_EQ(unloaded->m_atlasIndex, -1);
    const shell::BackgroundRegion* again = atlases.GetBackgroundRegion(0, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_atlasIndex, 0);
    EXPECT_NE(main->m_cluster, nullptr);
}

TEST_F(SpriteManagerTest, AMissingAtlasTableIsSkippedAndADamagedOneRefused)
{
    // A separate manager is used so that the failed loads do not disturb the table the world has
    // already read.
    shell::AtlasManager atlases(&world.m_clusters, &world.m_archive, &world.m_tables);
    // An absent file counts as success with an empty table, while a damaged one returns an error.
    // In both cases no atlas may be left behind.
    EXPECT_EQ(atlases.Load("absent.bin"), 0u);
    EXPECT_EQ(atlases.GetAtlasCount(), 0);
    EXPECT_EQ(atlases.GetSpriteAtlas(0), -1);
    // The sprite table read as an atlas table claims more names than it holds.
    vtest::LogCapture log;
    EXPECT_EQ(atlases.Load("vellmark_sprites.bin"), Vudad::Result::InsufficientData);
    EXPECT_EQ(atlases.GetAtlasCount(), 0);
    EXPECT_FALSE(log.lines.empty());
}

// The recorder sees each flush as its uploads; the sprite material's draw follows them.
class SpriteBatchTest : public vtest::RendererTest
{
protected:
    void SetUp() override
    {
        // The renderer has to be set up first, because the manager is made with a pointer to it.
        RendererTest::SetUp();
        sprites = world.makeSprites(&renderer);
        gml::shellServices().sprites = sprites.get();
    }
    void TearDown() override
    {
        gml::shellServices().sprites = nullptr;
        // The manager holds the renderer, so it is destroyed before the base class tears that
        // down.
        sprites.reset();
        RendererTest::TearDown();
    }
    std::vector<const Vudad::PRendering::PRenderCommand*> uploads() const
    {
        // The pointers lead into the renderer's current batch and are good only as long as that
        // batch stands.
        std::vector<const Vudad::PRendering::PRenderCommand*> found;
        for (const auto* record = renderer.getBatchFirst(); record && record != renderer.getBatchEnd(); ++record) {
            if (record->m_opcode == Vudad::PRendering::OpcodeUpdateVertexBuffer)
                found.push_back(record);
        }
        return found;
    }
    void draw(int32_t sprite, int times = 1)
    {
        // Each quad is drawn at x = i, so its place in the drawing order can be read back from its
        // vertices.
        for (int i = 0; i < times; ++i)
            draw_sprite(gml::GetSpriteHandle(sprite), 0, i, 0);
    }

    SpriteWorld world;
    std::unique_ptr<shell::SpriteManager> sprites;
};

TEST_F(SpriteBatchTest, QuadsOfOneTextureGoOutInOneFlushAndEveryTextureChangeFlushes)
{
    sprites->SwapFrame();
    sprites->Flush(); // nothing waits: nothing recorded, no segment used
    EXPECT_EQ(sprites->GetFlushIndex(), 0u);
    EXPECT_EQ(uploads().size(), 0u);
    draw(SpriteWorld::kSpr, 2);
    sprites->Flush();
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0]->word(4).u, 2u * 4 * sizeof(shell::SpriteVertex));
    // The textures alternate over six quads. Each of the five changes sends out the quad before it
    // and the last Flush sends the sixth; with the earlier upload that makes 7.
    for (int i = 0; i < 3; ++i) {
        draw(SpriteWorld::kSpr);
        draw(SpriteWorld::kDoor);
    }
    sprites->Flush();
    EXPECT_EQ(uploads().size(), 7u);
    EXPECT_EQ(sprites->GetFlushIndex(), 7u);
}

TEST_F(SpriteBatchTest, The2049thQuadFlushesTheFullBatchAndEveryVertexGoesOutAtTheDepthTop)
{
    sprites->SwapFrame();
    draw(SpriteWorld::kSpr, 2049);
    sprites->Flush();
    const auto records = uploads();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->word(4).u, 2048u * 4 * sizeof(shell::SpriteVertex));
    EXPECT_EQ(records[1]->word(4).u, 4 * sizeof(shell::SpriteVertex));
    std::vector<float> xs;
    for (const auto* record : records) {
        // In an upload record word 2 is the destination in the segment, word 3 the source vertices
        // and word 4 the size in bytes. The first flush's source is read after the second has run,
        // so the two must not share memory.
        const auto* vertices = static_cast<const shell::SpriteVertex*>(record->word(3).p);
        for (uint32_t v = 0; v < record->word(4).u / sizeof(shell::SpriteVertex); ++v) {
            EXPECT_EQ(vertices[v].m_position[2], -4.0f);
            // The first of each four vertices is the top-left corner, 8 to the left of the drawn
            // position because the sprite's origin is at x = 8.
            if (v % 4 == 0)
                xs.push_back(vertices[v].m_position[0] + 8); // top-left corner of quad i at x = i
        }
    }
    ASSERT_EQ(xs.size(), 2049u);
    for (size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(xs[i], float(i)) << i;
    // The two flushes used the first two segments of this frame's half.
    EXPECT_EQ(records[0]->word(2).p, &sprites->GetSegment(2048)->m_vertexData.m_els[0]);
    EXPECT_EQ(records[1]->word(2).p, &sprites->GetSegment(2049)->m_vertexData.m_els[0]);
}

TEST_F(SpriteBatchTest, Flush2049OfAFrameReusesTheFirstSegmentWithOneLine)
{
    vtest::LogCapture log;
    sprites->SwapFrame();
    // A half has 2048 segments and every flush takes one, so only the last of these flushes has to
    // go back to the first. The flush index keeps counting and does not wrap.
    for (int i = 0; i < 2049; ++i) {
        draw(SpriteWorld::kSpr);
        sprites->Flush();
    }
    EXPECT_EQ(sprites->GetFlushIndex(), 2049u);
    size_t lines = 0;
    for (const auto& line : log.lines)
        lines += line.second.find("segments are reused") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(SpriteBatchTest, AFlushWithoutVertexMemoryDropsItsBatch)
{
    sprites->SwapFrame();
    // Takes up the vertex memory beforehand, so that the flush cannot get room for even one quad.
    ASSERT_NE(world.m_vram.allocate((1u << 20) - 64), nullptr);
    vtest::LogCapture log;
    draw(SpriteWorld::kSpr);
    sprites->Flush();
    EXPECT_EQ(uploads().size(), 0u);
    // The batch is emptied although nothing was uploaded, so the quads do not pile up or get sent
    // by a later flush.
    EXPECT_EQ(sprites->GetQuadCount(), 0u);
    EXPECT_FALSE(log.lines.empty());
}

} // namespace
