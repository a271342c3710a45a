// The shell's frames on llvmpipe, read back from the window: the real application over the
// pixel data (pixels_source.txt), its frames stepped by the test, which sets the draw event of
// the rooms' one instance, the room and the transition between frames. One start per test
// program run: the engine starts once per process.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/drawing_builtins.h"
#include "app/room_manager.h"
#include "app/splash_screen.h"
#include "app/sprite_manager.h"
#include "app/surface_manager.h"
#include "app/transition_renderer.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/application_script.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/sdl/window_messages.h"
#include "engine/rendering/gl/render_interface.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "tests/support/temp_dir.h"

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
        std::filesystem::copy_file(VELLMARK_PIXELS_DATA "/Vellmark.wad", "Vellmark.wad");
        gml::installObjectEvents(lookUpEvent);
        app = std::make_unique<Application>();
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
        for (int frame = 0; frame < 100000 && !GetSplashScreen().IsFinished(); ++frame)
            ASSERT_EQ(app->step(), 0u);
        ASSERT_TRUE(GetSplashScreen().IsFinished());
        ASSERT_EQ(app->step(), 0u); // enters the first room
        ASSERT_EQ(app->GetRoomManager()->GetCurrentRoomIndex(), kFirstRoom);
    }

    void TearDown() override
    {
        g_draw = nullptr;
        if (Vudad::Platform::Window* main = Vudad::PFramework::getMainWindow())
            Vudad::Platform::sendWindowMessage(main, Vudad::Platform::MessageClose, 0, 0);
        window.reset();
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
    std::unique_ptr<Application> app;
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
        SurfaceManager& surfaces = *app->GetSurfaceManager();
        SpriteManager& sprites = *app->GetSpriteManager();
        if (surface < 0)
            surface = surfaces.AcquireSurface(64, 64);
        surfaces.SetTarget(surface);
        draw_sprite(gml::GetSpriteHandle(kWhite), 0, 0, 0);
        surfaces.ResetTarget();
        if (SpriteQuad* quad = sprites.BeginSurfaceQuad(surface)) {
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

} // namespace
