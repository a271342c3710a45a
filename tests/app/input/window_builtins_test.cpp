// The window and display built-ins over a real application and its framework window on SDL's
// offscreen display.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/input/window_builtins.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/display_modes.h"
#include "engine/platform/sdl/gl_window.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "tests/support/log_capture.h"
#include "tests/support/refusing_display.h"
#include "tests/support/temp_dir.h"

namespace {

using Vudad::PFramework::PWindowWin32Base;

class WindowBuiltins : public ::testing::Test
{
protected:
    // The window is given a pointer to the application's options, so the application has to exist
    // first and outlive it. Video has to be up before createWindow. A failed ASSERT here skips the
    // test body, but TearDown still runs, possibly with no window made.
    void SetUp() override
    {
        gml::GMLPools::Initialize();
        std::filesystem::current_path(m_folder.path());
        app = std::make_unique<shell::Application>();
        ASSERT_TRUE(Vudad::Platform::initializeVideo());
        window = std::make_unique<PWindowWin32Base>(&app->getOptions());
        ASSERT_EQ(window->createWindow(), 0u);
    }
    // Takes things down in the reverse order: the window goes while video is still up and the
    // options it points to are still alive. The working directory moves back before the fixture's
    // members are destroyed, so the temporary folder is no longer the current one when its owner
    // goes.
    void TearDown() override
    {
        window.reset();
        Vudad::Platform::terminateVideo();
        app.reset();
        gml::createGlobalVariableTable();
        std::filesystem::current_path(m_previous);
    }

    // The window's drawable size.
    std::pair<int, int> clientSize() const
    {
        Vudad::Platform::Rect area;
        Vudad::Platform::getWindowClientArea(Vudad::PFramework::getMainWindow(), &area);
        return {area.right - area.left, area.bottom - area.top};
    }

    // Read while the fixture is constructed, before SetUp changes the directory.
    std::filesystem::path m_previous = std::filesystem::current_path();
    vtest::TempDir m_folder;
    // Declared before the window so that member destruction, which runs in reverse, would also
    // release the window first.
    std::unique_ptr<shell::Application> app;
    std::unique_ptr<PWindowWin32Base> window;
};

TEST_F(WindowBuiltins, DisplaySetAllSizesTheWindowAndTakesTheScreensSizeForMinusOne)
{
    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(Vudad::Platform::getScreenSize(&screenWidth, &screenHeight));
    EXPECT_EQ(gml::display_get_width(), screenWidth);
    EXPECT_EQ(gml::display_get_height(), screenHeight);
    // Makes sure the 300 requested below differs from the screen's width, so the two cannot be
    // confused.
    ASSERT_GT(screenWidth, 300);

    vtest::LogCapture log;
    // The fraction is dropped, not rounded: 300.9 gives a width of 300. With -1 for both of the
    // last arguments nothing is logged.
    gml::display_set_all(300.9, 200, -1, -1);
    EXPECT_EQ(app->getOptions().m_width, 300);
    EXPECT_EQ(app->getOptions().m_height, 200);
    EXPECT_EQ(clientSize(), std::make_pair(300, 200));
    EXPECT_TRUE(log.lines.empty());

    // Here -1 as the width takes the screen's, while the height of 100 is used as given. A third
    // or fourth argument other than -1 is reported as a stub, yet the size still applies.
    gml::display_set_all(-1, 100, 60, -1);
    EXPECT_EQ(app->getOptions().m_width, screenWidth);
    EXPECT_EQ(app->getOptions().m_height, 100);
    gml::display_set_all(120, -1, -1, 32);
    EXPECT_EQ(app->getOptions().m_height, screenHeight);
    // The capture has been open since before the first call, which logged nothing, so both lines
    // come from the two later calls.
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.contains(Vudad::MessageTrace, "GML_STUB_ASSERT: display_set_all\n"));
    EXPECT_EQ(app->getOptions().m_fullscreen, 0);
}

// Full screen waits for the next display_set_all; leaving it sets the options' flag back, so the
// window leaves the full-screen mode at the next size.
TEST_F(WindowBuiltins, TheFullScreenFlagTakesEffectAtTheNextDisplaySetAll)
{
    gml::display_set_all(320, 240, -1, -1);
    EXPECT_FALSE(gml::window_get_fullscreen());
    // The getter answers the requested state at once, while the options' flag stays 0 until
    // display_set_all applies it.
    gml::window_set_fullscreen(true);
    EXPECT_TRUE(gml::window_get_fullscreen());
    EXPECT_EQ(app->getOptions().m_fullscreen, 0);
    gml::window_set_fullscreen(true); // unchanged: nothing
    gml::display_set_all(-1, -1, -1, -1);
    EXPECT_EQ(app->getOptions().m_fullscreen, 1);

    gml::window_set_fullscreen(false);
    EXPECT_FALSE(gml::window_get_fullscreen());
    gml::display_set_all(200, 150, -1, -1);
    EXPECT_EQ(app->getOptions().m_fullscreen, 0);
    EXPECT_EQ(clientSize(), std::make_pair(200, 150));
}

// A display without the mode keeps the window windowed, and the built-in answers what the window
// is; the next switch asks again, and a display that has the mode takes it.
TEST_F(WindowBuiltins, AFullScreenTheDisplayRefusedIsNotAnswered)
{
    gml::display_set_all(320, 240, -1, -1);
    {
        // The refusal lasts only as long as this object, so the requests after the block meet a
        // display that has the mode.
        vtest::RefusingDisplay refusing;
        gml::window_set_fullscreen(true);
        gml::display_set_all(-1, -1, -1, -1);
        // The refused request is dropped from both the options and the getter, so asking for full
        // screen again below counts as a change and not as a repeat.
        EXPECT_EQ(app->getOptions().m_fullscreen, 0);
        EXPECT_FALSE(gml::window_get_fullscreen());
    }
    gml::window_set_fullscreen(true);
    EXPECT_TRUE(gml::window_get_fullscreen());
    gml::display_set_all(-1, -1, -1, -1);
    EXPECT_EQ(app->getOptions().m_fullscreen, 1);
    EXPECT_TRUE(gml::window_get_fullscreen());
}

TEST_F(WindowBuiltins, TheDisplaySettingsComeFromTheOptionsGlobals)
{
    // The swap interval follows at once, with no display_set_all in between.
    gml::set_synchronization(true);
    EXPECT_EQ(app->getOptions().m_swapInterval, 1);
    gml::set_synchronization(false);
    EXPECT_EQ(app->getOptions().m_swapInterval, 0);

    // As the checks below show, 1164 holds the full-screen flag, 1158 the width, 1165 the height
    // and 1221 the synchronization. Reals and ints both serve, and a height of 250.5 becomes 250.
    gml::globalVar(1164)->assign_real(0);
    gml::globalVar(1158)->assign_int(400);
    gml::globalVar(1165)->assign_real(250.5);
    gml::globalVar(1221)->assign_int(1);
    gml::apply_display_settings(gml::GMLVarHandle::none(), gml::GMLVarHandle::none());
    EXPECT_FALSE(gml::window_get_fullscreen());
    EXPECT_EQ(clientSize(), std::make_pair(400, 250));
    EXPECT_EQ(app->getOptions().m_swapInterval, 1);

    // Only the flag and the synchronization change; the size globals keep their values. Unlike
    // window_set_fullscreen, this one call also puts full screen into effect, so the options' flag
    // is already 1 afterwards.
    gml::globalVar(1164)->assign_int(1);
    gml::globalVar(1221)->assign_int(0);
    gml::apply_display_settings(gml::GMLVarHandle::none(), gml::GMLVarHandle::none());
    EXPECT_TRUE(gml::window_get_fullscreen());
    EXPECT_EQ(app->getOptions().m_fullscreen, 1);
    EXPECT_EQ(app->getOptions().m_swapInterval, 0);
}

} // namespace
