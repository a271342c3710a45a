// The shell's frames on llvmpipe, read back from the window: the real application over the
// pixel data (pixels_source.txt), its frames stepped by the test, which sets the draw event of
// the rooms' one instance, the room and the transition between frames. Each test starts the
// engine and stops it again.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/drawing/atlas_manager.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/shape_drawing_manager.h"
#include "app/drawing/sprite_manager.h"
#include "app/drawing/surface_manager.h"
#include "app/rooms/room_manager.h"
#include "app/rooms/transition_renderer.h"
#include "app/splash_screen.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/application_script.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/sdl/window_messages.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/program_dir.h"

namespace {

// The data's sprites, rooms and the test window's size (the rooms' size).
constexpr int32_t kSpr = 0, kWhite = 1, kTexels = 2, kHalf = 3;
constexpr int32_t kFirstRoom = 16, kRedRoom = 17, kBlueRoom = 18;
constexpr int kWidth = 320, kHeight = 240;
constexpr int kFade = 21;

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// What the instance's draw event does this frame.
std::function<void()> g_draw;

void drawEvent(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    if (g_draw)
        g_draw();
}

EventFunction lookUpEvent(int object, unsigned type, int)
{
    return object == 0 && type == EventType::Draw ? drawEvent : nullptr;
}

class ShellPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(m_folder.path());
        std::filesystem::copy_file(vtest::fromProgram(VELLMARK_PIXELS_DATA "/Vellmark.wad"), "Vellmark.wad");
        gml::gameExports().objectEvent = lookUpEvent;
        app = std::make_unique<shell::Application>();
        // As the program starts, over a small window.
        Vudad::constructStaticEngineObjects();
        app->registerClasses();
        Vudad::PFramework::PApplicationOptions& options = app->getOptions();
        options.m_width = kWidth;
        options.m_height = kHeight;
        options.m_msaaSamples = 0;
        // A script attached leaves the frames unpaced; the test steps them itself.
        app->attachScript("Quit()\n", Vudad::PFramework::PScriptSource::Text);
        ASSERT_EQ(Vudad::initializeEngine(), 0u);
        ASSERT_TRUE(Vudad::Platform::initializeVideo());
        window = std::make_unique<Vudad::PFramework::PWindowWin32Base>(&options);
        ASSERT_EQ(window->initialize(nullptr, 0), 0u);
        // The device's core GL calls go through the recording table, which records only when asked.
        dispatch = std::make_unique<vtest::TestDispatch>();
        for (int frame = 0; frame < 100000 && !shell::GetSplashScreen().IsFinished(); ++frame)
            ASSERT_EQ(app->step(), 0u);
        ASSERT_TRUE(shell::GetSplashScreen().IsFinished());
        ASSERT_EQ(app->step(), 0u); // enters the first room
        ASSERT_EQ(app->GetRoomManager()->GetCurrentRoomIndex(), kFirstRoom);
    }

    void TearDown() override
    {
        g_draw = nullptr;
        if (!app)
            return;
        if (Vudad::Platform::Window* main = Vudad::PFramework::getMainWindow())
            Vudad::Platform::sendWindowMessage(main, Vudad::Platform::MessageClose, 0, 0);
        window.reset();
        dispatch.reset();
        Vudad::Platform::terminateVideo();
        Vudad::terminateEngine();
        app.reset();
        std::filesystem::current_path(m_previous);
    }

    // One frame drawn, then the window's pixels, rows bottom first.
    void renderAndRead()
    {
        ASSERT_EQ(app->render(), 0u);
        Vudad::PRendering::PRenderer& renderer = app->getRenderer();
        renderer.submit();
        renderer.finish();
        Vudad::PRenderContextLock lock;
        Vudad::PRendering::PRenderInterface& device = Vudad::PRendering::PRenderInterface::getInstance();
        uint32_t width = 0, height = 0;
        ASSERT_EQ(device.getBackBufferSize(&width, &height, &m_pitch), 0u);
        ASSERT_EQ(width, uint32_t(kWidth));
        ASSERT_EQ(height, uint32_t(kHeight));
        m_pixels.assign(size_t(m_pitch) * height, 0);
        ASSERT_EQ(device.readBackBufferPixels(m_pixels.data()), 0u);
    }
    // The pixel at (x, y), origin top-left, y down.
    Rgb at(int x, int y) const
    {
        const uint8_t* p = &m_pixels[size_t(kHeight - 1 - y) * m_pitch + size_t(x) * 3];
        return {p[0], p[1], p[2]};
    }
    void enter(int32_t room)
    {
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
        ASSERT_EQ(app->step(), 0u);
        ASSERT_EQ(app->GetRoomManager()->GetCurrentRoomIndex(), room);
    }

    std::filesystem::path m_previous = std::filesystem::current_path();
    vtest::TempDir m_folder;
    std::unique_ptr<shell::Application> app;
    std::unique_ptr<vtest::TestDispatch> dispatch;
    std::unique_ptr<Vudad::PFramework::PWindowWin32Base> window;
    std::vector<uint8_t> m_pixels;
    uint32_t m_pitch = 0;
};

// The first room's colour, 0xC08040 as GML writes it.
constexpr Rgb kRoomColour{0x40, 0x80, 0xC0};

TEST_F(ShellPixels, SpritesLandOnTheirTexelsWhereverTheyAreDrawn)
{
    int32_t surface = -1;
    g_draw = [&] {
        draw_sprite(gml::GetSpriteHandle(kWhite), 0, 0, 0);
        draw_sprite(gml::GetSpriteHandle(kTexels), 0, 10, 20);
        draw_sprite(gml::GetSpriteHandle(kHalf), 0, 50, 0);
        draw_sprite(gml::GetSpriteHandle(kSpr), 3, 80, 0);
        draw_sprite(gml::GetSpriteHandle(kSpr), -4, 100, 0);
        // A 64 x 64 surface with the white sprite at its GML (0, 0), shown at (60, 40).
        shell::SurfaceManager& surfaces = *app->GetSurfaceManager();
        shell::SpriteManager& sprites = *app->GetSpriteManager();
        if (surface < 0)
            surface = surfaces.AcquireSurface(64, 64);
        surfaces.SetTarget(surface);
        draw_sprite(gml::GetSpriteHandle(kWhite), 0, 0, 0);
        surfaces.ResetTarget();
        if (shell::SpriteQuad* quad = sprites.BeginSurfaceQuad(surface)) {
            quad->m_width = 64.0f;
            quad->m_height = 64.0f;
            sprites.SetQuadPosition(60.0f, 40.0f);
            sprites.SetQuadColor(1.0f, 1.0f, 1.0f, 1.0f);
            sprites.CommitQuad();
        }
    };
    renderAndRead();
    ASSERT_GE(surface, 0);

    // Room (0, 0) is where the white 4 x 4 starts: its top-left white pixel.
    int ox = -1, oy = -1;
    for (int y = 0; y < kHeight && ox < 0; ++y) {
        for (int x = 0; x < kWidth && ox < 0; ++x) {
            if (at(x, y) == Rgb{255, 255, 255}) {
                ox = x;
                oy = y;
            }
        }
    }
    ASSERT_GE(ox, 0) << "no white sprite";
    EXPECT_EQ(ox, 0); // view 0 shows the room from its top-left corner
    EXPECT_EQ(oy, 0);
    const auto room = [&](int x, int y) { return at(ox + x, oy + y); };
    EXPECT_EQ(at(0, kHeight - 1), kRoomColour); // y goes down the screen, up the world
    for (int y = -1; y < 5; ++y) {
        for (int x = -1; x < 5; ++x) {
            if (ox + x >= 0 && oy + y >= 0) {
                EXPECT_EQ(room(x, y), (x >= 0 && y >= 0 && x < 4 && y < 4 ? Rgb{255, 255, 255} : kRoomColour))
                    << x << "," << y;
            }
        }
    }
    // Every texel of the 32 x 32 sprite at (10, 20), nearest sampled, the image's top row on top.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(room(10 + x, 20 + y), (Rgb{x * 8, y * 8, ((x ^ y) * 8) & 255})) << "texel " << x << "," << y;
    EXPECT_EQ(room(9, 20), kRoomColour);
    EXPECT_EQ(room(42, 52), kRoomColour);
    // White at alpha 128 over the room: their mean, within 1.
    const Rgb half = room(51, 1);
    for (const auto& [got, under] : {std::pair{half.r, kRoomColour.r}, {half.g, kRoomColour.g}, {half.b, kRoomColour.b}})
        EXPECT_NEAR(got, (255 + under) / 2.0, 1.0) << half;
    // Image index 3 of two frames is the second (green), -4 the first (red).
    EXPECT_EQ(room(84, 4), (Rgb{0, 255, 0}));
    EXPECT_EQ(room(104, 4), (Rgb{255, 0, 0}));
    // The surface: white in its top-left 4 x 4 texels, clear (the room shows through) elsewhere.
    EXPECT_EQ(room(60, 40), (Rgb{255, 255, 255}));
    EXPECT_EQ(room(63, 43), (Rgb{255, 255, 255}));
    EXPECT_EQ(room(64, 44), kRoomColour);
    EXPECT_EQ(room(60, 103), kRoomColour);
}

// A quiet frame is drawn straight into the window after its one clear, and holds the very pixels
// of a frame drawn into the frame texture and copied (the path a multisampled window takes). Its
// 20,000 quads of one texture, ten full batches and more vertices than 16-bit indices reach, go
// out in one draw.
TEST_F(ShellPixels, AFrameDrawnStraightIntoTheWindowHoldsThePixelsOfTheCopiedFrame)
{
    g_draw = [] {
        const gml::GMLColor tint = gml::GMLColor::fromBytes(255, 200, 100);
        for (int i = 0; i < 20000; ++i)
            draw_sprite_ext(gml::GetSpriteHandle(kTexels), 0, (i * 37) % kWidth, (i * 53) % kHeight,
                            1.0, 1.0, (i % 5) * 30.0, tint, 0.5 + (i % 2) * 0.5);
    };
    struct Path
    {
        int msaaSamples;
        bool direct;
        size_t clears;
    };
    std::vector<uint8_t> pictures[2];
    size_t draws[2] = {};
    {
        // The draws go through extension entries: fetched again, they are recorded too.
        app->getRenderer().finish();
        Vudad::PRenderContextLock lock;
        ASSERT_EQ(Vudad::PRendering::loadGLExtensions(), 0u);
    }
    const Path paths[2] = {{4, false, 1}, {0, true, 1}};
    for (int i = 0; i < 2; ++i) {
        app->getOptions().m_msaaSamples = paths[i].msaaSamples;
        app->getRenderer().finish();
        vtest::TestDispatch::calls.clear();
        vtest::TestDispatch::recording = true;
        renderAndRead();
        vtest::TestDispatch::recording = false;
        EXPECT_EQ(app->WasFrameDrawnDirect(), paths[i].direct) << i;
        size_t clears = 0;
        for (const std::string& call : vtest::TestDispatch::calls) {
            clears += call.rfind("glClear(", 0) == 0 && call != "glClear(0)"; // a scene begun without clearing
            draws[i] += call.rfind("glDrawRangeElements(", 0) == 0;
        }
        EXPECT_EQ(clears, paths[i].clears) << i;
        pictures[i] = m_pixels;
    }
    app->getOptions().m_msaaSamples = 0;
    EXPECT_TRUE(pictures[0] == pictures[1]);
    EXPECT_EQ(draws[1], 1u);
    EXPECT_EQ(draws[0], 2u); // and the copy
}

// The old room is captured from the window, the new one from the frame; 40 steps fade the old
// out and the new in over black. While a transition runs, frames clear black: the new room is
// blue by what it draws: the white sprite scaled over the room and as far again around it.
TEST_F(ShellPixels, AFadeGoesFromTheOldRoomThroughBlackToTheNewOne)
{
    g_draw = [this] {
        if (app->GetRoomManager()->GetCurrentRoomIndex() == kBlueRoom)
            draw_sprite_ext(gml::GetSpriteHandle(kWhite), 0, -kWidth, -kHeight, kWidth / 2.0, kHeight / 2.0, 0,
                            gml::GMLColor::fromBytes(0, 0, 255), 1.0);
    };
    enter(kRedRoom);
    renderAndRead();
    EXPECT_EQ(at(kWidth / 2, kHeight / 2), (Rgb{255, 0, 0}));

    gml::BuiltinGlobals::transition_kind.assign_int(kFade);
    enter(kBlueRoom); // captures the old image and starts
    ASSERT_TRUE(app->GetTransitionRenderer()->IsActive());
    ASSERT_EQ(app->step(), 0u); // captures the new image
    ASSERT_TRUE(app->GetTransitionRenderer()->HasNewImage());
    const struct
    {
        int step;
        Rgb colour;
    } steps[] = {{0, {255, 0, 0}}, {20, {0, 0, 0}}, {39, {0, 0, int(std::lround(255 * 0.95))}}};
    for (const auto& expected : steps) {
        while (app->GetTransitionRenderer()->GetStep() < expected.step)
            ASSERT_EQ(app->step(), 0u);
        renderAndRead();
        for (const auto& [x, y] : {std::pair{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 1}}) {
            const Rgb got = at(x, y);
            EXPECT_NEAR(got.r, expected.colour.r, 1) << "step " << expected.step << " at " << x << "," << y;
            EXPECT_NEAR(got.g, expected.colour.g, 1) << "step " << expected.step << " at " << x << "," << y;
            EXPECT_NEAR(got.b, expected.colour.b, 1) << "step " << expected.step << " at " << x << "," << y;
        }
    }
    EXPECT_FALSE(app->GetTransitionRenderer()->IsActive());
    EXPECT_EQ(gml::BuiltinGlobals::transition_kind.to_int(), 0);
    renderAndRead();
    EXPECT_EQ(at(kWidth / 2, kHeight / 2), (Rgb{0, 0, 255}));
}

// A kind other than the fade draws nothing for its 40 steps: the cleared frame, then the room.
TEST_F(ShellPixels, AnotherKindShowsFortyClearedFramesThenTheNewRoom)
{
    gml::BuiltinGlobals::transition_kind.assign_int(5);
    enter(kRedRoom);
    ASSERT_EQ(app->step(), 0u); // captures the new image
    int cleared = 0;
    while (app->GetTransitionRenderer()->IsActive() && cleared < 100) {
        renderAndRead();
        EXPECT_EQ(at(kWidth / 2, kHeight / 2), (Rgb{0, 0, 0})) << "step " << cleared;
        ++cleared;
    }
    EXPECT_EQ(cleared, 40);
    EXPECT_EQ(gml::BuiltinGlobals::transition_kind.to_int(), 0);
    renderAndRead();
    EXPECT_EQ(at(kWidth / 2, kHeight / 2), (Rgb{255, 0, 0}));
}

// Shapes and blends over a frame cleared white: each shape is one strip drawn at once, counted by
// the GL draws of the frame.
class ShapePixels : public ShellPixels
{
protected:
    void SetUp() override
    {
        ShellPixels::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        shapes = app->GetShapeDrawingManager();
        ASSERT_NE(shapes, nullptr);
        // Room (0, 0): where a black pixel drawn there lands.
        g_draw = [this] {
            shapes->SetColor(0, 0, 0);
            shapes->FillRectangle(0, 0, 1, 1);
        };
        renderWhite();
        for (int y = 0; y < kHeight && ox < 0; ++y)
            for (int x = 0; x < kWidth && ox < 0; ++x)
                if (at(x, y) == kBlack)
                    ox = x, oy = y;
        ASSERT_GE(ox, 0) << "no black pixel";
        shapes->SetColor(1, 1, 1);
        shapes->SetAlpha(1);
    }
    // A frame cleared white, its strips drawn without indices counted.
    void renderWhite()
    {
        const gml::GMLColor white = gml::GMLColor::fromBytes(255, 255, 255);
        gml::BuiltinGlobals::background_color.assign_color(&white);
        app->getRenderer().finish(); // the frames before, still executing, count no draw here
        vtest::TestDispatch::calls.clear();
        vtest::TestDispatch::recording = true;
        renderAndRead();
        vtest::TestDispatch::recording = false;
        strips = 0;
        for (const std::string& call : vtest::TestDispatch::calls)
            strips += call == vtest::glCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 4) ||
                      call == vtest::glCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 3);
    }
    Rgb room(int x, int y) const { return at(ox + x, oy + y); }
    // The pixels of the room's top-left 40 x 40 that are not white.
    int coloured() const
    {
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                count += !(room(x, y) == kWhite);
        return count;
    }

    static constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
    shell::ShapeDrawingManager* shapes = nullptr;
    int ox = -1, oy = -1;
    size_t strips = 0;
};

TEST_F(ShapePixels, ShapesCoverTheirPixelsAndNoMore)
{
    const shell::ShapeColor black{0, 0, 0, 1};
    // The width lies on one side: from (10, 10) to (20, 10) the line covers row 9 only.
    g_draw = [&] { shapes->DrawLine(10, 10, 20, 10, 1, black, black); };
    renderWhite();
    EXPECT_EQ(strips, 1u);
    for (int x = 10; x < 20; ++x)
        EXPECT_EQ(room(x, 9), kBlack) << x;
    EXPECT_EQ(coloured(), 10);

    shapes->SetColor(0, 0, 0);
    g_draw = [&] { shapes->FillRectangle(5, 5, 3, 2); };
    renderWhite();
    EXPECT_EQ(coloured(), 6);
    EXPECT_EQ(room(5, 5), kBlack);
    EXPECT_EQ(room(7, 6), kBlack);

    g_draw = [&] { shapes->FillTriangle(0, 0, 8, 0, 0, 8); };
    renderWhite();
    EXPECT_EQ(strips, 1u);
    EXPECT_EQ(room(1, 1), kBlack);
    EXPECT_EQ(room(7, 7), kWhite);

    // Nothing to cover: a rectangle of width 0 is drawn and colours nothing; a line without
    // direction is not drawn at all.
    g_draw = [&] { shapes->FillRectangle(5, 5, 0, 4); };
    renderWhite();
    EXPECT_EQ(strips, 1u);
    EXPECT_EQ(coloured(), 0);
    g_draw = [&] { shapes->DrawLine(6, 6, 6, 6, 2, black, black); };
    renderWhite();
    EXPECT_EQ(strips, 0u);
    EXPECT_EQ(coloured(), 0);
}

// More lines than a frame's half of the pool holds: every one is drawn.
TEST_F(ShapePixels, ThreeHundredLinesInAFrameAreAllDrawn)
{
    const shell::ShapeColor black{0, 0, 0, 1};
    g_draw = [&] {
        for (int i = 0; i < 300; ++i)
            shapes->DrawLine(float(i % 100), float(i / 100 * 2 + 1), float(i % 100 + 1), float(i / 100 * 2 + 1), 1,
                             black, black);
    };
    renderWhite();
    EXPECT_EQ(strips, 300u);
    for (int row : {0, 2, 4})
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(room(x, row), kBlack) << x << "," << row;
}

// Normal: source x alpha over the rest; additive: added; subtractive: taken away.
TEST_F(ShapePixels, TheThreeBlendsMixAsTheirPassesSay)
{
    g_draw = [&] {
        shapes->SetColor(1, 0, 0);
        shapes->SetAlpha(0.5f);
        shapes->FillRectangle(0, 0, 4, 4);
        shapes->SetAlpha(1);
        shapes->SetColor(0, 1, 0);
        shapes->FillRectangle(10, 0, 4, 4);
        // An opaque shape goes out without blending; the normal blend holds for the next one.
        shapes->SetColor(0, 0, 1);
        shapes->SetAlpha(0.5f);
        shapes->FillRectangle(30, 0, 4, 4);
        shapes->SetAlpha(1);
        shapes->SelectBlendAdditive();
        shapes->SetColor(1, 0, 0);
        shapes->FillRectangle(10, 0, 4, 4);
        shapes->SelectBlendSubtractive();
        shapes->FillRectangle(20, 0, 4, 4);
        shapes->SelectBlendNormal();
    };
    renderWhite();
    const Rgb half = room(1, 1);
    EXPECT_EQ(half.r, 255);
    EXPECT_NEAR(half.g, 128, 1);
    EXPECT_NEAR(half.b, 128, 1);
    EXPECT_EQ(room(11, 1), (Rgb{255, 255, 0}));
    EXPECT_EQ(room(21, 1), (Rgb{0, 255, 255}));
    const Rgb blue = room(31, 1);
    EXPECT_NEAR(blue.r, 128, 1);
    EXPECT_NEAR(blue.g, 128, 1);
    EXPECT_EQ(blue.b, 255);
}

// A selection draws what waits in the sprite batch first, in the pass it was queued under; with
// nothing waiting it draws nothing.
TEST_F(ShapePixels, ABlendSelectionDrawsTheWaitingSpritesUnderThePreviousBlend)
{
    shell::SpriteManager& sprites = *app->GetSpriteManager();
    uint32_t flushes = 0;
    g_draw = [&] {
        const uint32_t before = sprites.GetFlushIndex();
        shapes->SelectBlendAdditive();
        shapes->SelectBlendSubtractive();
        shapes->SelectBlendNormal();
        flushes = sprites.GetFlushIndex() - before;
    };
    renderWhite();
    EXPECT_EQ(flushes, 0u);
    // Two red sprites at half alpha queued under normal blending, then a subtractive selection.
    g_draw = [&] {
        draw_sprite_ext(gml::GetSpriteHandle(kSpr), 0, 0, 20, 1, 1, 0, gml::GMLColor::fromBytes(255, 255, 255), 0.5);
        draw_sprite_ext(gml::GetSpriteHandle(kSpr), 0, 10, 20, 1, 1, 0, gml::GMLColor::fromBytes(255, 255, 255), 0.5);
        const uint32_t before = sprites.GetFlushIndex();
        shapes->SelectBlendSubtractive();
        flushes = sprites.GetFlushIndex() - before;
        shapes->SelectBlendNormal();
    };
    renderWhite();
    EXPECT_EQ(flushes, 1u);
    for (int x : {1, 11}) {
        const Rgb got = room(x, 21);
        EXPECT_EQ(got.r, 255) << x;
        EXPECT_NEAR(got.g, 128, 1) << x;
        EXPECT_NEAR(got.b, 128, 1) << x;
    }
}

// Room backgrounds through the frame road: room 19 shows the magenta background from its start,
// room 22 the yellow one on another atlas, room 23 the yellow one stretched.
TEST_F(ShapePixels, ABackgroundVisibleAtItsRoomsStartIsDrawnInItsFirstFrame)
{
    constexpr int32_t kMagentaRoom = 19, kYellowRoom = 22, kStretchedRoom = 23;
    constexpr int32_t kMagentaAtlas = 1, kYellowAtlas = 2;
    constexpr Rgb kMagenta{255, 0, 255}, kYellow{255, 255, 0};
    shell::AtlasManager& atlases = *app->GetAtlasManager();
    g_draw = nullptr;
    enter(kMagentaRoom);
    renderWhite();
    EXPECT_EQ(strips, 1u);
    EXPECT_EQ(room(0, 0), kMagenta);
    EXPECT_EQ(room(7, 7), kMagenta);
    EXPECT_EQ(room(8, 8), kWhite);
    EXPECT_EQ(atlases.GetAtlas(kMagentaAtlas, false)->m_useCount, 2);

    // The next room's background is drawn and the one before gives its atlas back.
    enter(kYellowRoom);
    renderWhite();
    EXPECT_EQ(room(0, 0), kYellow);
    EXPECT_EQ(atlases.GetAtlas(kMagentaAtlas, false)->m_useCount, 0);
    EXPECT_EQ(atlases.GetAtlas(kMagentaAtlas, false)->m_cluster, nullptr);
    EXPECT_EQ(atlases.GetAtlas(kYellowAtlas, false)->m_useCount, 2);

    // Stretched: one use, nothing drawn.
    enter(kStretchedRoom);
    renderWhite();
    EXPECT_EQ(strips, 0u);
    EXPECT_EQ(room(0, 0), kWhite);
    EXPECT_EQ(atlases.GetAtlas(kYellowAtlas, false)->m_useCount, 1);
}


} // namespace
