#include <gtest/gtest.h>

#include "engine/framework/display_modes.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/display_modes.h"
#include "engine/platform/sdl/window_messages.h"
#include "engine/rendering/gl/window_context.h"
#include "tests/engine/framework/framework_fixture.h"
#include "tests/support/refusing_display.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

using Window = vtest::WindowedApplicationTest;

// Takes and dispatches every message waiting; true when a quit message was among them.
bool pumpMessages()
{
    Platform::WindowMessageRecord record{nullptr, Platform::MessageNone, 0, 0};
    bool quit = false;
    while (Platform::peekWindowMessage(&record, true)) {
        Platform::dispatchWindowMessage(record);
        quit = quit || record.message == Platform::MessageQuit;
    }
    return quit;
}

} // namespace

TEST_F(Window, StartUpCreatesTheWindowContextAndApplication)
{
    start();
    Platform::Window* main = getMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(window->getGLContext(), nullptr);
    EXPECT_EQ(app.getWindowContext(), &getWindowContextRecord());
    EXPECT_EQ(getWindowContextRecord().m_window, main);
    EXPECT_EQ(getWindowContextRecord().m_width, 64);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"initApplication", "initScene"}));
    int width = 0, height = 0;
    Platform::getDrawableSize(main, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
}

// The headless display reports a single 0x0 mode: nothing to keep, so full screen keeps the size.
TEST_F(Window, FullScreenWithoutUsableModesKeepsTheRequestedSize)
{
    app.getOptions().m_fullscreen = 1;
    start({}, 800, 600);
    if (window->getDisplayModeCount() != 0)
        GTEST_SKIP() << "this display reports usable modes";
    EXPECT_EQ(app.getOptions().m_width, 800);
    EXPECT_EQ(app.getOptions().m_height, 600);
}

// The game refuses a size larger than the display offers only once it runs: the first window is
// already held to that bound, with one line, and the context and options take the size it got.
TEST_F(Window, ACommandLineSizeLargerThanTheDisplayOffersStartsAtTheLargestOffered)
{
    start({"-resolution=16384x16384"});
    int displayWidth = 0, displayHeight = 0;
    Platform::getScreenSize(&displayWidth, &displayHeight);
    const PDisplaySize largest = largestOfferedSize(displayWidth, displayHeight);
    ASSERT_LT(largest.m_width, 16384);
    ASSERT_LT(largest.m_height, 16384);
    int width = 0, height = 0;
    Platform::getDrawableSize(getMainWindow(), &width, &height);
    EXPECT_EQ(width, largest.m_width);
    EXPECT_EQ(height, largest.m_height);
    EXPECT_EQ(app.getOptions().m_width, largest.m_width);
    EXPECT_EQ(app.getOptions().m_height, largest.m_height);
    EXPECT_EQ(getWindowContextRecord().m_width, largest.m_width);
    EXPECT_EQ(getWindowContextRecord().m_height, largest.m_height);
    const std::string bound = std::to_string(largest.m_width) + " x " + std::to_string(largest.m_height);
    EXPECT_TRUE(
        log.contains(Vudad::MessageWarning, "Window: 16384 x 16384 is larger than the display offers (" +
                                                bound + " at most): the window starts at " + bound + "\n"));
    EXPECT_EQ(log.countContaining("larger than the display offers"), 1u);
}

TEST_F(Window, MessagesReachTheApplication)
{
    start();
    Platform::Window* main = getMainWindow();
    ASSERT_EQ(app.step(), 0u);
    app.calls.clear();

    // A minimised window keeps its size; a restored one takes its client size and resizes.
    app.getOptions().m_width = 1;
    Platform::postWindowMessage(main, Platform::MessageSize, Platform::SizeMinimized, 0);
    pumpMessages();
    ASSERT_EQ(app.step(), 0u);
    EXPECT_EQ(app.getOptions().m_width, 1);
    EXPECT_EQ(app.count("resize"), 0);
    Platform::postWindowMessage(main, Platform::MessageSize, Platform::SizeRestored, 0);
    pumpMessages();
    EXPECT_EQ(app.getOptions().m_width, 64);
    EXPECT_EQ(app.getOptions().m_height, 48);
    ASSERT_EQ(app.step(), 0u);
    EXPECT_EQ(app.count("resize"), 1);

    // A desktop may deliver focus changes of its own as well.
    const int gained = app.focusGainedCount;
    const int lost = app.focusLostCount;
    Platform::postWindowMessage(main, Platform::MessageSetFocus, 0, 0);
    Platform::postWindowMessage(main, Platform::MessageKillFocus, 0, 0);
    pumpMessages();
    EXPECT_GE(app.focusGainedCount, gained + 1);
    EXPECT_GE(app.focusLostCount, lost + 1);

    deviceReenumerationFlag() = 0;
    Platform::postWindowMessage(main, Platform::MessageDeviceChange, Platform::DeviceRemoveComplete, 0);
    pumpMessages();
    EXPECT_EQ(deviceReenumerationFlag(), 0);
    Platform::postWindowMessage(main, Platform::MessageDeviceChange, Platform::DeviceArrival, 0);
    pumpMessages();
    EXPECT_EQ(deviceReenumerationFlag(), 1);
}

// Only an X11 display lets the window into another program's: elsewhere the command line's host
// and a host's message are each told in one line, and the window stays its own.
TEST_F(Window, WithoutX11AHostIsToldUnavailable)
{
    start({"-host=x1234"});
    Platform::Window* main = getMainWindow();
    if (Platform::getForeignWindowHandle(main) != 0)
        GTEST_SKIP() << "this display reaches other programs' windows";
    const uint32_t hostMessage = Platform::registerWindowMessage("VUDADMSG_HOSTHWND");
    ASSERT_NE(hostMessage, 0u);
    Platform::postWindowMessage(main, hostMessage, 5678, 9);
    pumpMessages();
    for (const char* host : {"1234", "5678"})
        EXPECT_TRUE(log.contains(Vudad::MessageWarning,
                                 std::string("The host window ") + host +
                                     " is not available: only an X11 display lets the game into another program's "
                                     "window; it keeps its own window\n"))
            << host;
    EXPECT_EQ(log.countContaining("The host window"), 2u);
    EXPECT_EQ(hostState().m_hosted, 0);
    EXPECT_EQ(getMainWindow(), main);
}

// Any client of the display may offer hosts without end: the refused ones are told a few times,
// then once that the rest go untold.
TEST_F(Window, RefusedHostOffersAreToldABoundedNumberOfTimes)
{
    start();
    Platform::Window* main = getMainWindow();
    if (Platform::getForeignWindowHandle(main) != 0)
        GTEST_SKIP() << "this display reaches other programs' windows";
    const uint32_t hostMessage = Platform::registerWindowMessage("VUDADMSG_HOSTHWND");
    for (uintptr_t host = 1; host <= 100; ++host)
        Platform::postWindowMessage(main, hostMessage, host, 0);
    pumpMessages();
    EXPECT_EQ(log.countContaining("The host window"), size_t(kMostToldHostRefusals));
    EXPECT_EQ(log.countContaining("Further host windows the game cannot use are not told"), 1u);
    EXPECT_EQ(hostState().m_hosted, 0);
}

TEST_F(Window, CloseTerminatesDestroysAndQuits)
{
    start();
    Platform::Window* main = getMainWindow();
    Platform::postWindowMessage(main, Platform::MessageClose, 0, 0);
    Platform::postWindowMessage(main, Platform::MessageClose, 0, 0); // reaches no window any more
    EXPECT_TRUE(pumpMessages());
    EXPECT_EQ(app.count("exitScene"), 1);
    EXPECT_EQ(getMainWindow(), nullptr);
    EXPECT_EQ(window->getGLContext(), nullptr);
}

TEST_F(Window, AFailingTerminateStillDestroysTheWindow)
{
    start();
    app.failures["exitApplication"] = 5;
    Platform::sendWindowMessage(getMainWindow(), Platform::MessageClose, 0, 0);
    EXPECT_TRUE(log.contains(3, "PWindowWin32Base::onClose: An error occurred closing the window on Win32.\n"));
    EXPECT_EQ(getMainWindow(), nullptr);
    EXPECT_TRUE(pumpMessages());
}

TEST_F(Window, TheClientRectangleIsInScreenCoordinates)
{
    start();
    Platform::Rect outer, client;
    Platform::getWindowOuterRect(getMainWindow(), &outer);
    getWindowClientRect(getMainWindow(), &client, 1);
    EXPECT_EQ(client.left, outer.left);
    EXPECT_EQ(client.top, outer.top);
    EXPECT_EQ(client.right - client.left, 64);
    EXPECT_EQ(client.bottom - client.top, 48);
}

TEST_F(Window, ChangingToWindowedCentresAndFlagsAResize)
{
    start();
    ASSERT_EQ(app.step(), 0u);
    app.calls.clear();
    window->changeDisplayMode(100, 80, 0);
    EXPECT_EQ(app.getOptions().m_width, 100);
    EXPECT_EQ(app.getOptions().m_height, 80);
    ASSERT_EQ(app.step(), 0u);
    EXPECT_EQ(app.count("resize"), 1);
    const Platform::Rect area = Platform::getWorkArea();
    Platform::Rect outer;
    Platform::getWindowOuterRect(getMainWindow(), &outer);
    EXPECT_EQ(outer.left, area.left + ((area.right - area.left) >> 1) - 50);
}

// A display without the mode refuses the switch: the window is left as it was, the game says so in
// one line and the window stays windowed, bordered and shown at the asked size.
TEST_F(Window, ARefusedFullScreenSaysSoAndStaysWindowed)
{
    start();
    Platform::Window* main = getMainWindow();
    window->changeDisplayMode(100, 80, 0);
    const vtest::WindowState before = vtest::stateOf(main);
    ASSERT_EQ(before, (vtest::WindowState{true, true, false, before.x, before.y, 100, 80}));
    vtest::RefusingDisplay refusing;

    EXPECT_FALSE(Platform::enterFullscreenMode(main, 320, 240));
    EXPECT_EQ(vtest::stateOf(main), before);

    EXPECT_FALSE(window->changeDisplayMode(320, 240, 1));
    const std::string warning =
        "Full screen at 320 x 240 is not available on this display: staying windowed\n";
    EXPECT_TRUE(log.contains(Vudad::MessageWarning, warning));
    EXPECT_EQ(log.countContaining("Full screen at"), 1u);
    EXPECT_EQ(app.getOptions().m_width, 320);
    EXPECT_EQ(app.getOptions().m_height, 240);
    const vtest::WindowState after = vtest::stateOf(main);
    EXPECT_EQ(after, (vtest::WindowState{true, true, false, after.x, after.y, 320, 240}));
}
