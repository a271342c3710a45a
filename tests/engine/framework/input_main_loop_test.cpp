/*
 * Runs the complete program from its command line to its exit code and checks that input injected
 * in one frame reaches the application's input state in a later one. Frames count from 1, so a
 * recorded vector holds frame n at index n - 1. The callback runs inside animate, when that
 * frame's input has already been taken. The tests compare their records after run returns, once
 * the main loop has ended at quitAtFrame.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/framework_main.h"
#include "engine/framework/input_device_mouse.h"
#include "engine/framework/input_injection.h"
#include "engine/platform/sdl/input_injection.h"
#include "tests/engine/framework/framework_fixture.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Runs the whole program; the application acts on each frame through the callback.
class InputApplication : public vtest::RecordingApplication
{
public:
    // Must be set before run, because calling an empty std::function throws. It runs ahead of the
    // base class's own work for the frame.
    std::function<void(int frame)> onFrame;

    PResult animate() override
    {
        onFrame(getFrameCount());
        return RecordingApplication::animate();
    }

    int run()
    {
        std::vector<std::string> arguments = {"vellmark", "-resolution=480p", "-msaa=0"};
        std::vector<char*> pointers;
        // The pointers lead into the strings of arguments, which must stay alive and unmoved until
        // frameworkMain returns.
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        const int result = frameworkMain(static_cast<int>(pointers.size()), pointers.data());
        // The settings outlive the run; without this reset, one test's options would still be set
        // when the next one starts.
        commandLineSettings() = {};
        return result;
    }
};

constexpr uint32_t kKeyA = 27;

// Runs the program for that many frames. Each frame records whether Key_A is down, then runs
// that frame's action, if any.
std::vector<bool> keyADownPerFrame(int frames, const std::map<int, std::function<bool()>>& actions)
{
    vtest::LogCapture log;
    InputApplication app;
    app.quitAtFrame = frames;
    std::vector<bool> down;
    app.onFrame = [&](int frame) {
        // Reading comes before acting: with a press in frame 1, that frame still records false and
        // frame 2 is the first that can record true.
        down.push_back(app.isKeyDown(kKeyA, 0));
        if (auto action = actions.find(frame); action != actions.end()) {
            EXPECT_TRUE(action->second()) << frame;
        }
    };
    EXPECT_EQ(app.run(), 0);
    return down;
}

} // namespace

TEST(InputMainLoop, InjectedKeyEventsReachTheKeyStateForOneFrame)
{
    const std::vector<bool> down = keyADownPerFrame(
        4, {{1, [] { return injectKey(kKeyA, true); }}, {2, [] { return injectKey(kKeyA, false); }}});
    EXPECT_EQ(down, (std::vector<bool>{false, true, false, false}));
}

TEST(InputMainLoop, AKeyTappedBetweenTwoFramesIsDownForTheNextFrameOnly)
{
    // Press and release are both queued before the next poll, so the key is already up again by
    // then. The press must still show for one frame: false in 1, true in 2, false from 3 on.
    const std::vector<bool> down = keyADownPerFrame(
        4, {{1, [] { return injectKey(kKeyA, true) && injectKey(kKeyA, false); }}});
    EXPECT_EQ(down, (std::vector<bool>{false, true, false, false}));
}

TEST(InputMainLoop, AMouseButtonTappedBetweenTwoFramesIsDownForTheNextFrameOnly)
{
    vtest::LogCapture log;
    InputApplication app;
    app.quitAtFrame = 4;
    std::vector<bool> down;
    app.onFrame = [&](int frame) {
        const PInputDeviceMouse* mouse = app.getInputMapper()->m_mouse;
        down.push_back(mouse && mouse->m_buttons[0] != 0);
        if (frame == 1) { // a button goes down only over the window, where the cursor already was
            EXPECT_TRUE(Platform::pushMouseMotionEvent(10, 10, 10, 10));
        }
        if (frame == 2) {
            EXPECT_TRUE(Platform::pushMouseButtonEvent(0, true, 10, 10));
            EXPECT_TRUE(Platform::pushMouseButtonEvent(0, false, 10, 10));
        }
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(down, (std::vector<bool>{false, false, true, false}));
}

TEST(InputMainLoop, LosingTheFocusReleasesTheKeys)
{
    // No key release is injected. Losing the focus in frame 2 is enough for frame 3 to read false,
    // and regaining it in frame 3 does not bring the key back in frame 4.
    const std::vector<bool> down = keyADownPerFrame(4, {{1, [] { return injectKey(kKeyA, true); }},
                                                        {2, [] { return Platform::pushFocusEvent(false); }},
                                                        {3, [] { return Platform::pushFocusEvent(true); }}});
    EXPECT_EQ(down, (std::vector<bool>{false, true, false, false}));
}

TEST(InputMainLoop, APluggedInControllerIsFoundAndRead)
{
    vtest::LogCapture log;
    InputApplication app;
    app.quitAtFrame = 8;
    Platform::VirtualPad* pad = nullptr;
    float leftX = 0.0f;
    std::vector<bool> buttonA;
    app.onFrame = [&](int frame) {
        if (frame == 1) {
            pad = Platform::attachVirtualPad(true);
            ASSERT_NE(pad, nullptr);
            Platform::setVirtualPadAxis(pad, 0, -32768);
        }
        if (frame == 4) {
            EXPECT_TRUE(injectPadButton(0, 12, true));
        }
        if (frame == 5) {
            EXPECT_TRUE(injectPadButton(0, 12, false));
        }
        leftX = app.getInputMapper()->getPadAxis(0, 0);
        buttonA.push_back(app.isPadButtonDown(12, 0));
    };
    EXPECT_EQ(app.run(), 0);
    Platform::detachVirtualPad(pad);

    bool created = false;
    for (const auto& line : log.lines)
        created |= line.first == 2 && line.second.rfind("Creating new XInput Device: ", 0) == 0;
    EXPECT_TRUE(created);
    EXPECT_TRUE(log.contains(2, "Controller(0): Controller (0) has been connected.\n"));
    // The reading is scaled as -32768 / 128 = -256 and then divided by 255, so full left lies
    // slightly below -1, at about -1.004. leftX holds the last frame's value.
    EXPECT_EQ(leftX, float(-256 / 255.0));
    EXPECT_EQ(buttonA, (std::vector<bool>{false, false, false, false, true, false, false, false}));
}
