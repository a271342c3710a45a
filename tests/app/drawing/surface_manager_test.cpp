/*
 * Checks how surfaces are handed out, reused, freed, targeted and drawn by reading the recorded
 * render commands, the log and the target stack, with no device drawing anything. The base fixture
 * brings up an application, its renderer and a surface manager in dependency order. Tests then
 * acquire, release and tick surfaces and look for their traces in the command ring. The derived
 * fixture installs that same manager in the script runtime's services, so the built-ins act on
 * slots the test can inspect directly. Ticks stand in for frame ends, and they decide when a
 * released slot is really free.
 */
#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/sprite_manager.h"
#include "app/drawing/surface_manager.h"
#include "app/drawing/surface_builtins.h"
#include "app/rooms/transition_renderer.h"
#include "engine/core/cluster.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/engine.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/render_command_ring.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/texture_format.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"
#include "gml/services.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/image_clusters.h"

namespace {

using namespace Vudad::PRendering;

// Surfaces of an application made in a folder of its own (no data), over its renderer with the
// render thread running without a device: what they do shows in the recorded commands.
class SurfaceManagerTest : public ::testing::Test
{
protected:
    // The two sizes add up to one allocation of 1.5 MiB: 0x100000 bytes of data and 0x80000 of
    // commands. The renderer is told both sizes along with the block's start.
    static constexpr uint32_t kDataBytes = 0x100000;
    static constexpr uint32_t kCommandBytes = 0x80000;

    // Each step relies on the ones before it: the renderer needs the application and the memory
    // block, and the surface manager is built on the application. A fatal assertion here ends the
    // set-up at once, so later members may still be null.
    void SetUp() override
    {
        std::filesystem::current_path(m_folder.path());
        app = std::make_unique<shell::Application>(); // installs the game's pass types, before the classes
                                                      // are built
        if (!Vudad::isEngineRunning()) {
            // Skipped when the engine is already running in this process, for example when an
            // earlier test started it.
            ASSERT_EQ(Vellmark::DataKit::startEngineClasses(), 0u);
        }
        ASSERT_EQ(Vudad::initializeRenderMutex(), 0u);
        ASSERT_EQ(PRenderThread::getInstance().initialize(), 0u);
        memory = static_cast<uint8_t*>(Vudad::engineAllocate(kDataBytes + kCommandBytes, 16));
        ASSERT_EQ(app->getRenderer().initialize(memory, kDataBytes, kCommandBytes), 0u);
        surfaces = std::make_unique<shell::SurfaceManager>(*app);
        log = std::make_unique<vtest::LogCapture>(); // after the application's own sink
    }
    // Undoes the set-up from the top down. The manager goes while the application it refers to
    // still exists, and the memory block is freed only once the renderer using it has terminated.
    // The working directory is restored before m_folder is destroyed along with the fixture.
    void TearDown() override
    {
        log.reset();
        surfaces.reset();
        PRenderThread::getInstance().terminate();
        app->getRenderer().terminate();
        Vudad::engineFree(memory);
        app->exitApplication();
        app.reset();
        std::filesystem::current_path(m_previous);
    }
    // Steps through the ring in fixed-size records from its start to the write position, so it
    // counts on the ring not having wrapped. The pointers returned lead into the ring itself and
    // are not copies. Call it again after recording more, since the result does not grow.
    std::vector<const PRenderCommand*> recorded(uint32_t opcode) const
    {
        const PRenderCommandRingBuffer& ring = app->getRenderer().getCommandRing();
        std::vector<const PRenderCommand*> found;
        for (const uint8_t* at = ring.getStart(); at < ring.getWritePosition(); at += kRenderCommandSize) {
            const auto* record = reinterpret_cast<const PRenderCommand*>(at);
            if (record->m_opcode == opcode)
                found.push_back(record);
        }
        return found;
    }
    // Compares the whole message, so the text given must include its trailing newline. Counting
    // starts at the end of SetUp, where the capture is made.
    size_t lines(const std::string& text) const
    {
        return std::count_if(log->lines.begin(), log->lines.end(), [&](const auto& line) { return line.second == text; });
    }
    // Surfaces of width 1 to n.
    void fill(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(surfaces->AcquireSurface(i + 1, 4), i);
    }

    // Initialised when the fixture is constructed, before SetUp changes the directory, so it holds
    // the path to return to.
    std::filesystem::path m_previous = std::filesystem::current_path();
    vtest::TempDir m_folder;
    std::unique_ptr<shell::Application> app;
    std::unique_ptr<shell::SurfaceManager> surfaces;
    uint8_t* memory = nullptr;
    Vudad::PCluster m_textures;
    std::unique_ptr<vtest::LogCapture> log;
};

TEST_F(SurfaceManagerTest, ASurfaceFreedAndAskedForAgainInOneFrameIsTakenBackCleared)
{
    const int32_t first = surfaces->AcquireSurface(256, 128);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(surfaces->GetSurfaceWidth(first), 256);
    EXPECT_EQ(surfaces->GetSurfaceHeight(first), 128);
    // Counts scenes whose flags are exactly ClearColor; one that also cleared something else would
    // not count. It reads the ring afresh at each call, so the two counts below can be compared.
    const auto clears = [&] {
        const auto scenes = recorded(OpcodeBeginScene);
        return std::count_if(scenes.begin(), scenes.end(), [](const auto* scene) { return scene->word(2).u == ClearColor; });
    };
    EXPECT_EQ(clears(), 1); // made cleared
    surfaces->ReleaseSurface(first);
    EXPECT_EQ(surfaces->AcquireSurface(256, 128), first);
    EXPECT_EQ(lines("Reusing surface 0 (256x128)\n"), 1u);
    EXPECT_EQ(clears(), 2);
    // Two ticks would free a surface still marked as released, so they show that taking it back
    // cancelled the countdown.
    surfaces->Tick();
    surfaces->Tick();
    EXPECT_NE(surfaces->GetSurfaceSlot(first), nullptr); // in use again: the ticks free nothing
    // Clearing a new surface leaves the target stack at its single entry and no scene open.
    EXPECT_EQ(app->GetRenderTargetDepth(), 1u);
    EXPECT_EQ(app->GetSceneDepth(), 0);
}

TEST_F(SurfaceManagerTest, ASurfaceOfAnotherSizeTakesANewSlotAndTheReleasedOneGoesAfterTwoTicks)
{
    ASSERT_EQ(surfaces->AcquireSurface(256, 128), 0);
    surfaces->ReleaseSurface(0);
    // Slot 0 still holds its 256x128 texture. The heights agree but the widths do not, and reuse
    // needs both to match, so the request moves on to slot 1.
    EXPECT_EQ(surfaces->AcquireSurface(128, 128), 1);
    surfaces->Tick();
    EXPECT_NE(surfaces->GetSurfaceSlot(0), nullptr);
    surfaces->Tick();
    EXPECT_EQ(surfaces->GetSurfaceSlot(0), nullptr);
    EXPECT_EQ(surfaces->GetSurfaceTexture(0), nullptr);
    EXPECT_EQ(surfaces->AcquireSurface(64, 64), 0); // the lowest free slot
}

TEST_F(SurfaceManagerTest, WithEverySlotTakenAnotherSizeGetsNoneEvenAfterTheExtraTick)
{
    fill(shell::SurfaceManager::kSlotCount);
    surfaces->ReleaseSurface(5);
    // Width 500 matches none of the widths 1 to 32, so the released slot 5 cannot be reused as it
    // is. The failing request spends one of that slot's two ticks itself, which is why a single
    // Tick is enough below.
    EXPECT_EQ(surfaces->AcquireSurface(500, 4), -1);
    EXPECT_EQ(lines("No surface of 500x4: all 32 are in use\n"), 1u);
    surfaces->Tick(); // the extra tick took the released one to 1; this one frees it
    EXPECT_EQ(surfaces->AcquireSurface(500, 4), 5);
}

TEST_F(SurfaceManagerTest, SizesOutsideTheDeviceAndSlotsNotInUseAreRefused)
{
    // A zero, a negative and a too large dimension, each refused with one log line, which gives
    // the three lines expected below.
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {4, -1}, {100000, 4}}) {
        EXPECT_EQ(surfaces->AcquireSurface(width, height), -1) << width << "x" << height;
    }
    EXPECT_EQ(log->lines.size(), 3u);
    const size_t pushes = app->GetRenderTargetDepth();
    // -1 and 32 lie just outside the slots; 0 and 31 are the first and last valid ones, but empty.
    // Targeting any of them must push nothing.
    for (int32_t index : {-1, 0, 31, 32}) {
        surfaces->SetTarget(index);
        EXPECT_EQ(surfaces->GetSurfaceSlot(index), nullptr) << index;
    }
    EXPECT_EQ(app->GetRenderTargetDepth(), pushes);
    EXPECT_EQ(surfaces->GetCurrentSurface(), -1);
    surfaces->ResetTarget(); // nothing is the target: nothing happens
    EXPECT_EQ(app->GetRenderTargetDepth(), pushes);
}

TEST_F(SurfaceManagerTest, ASurfaceTargetShowsItsPixelsAndDoesNotNest)
{
    ASSERT_EQ(surfaces->AcquireSurface(64, 32), 0);
    ASSERT_EQ(surfaces->AcquireSurface(16, 16), 1);
    surfaces->SetTarget(0);
    EXPECT_EQ(surfaces->GetCurrentSurface(), 0);
    // The frame's own target plus the surface. The manager is itself the camera pushed with it.
    EXPECT_EQ(app->GetRenderTargetDepth(), 2u);
    EXPECT_EQ(app->GetTopRenderTargetCamera(), surfaces.get());
    // For the 64x32 surface the camera's height is half the surface's, 32 / 2 = 16, and the aspect
    // is 64 / 32 = 2.
    EXPECT_EQ(surfaces->m_height, 16.0f);
    EXPECT_EQ(surfaces->m_aspect, 2.0f);
    // GML (0, 0) is the view's top-left corner: the camera stands at (32, -16).
    const float* transform = surfaces->getLocalToWorldMatrix()->getMatrix().m_elements;
    EXPECT_EQ(transform[8], 32.0f);
    EXPECT_EQ(transform[9], -16.0f);
    surfaces->SetTarget(1); // ignored
    EXPECT_EQ(surfaces->GetCurrentSurface(), 0);
    EXPECT_EQ(app->GetRenderTargetDepth(), 2u);
    surfaces->ResetTarget();
    EXPECT_EQ(surfaces->GetCurrentSurface(), -1);
    EXPECT_EQ(app->GetRenderTargetDepth(), 1u);
}

TEST_F(SurfaceManagerTest, The129thTexturedQuadOfAFrameReusesTheFirstSegmentWithOneLine)
{
    const float white[4] = {1, 1, 1, 1};
    // With 64 segments this draws 2 * 64 + 1 = 129 quads, one more than two for each segment. The
    // draw index counts on to 129 instead of wrapping, while the vertex buffer updates number 64.
    for (uint32_t i = 0; i < 2 * shell::SurfaceManager::kSegmentCount + 1; ++i)
        surfaces->DrawTexturedQuad({nullptr, 0, 0, 8, 8, 0, 0, 1, 1, white});
    EXPECT_EQ(surfaces->GetDrawIndex(), 2 * shell::SurfaceManager::kSegmentCount + 1);
    EXPECT_EQ(recorded(OpcodeUpdateVertexBuffer).size(),
              shell::SurfaceManager::kSegmentCount); // each quad uploaded once
    // Matched by a part of the message, unlike lines(), which needs the full text.
    EXPECT_EQ(std::count_if(log->lines.begin(), log->lines.end(),
                            [](const auto& line) { return line.second.find("segments are reused") != std::string::npos; }),
              1);
    surfaces->ResetDrawIndex();
    EXPECT_EQ(surfaces->GetDrawIndex(), 0u);
}

TEST_F(SurfaceManagerTest, OnlySurfacesInUseBecomeQuads)
{
    shell::SpriteManagerContext context;
    context.m_surfaces = surfaces.get();
    shell::SpriteManager sprites(context);
    ASSERT_EQ(surfaces->AcquireSurface(8, 8), 0);
    // Below the slots, a valid but empty slot, and one past the last: none may start a quad.
    for (int32_t index : {-1, 1, 32})
        EXPECT_EQ(sprites.BeginSurfaceQuad(index), nullptr) << index;
    shell::SpriteQuad* quad = sprites.BeginSurfaceQuad(0);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(sprites.GetCurrentTexture(), surfaces->GetSurfaceTexture(0));
    EXPECT_EQ(quad->m_du, 1.0f);
    EXPECT_EQ(quad->m_dv, 1.0f);
}

// The game's surface built-ins over the manager installed as the runtime's surface slots.
class SurfaceBuiltinsTest : public SurfaceManagerTest
{
protected:
    // The base set-up must run first, because it creates the manager installed here.
    void SetUp() override
    {
        SurfaceManagerTest::SetUp();
        gml::shellServices().surfaces = surfaces.get();
    }
    void TearDown() override
    {
        // Cleared before the base tear-down destroys the manager, so the services never hold a
        // pointer to a dead one.
        gml::shellServices().surfaces = nullptr;
        SurfaceManagerTest::TearDown();
    }
};

// A destroyed surface value gives its slot back; the next surface of that size takes it again.
TEST_F(SurfaceBuiltinsTest, AReleasedSurfacesSlotGoesToTheNextOfItsSize)
{
    {
        // Both values die at the end of this block, which releases slots 0 and 1 before the next
        // request.
        gml::GMLVar first, second;
        first.assign_surface(surface_create(64, 32));
        // Fractions are cut off, not rounded: 16.9 x 8.99 becomes 16 x 8.
        second.assign_surface(surface_create(16.9, 8.99));
        EXPECT_EQ(first.as_surface()->index, 0);
        EXPECT_EQ(second.as_surface()->index, 1);
        EXPECT_EQ(surfaces->GetSurfaceWidth(1), 16);
        EXPECT_EQ(surfaces->GetSurfaceHeight(1), 8);
    }
    gml::GMLVar again;
    // No tick has passed since the release, so slot 0 still has its 64x32 texture and is reused
    // rather than made anew.
    again.assign_surface(surface_create(64, 32));
    EXPECT_EQ(again.as_surface()->index, 0);
    EXPECT_EQ(lines("Reusing surface 0 (64x32)\n"), 1u);
}

// A surface the manager refuses is a record of -1 that targets and draws nothing.
TEST_F(SurfaceBuiltinsTest, ARefusedSurfaceHoldsMinusOneAndDoesNothing)
{
    shell::SpriteManagerContext context;
    context.m_surfaces = surfaces.get();
    shell::SpriteManager sprites(context);
    gml::shellServices().sprites = &sprites;
    // Zero, not a number, a value beyond the range of a 32-bit integer, and a negative fraction.
    // Each must give a record with index -1, not a null one.
    for (const auto& [width, height] : std::vector<std::pair<double, double>>{
             {0, 4}, {std::numeric_limits<double>::quiet_NaN(), 4}, {4, 1e10}, {-4.5, 4}}) {
        gml::GMLVar refused;
        refused.assign_surface(surface_create(width, height));
        ASSERT_NE(refused.as_surface(), nullptr);
        EXPECT_EQ(refused.as_surface()->index, -1) << width << "x" << height;
        surface_set_target(refused.as_surface());
        draw_surface_stretched(refused.as_surface(), 0, 0, 4, 4);
    }
    // The built-ins also accept a null surface and do nothing with it.
    surface_set_target(nullptr);
    draw_surface_stretched(nullptr, 0, 0, 4, 4);
    EXPECT_EQ(app->GetRenderTargetDepth(), 1u);
    EXPECT_EQ(sprites.GetQuadCount(), 0u);
    gml::shellServices().sprites = nullptr;
}

// A second target while one is set is ignored, so one reset returns to the frame's own target.
TEST_F(SurfaceBuiltinsTest, TargetsSetTwiceAndResetOnceLeaveTheFramesTargetCurrent)
{
    gml::GMLVar a, b;
    a.assign_surface(surface_create(64, 32));
    b.assign_surface(surface_create(16, 16));
    surface_set_target(a.as_surface());
    surface_set_target(b.as_surface());
    EXPECT_EQ(surfaces->GetCurrentSurface(), 0);
    // Only the first surface was pushed on top of the frame's target; had the second call pushed
    // too, the depth would be 3 and one reset would not be enough.
    EXPECT_EQ(app->GetRenderTargetDepth(), 2u);
    surface_reset_target();
    EXPECT_EQ(surfaces->GetCurrentSurface(), -1);
    EXPECT_EQ(app->GetRenderTargetDepth(), 1u);
    EXPECT_EQ(app->GetTopRenderTargetCamera(), &app->GetScreenCamera());
    surface_reset_target(); // nothing to return from
    EXPECT_EQ(app->GetRenderTargetDepth(), 1u);
}

TEST_F(SurfaceBuiltinsTest, AStretchedSurfaceIsAnOpaqueWhiteQuadOfItsWholeTexture)
{
    shell::SpriteManagerContext context;
    context.m_surfaces = surfaces.get();
    shell::SpriteManager sprites(context);
    gml::shellServices().sprites = &sprites;
    gml::GMLVar surface;
    surface.assign_surface(surface_create(8, 8));
    // Begun but not committed, so the next quad started gets the same place in the batch with this
    // half-transparent red still in it. The built-in must overwrite the colour, and the count
    // below stays at one.
    ASSERT_NE(sprites.BeginSurfaceQuad(0), nullptr);
    sprites.SetQuadColor(1, 0, 0, 0.5f); // what the batch's slot held before
    draw_surface_stretched(surface.as_surface(), 5, 6, 80, 40);
    ASSERT_EQ(sprites.GetQuadCount(), 1u);
    const shell::SpriteQuad& quad = sprites.GetQuad(0);
    // The y of 6 comes out as -6, because GML counts down the screen and the world counts up.
    EXPECT_EQ(std::vector<float>({quad.m_x, quad.m_y, quad.m_width, quad.m_height, quad.m_originX, quad.m_originY}),
              std::vector<float>({5, -6, 80, 40, 0, 0}));
    // The texture rectangle runs from (0, 0) over the full 1 x 1, and sine 0 with cosine 1 means
    // no rotation.
    EXPECT_EQ(std::vector<float>({quad.m_u, quad.m_v, quad.m_du, quad.m_dv, quad.m_sine, quad.m_cosine}),
              std::vector<float>({0, 0, 1, 1, 0, 1}));
    for (const float* corner : quad.m_colors)
        EXPECT_EQ(std::vector<float>(corner, corner + 4), std::vector<float>(4, 1.0f));
    // The sprite manager is local to the test, so the services must let go of it before it is
    // destroyed.
    gml::shellServices().sprites = nullptr;
}

// The clear colour of the current target, alpha 0, and a clear of it.
TEST_F(SurfaceBuiltinsTest, DrawClearClearsTheCurrentTargetInItsColourWithAlphaZero)
{
    gml::GMLVar surface;
    surface.assign_surface(surface_create(8, 8));
    app->ApplyRenderTarget(); // the frame's scene is open
    surface_set_target(surface.as_surface());
    // Earlier steps may have recorded clear colours of their own, so the test checks that exactly
    // one is added and reads the last.
    const size_t before = recorded(OpcodeSetClearColor).size();
    draw_clear(gml::GMLColor{1.0, 0.5, 0.25});
    const auto colours = recorded(OpcodeSetClearColor);
    ASSERT_EQ(colours.size(), before + 1);
    std::vector<float> colour;
    for (unsigned i = 0; i < 4; ++i)
        colour.push_back(colours.back()->word(PRenderCommand::kFirstArgument + i).f);
    EXPECT_EQ(colour, (std::vector<float>{1.0f, 0.5f, 0.25f, 0.0f}));
    // Masked, since the scene may clear more than the colour.
    EXPECT_EQ(recorded(OpcodeBeginScene).back()->word(2).u & ClearColor, uint32_t(ClearColor));
    surface_reset_target();
}

// Leaving a surface ends its scene, so none is open when the frame's target is cleared again:
// the clear still takes the colour given, not the room's.
TEST_F(SurfaceBuiltinsTest, DrawClearRightAfterLeavingASurfaceClearsInTheColourGiven)
{
    // Green differs from the colour passed to draw_clear, so a clear that fell back to the room's
    // background would show up in the recorded values.
    gml::GMLColor green{0.0, 1.0, 0.0}, black{0.0, 0.0, 0.0};
    gml::BuiltinGlobals::background_color.assign_color(&green);
    gml::GMLVar surface;
    surface.assign_surface(surface_create(8, 8));
    app->ApplyRenderTarget();
    surface_set_target(surface.as_surface());
    // Opens the surface's scene; without it the reset below would have no scene to end and the
    // case would not arise.
    app->EnsureRenderTargetApplied(); // as drawing on the surface does
    surface_reset_target();
    ASSERT_EQ(app->GetSceneDepth(), 0);
    draw_clear(gml::GMLColor{1.0, 0.5, 0.25});
    const auto colours = recorded(OpcodeSetClearColor);
    ASSERT_FALSE(colours.empty());
    std::vector<float> colour;
    for (unsigned i = 0; i < 4; ++i)
        colour.push_back(colours.back()->word(PRenderCommand::kFirstArgument + i).f);
    EXPECT_EQ(colour, (std::vector<float>{1.0f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(recorded(OpcodeBeginScene).back()->word(2).u & ClearColor, uint32_t(ClearColor));
    // The background colour is a global that outlives this test, so it is not left green for those
    // that follow.
    gml::BuiltinGlobals::background_color.assign_color(&black);
}

// The fade without a device: which steps draw, when it ends, what it gives back.
TEST_F(SurfaceManagerTest, ATransitionStepsThroughItsCountAndGivesItsImagesBack)
{
    // The texture is given its size and format by hand, with no image data behind it; the captures
    // only need something 8 x 4 to copy from.
    auto* texture = static_cast<PTexture2D*>(m_textures.create(Vudad::getClassDescriptor<PTexture2D>(), 1));
    ASSERT_NE(texture, nullptr);
    texture->setDimensionsAndFormat(8, 4, findTextureFormat("RGBA8"), 1);
    for (int32_t kind : {21, 5}) {
        shell::TransitionRenderer transition(surfaces.get());
        transition.ReleaseImages(); // nothing captured: nothing to give back
        transition.CaptureOldImage(texture);
        transition.Start(kind, 40);
        EXPECT_TRUE(transition.IsActive());
        EXPECT_FALSE(transition.HasNewImage());
        transition.CaptureNewImage(texture);
        EXPECT_TRUE(transition.HasNewImage());
        // The old image takes slot 0 and the new one slot 1, each the size of the texture
        // captured.
        EXPECT_EQ(surfaces->GetSurfaceWidth(0), 8);
        EXPECT_EQ(surfaces->GetSurfaceHeight(1), 4);
        // Set back to 0 so that only quads drawn by the steps are counted, not any drawn while
        // capturing.
        surfaces->ResetDrawIndex();
        // Starts at 1 because the Step that returns true ends the loop without an increment: 39
        // false results and one true make 40. The assertion inside keeps a transition that never
        // ends from looping forever.
        int32_t steps = 1;
        for (; !transition.Step(); ++steps)
            ASSERT_LT(steps, 40);
        EXPECT_EQ(steps, 40) << kind;
        // Kind 21 draws one quad a step; any other kind none.
        EXPECT_EQ(surfaces->GetDrawIndex(), kind == 21 ? 40u : 0u) << kind;
        EXPECT_FALSE(transition.IsActive());
        EXPECT_EQ(transition.GetKind(), 0);
        // A released slot needs two ticks to empty. This shows that the transition gave both
        // images back, and leaves slots 0 and 1 free for the next kind.
        surfaces->Tick();
        surfaces->Tick();
        EXPECT_EQ(surfaces->GetSurfaceSlot(0), nullptr);
        EXPECT_EQ(surfaces->GetSurfaceSlot(1), nullptr);
    }
    // The alpha falls to 0 at the middle step, 40 / 2 = 20, and rises again: (39 - 20) / 20 = 0.95
    // at the last step, so it ends just short of 1.
    for (const auto& [step, alpha] : std::vector<std::pair<int32_t, float>>{{0, 1.0f}, {20, 0.0f}, {39, 0.95f}})
        EXPECT_FLOAT_EQ(shell::TransitionRenderer::FadeAlpha(step, 40), alpha) << step;
    // The cluster is a fixture member and outlives the renderer and application, which TearDown
    // ends, so the texture is deleted here while both still exist.
    m_textures.deleteAllInstances();
}

} // namespace
