/*
 * Checks the window message queue built over SDL: posted messages wait in order, peeking copies
 * one out and removes it only on request, and dispatching passes it to its window's procedure. A
 * recording procedure stores what it receives in a shared list, which the first test clears before
 * counting. Each test drains the queue after creating its window, so that startup messages are not
 * mistaken for its own.
 */
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/sdl/window_messages.h"

using namespace Vudad::Platform;

namespace {

std::vector<WindowMessageRecord> g_received;

intptr_t recordMessage(Window* window, uint32_t message, uintptr_t first, intptr_t second)
{
    g_received.push_back({window, message, first, second});
    // An arbitrary value that dispatchWindowMessage must hand back, which shows the procedure's
    // result gets through.
    return 7;
}

} // namespace

TEST(WindowMessages, PostedMessagesArriveInOrderAndReachTheProcedure)
{
    ASSERT_TRUE(initializeVideo()) << getLastError();
    Window* window = createWindow("messages", 32, 32, WindowHidden, GLAttributes{});
    ASSERT_NE(window, nullptr) << getLastError();
    setWindowProcedure(window, recordMessage);
    g_received.clear();
    WindowMessageRecord record{};
    while (peekWindowMessage(&record, true)) {
    }

    ASSERT_TRUE(postWindowMessage(window, MessageSize, SizeMinimized, 0x00300020));
    ASSERT_TRUE(postWindowMessage(window, MessageClose, 0, 0));
    // Looking leaves the message waiting.
    ASSERT_TRUE(peekWindowMessage(&record, false));
    EXPECT_EQ(record.message, MessageSize);
    ASSERT_TRUE(peekWindowMessage(&record, true));
    EXPECT_EQ(record.window, window);
    EXPECT_EQ(record.message, MessageSize);
    EXPECT_EQ(record.firstParameter, SizeMinimized);
    EXPECT_EQ(record.secondParameter, 0x00300020);
    EXPECT_EQ(dispatchWindowMessage(record), 7);
    ASSERT_TRUE(peekWindowMessage(&record, true));
    EXPECT_EQ(record.message, MessageClose);

    // Destroying sends the destroy message first; messages queued for the window then reach no window.
    ASSERT_TRUE(postWindowMessage(window, MessageClose, 0, 0));
    destroyWindow(window);
    // One record comes from the dispatched size message and one from the destruction. The close
    // messages were only peeked or queued, so they never reached the procedure.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].message, MessageDestroy);
    bool closeSeen = false;
    // Other messages may be queued as well, so the loop looks for the close message instead of
    // expecting it first. It has lost its window, and dispatching it returns 0 without a call.
    while (peekWindowMessage(&record, true)) {
        if (record.message == MessageClose) {
            closeSeen = true;
            EXPECT_EQ(record.window, nullptr);
            EXPECT_EQ(dispatchWindowMessage(record), 0);
        }
    }
    EXPECT_TRUE(closeSeen);

    // A quit message belongs to no window and carries its exit code as the first parameter.
    ASSERT_TRUE(postQuitMessage(3));
    ASSERT_TRUE(peekWindowMessage(&record, true));
    EXPECT_EQ(record.message, MessageQuit);
    EXPECT_EQ(record.window, nullptr);
    EXPECT_EQ(record.firstParameter, 3u);
    terminateVideo();
}

TEST(WindowMessages, DeviceNotificationFollowsItsWindow)
{
    ASSERT_TRUE(initializeVideo()) << getLastError();
    Window* window = createWindow("devices", 32, 32, WindowHidden, GLAttributes{});
    ASSERT_NE(window, nullptr) << getLastError();
    ASSERT_TRUE(registerDeviceNotification(window));
    WindowMessageRecord record{};
    while (peekWindowMessage(&record, true)) {
    }
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(device, 0) << getLastError();
    bool arrived = false;
    // The queue is read to its end because the arrival may stand among other messages; one match
    // for this window is enough.
    while (peekWindowMessage(&record, true))
        arrived = arrived || (record.message == MessageDeviceChange && record.window == window &&
                              record.firstParameter == DeviceArrival);
    EXPECT_TRUE(arrived);
    SDL_JoystickDetachVirtual(device);
    unregisterDeviceNotification(window);
    unregisterDeviceNotification(window); // a second time changes nothing
    destroyWindow(window);
    terminateVideo();
}
