// The input manager in the frame road of the running program, with input injected as the
// devices would send it.
#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/input/input_builtins.h"
#include "app/input/input_manager.h"
#include "app/objects/instance_builtins.h"
#include "app/objects/object_manager.h"
#include "engine/framework/application_script.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/input_injection.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/input_injection.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "tests/app/input/input_run.h"

using vtest::InputRun;
namespace Key = vtest::Key;
using Vudad::PFramework::injectKey;

namespace {

using Events = std::vector<std::string>;

// "<id> <type>,<sub>" as the recorder writes it.
std::string event(gml::GMLObjectInstance* instance, unsigned type, int sub)
{
    return std::to_string(instance->id()) + " " + std::to_string(type) + "," + std::to_string(sub);
}

std::string keyboardString()
{
    const std::u16string& text = gml::BuiltinGlobals::keyboard_string.as_string();
    return std::string(text.begin(), text.end());
}

// Injects the keys' changes; every one must be queued.
void keys(std::initializer_list<uint32_t> keyValues, bool down)
{
    for (uint32_t keyValue : keyValues) {
        EXPECT_TRUE(injectKey(keyValue, down)) << keyValue;
    }
}

int32_t lastKey()
{
    return gml::BuiltinGlobals::keyboard_lastkey.to_int();
}

TEST_F(InputRun, AKeyPressRaisesPressThenHeldEventsAndItsReleaseTheReleaseEvents)
{
    for (unsigned type : {EventType::KeyPress, EventType::KeyHeld, EventType::KeyRelease}) {
        events.define(0, type, 65);
        events.define(0, type, EventSub::AnyKey);
    }
    gml::GMLObjectInstance* instance = nullptr;
    std::vector<bool> pressed, anyReleased;
    std::vector<int32_t> lastKeys;
    ASSERT_TRUE(run(6, [&](int frame) {
        if (frame == 1) {
            instance = createDemoInstance(300, 300);
            EXPECT_TRUE(injectKey(Key::A, true));
        }
        if (frame == 3) {
            EXPECT_TRUE(injectKey(Key::A, false));
        }
        if (frame >= 2) { // what frame - 1 left
            pressed.push_back(gml::keyboard_check_pressed(65));
            anyReleased.push_back(gml::keyboard_check_released(999).to_int() == 1);
            lastKeys.push_back(lastKey());
        }
    }));
    ASSERT_NE(instance, nullptr);
    const auto of = [instance](unsigned type, int sub) { return event(instance, type, sub); };
    EXPECT_EQ(eventsOfFrame[1], Events{});
    EXPECT_EQ(eventsOfFrame[2], (Events{of(9, 65), of(9, 1), of(5, 65), of(5, 1)}));
    EXPECT_EQ(eventsOfFrame[3], (Events{of(5, 65), of(5, 1)}));
    EXPECT_EQ(eventsOfFrame[4], (Events{of(10, 65), of(10, 1)}));
    EXPECT_EQ(eventsOfFrame[5], Events{});
    // Frames 1 to 4.
    EXPECT_EQ(pressed, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(anyReleased, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(lastKeys, (std::vector<int32_t>{0, 65, 65, 65}));
}


// Each character typed shows as one more character of keyboard_string: the frames in which the
// text grew, counted from the press.
std::vector<int> typedFrames(const std::vector<size_t>& lengths, int pressFrame)
{
    std::vector<int> frames;
    for (size_t frame = 1; frame < lengths.size(); ++frame) {
        if (lengths[frame] > lengths[frame - 1])
            frames.push_back(int(frame) - pressFrame);
    }
    return frames;
}

// A held key types at its press, 0.5 s later and then every 0.04 s, as the frame times given to
// the timing hook add up.
TEST_F(InputRun, AHeldKeyRepeatsAfterHalfASecondThenEveryFrameThatReachesTheInterval)
{
    const struct
    {
        float frameSeconds;
        uint32_t key;
        int heldFrames;
        std::vector<int> typed;
    } cases[] = {{0.125f, Key::A, 8, {0, 4, 5, 6, 7}}, {1.0f / 64, Key::B, 40, {0, 32, 35, 38}}};
    // Case c's key goes down in frame starts[c] and up heldFrames later.
    const int starts[] = {2, 14};
    std::vector<size_t> lengths; // keyboard_string's length after each frame
    ASSERT_TRUE(run(starts[1] + cases[1].heldFrames + 2, [&](int frame) {
        if (frame > 0)
            lengths.push_back(gml::BuiltinGlobals::keyboard_string.as_string().size());
        for (size_t c = 0; c < std::size(cases); ++c) {
            if (frame == starts[c] - 2)
                shell::Application::GetInstance()->setFixedTimeStep(cases[c].frameSeconds);
            if (frame == starts[c] - 1) {
                EXPECT_TRUE(injectKey(cases[c].key, true));
            }
            if (frame == starts[c] + cases[c].heldFrames - 1) {
                EXPECT_TRUE(injectKey(cases[c].key, false));
            }
        }
    }));
    for (size_t c = 0; c < std::size(cases); ++c) {
        // lengths[n] is the length after frame n.
        std::vector<size_t> during(lengths.begin() + starts[c] - 1, lengths.begin() + starts[c] + cases[c].heldFrames + 1);
        EXPECT_EQ(typedFrames(during, 1), cases[c].typed) << cases[c].frameSeconds;
    }
}


// Shift with 3 types an escaped "#" that one backspace takes off whole; shift with minus types
// "_" and repeats the numpad minus's "-"; the text keeps its last 1024 characters.
TEST_F(InputRun, TypedTextEscapesTheHashRepeatsTheEventKeyAndKeepsTheLast1024Characters)
{
    constexpr int kRounds = 40; // of the 26 letters at once: 1040 characters
    std::vector<std::string> texts(8);
    ASSERT_TRUE(run(16 + 2 * kRounds + 1, [&](int frame) {
        const uint32_t letters[] = {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                    40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52};
        switch (frame) {
        case 1:
            keys({Key::LeftShift}, true);
            break;
        case 2:
            keys({Key::Three}, true);
            break;
        case 3:
            keys({Key::Three}, false);
            break;
        case 4:
            texts[0] = keyboardString();
            keys({Key::Backspace}, true);
            break;
        case 5:
            keys({Key::Backspace}, false);
            break;
        case 6: // held in frames 7 to 12
            texts[1] = keyboardString();
            keys({Key::Minus}, true);
            break;
        case 12:
            keys({Key::Minus, Key::LeftShift}, false);
            break;
        case 14:
            texts[2] = keyboardString();
            break;
        }
        if (frame >= 14 && frame < 14 + 2 * kRounds) {
            for (uint32_t letter : letters) {
                EXPECT_TRUE(injectKey(letter, frame % 2 == 0)) << frame;
            }
        }
        if (frame == 15 + 2 * kRounds)
            texts[3] = keyboardString();
    }));
    EXPECT_EQ(texts[0], "\\#");
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], "_--");
    std::string typed = "_--";
    for (int round = 0; round < kRounds; ++round)
        typed += "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(texts[3], typed.substr(typed.size() - 1024));
}

// Both shifts raise key events for 16 and both controls for 17; the shift and control queries
// take either side; codes outside the key table are never down.
TEST_F(InputRun, ModifiersRaiseTheirGenericCodeAndQueriesOutsideTheTablesAnswerFalse)
{
    for (int code : {16, 17}) {
        events.define(0, EventType::KeyPress, code);
        events.define(0, EventType::KeyRelease, code);
    }
    gml::GMLObjectInstance* instance = nullptr;
    std::vector<int32_t> lastKeys;
    std::vector<std::vector<bool>> held; // after frames 2 and 3: 16, 160, 161
    ASSERT_TRUE(run(8, [&](int frame) {
        switch (frame) {
        case 1:
            instance = createDemoInstance(300, 300);
            keys({Key::LeftShift}, true);
            break;
        case 2:
            keys({Key::LeftShift}, false);
            keys({Key::RightShift}, true);
            break;
        case 4:
            keys({Key::RightShift}, false);
            keys({Key::LeftControl}, true);
            break;
        case 5:
            keys({Key::LeftControl}, false);
            keys({Key::RightControl}, true);
            break;
        case 6:
            keys({Key::RightControl}, false);
            break;
        }
        if (frame == 3 || frame == 4) {
            lastKeys.push_back(lastKey());
            held.push_back({gml::keyboard_check(16), gml::keyboard_check(160), gml::keyboard_check(161)});
            // Right shift is held (and was pressed in frame 3).
            for (int32_t code : {-1, 224, 999, 100000}) {
                EXPECT_FALSE(gml::keyboard_check(code)) << code;
            }
            for (int32_t code : {-1, 224, -100000}) {
                EXPECT_FALSE(gml::keyboard_check_pressed(code)) << code;
                EXPECT_EQ(gml::keyboard_check_released(code).to_int(), 0) << code;
            }
            for (int32_t button : {-1, 3}) {
                EXPECT_FALSE(gml::mouse_check_button(button)) << button;
                EXPECT_FALSE(gml::mouse_check_button_pressed(button)) << button;
                EXPECT_EQ(gml::mouse_check_button_released(button).to_int(), 0) << button;
            }
        }
    }));
    ASSERT_NE(instance, nullptr);
    const auto of = [instance](unsigned type, int sub) { return event(instance, type, sub); };
    EXPECT_EQ(eventsOfFrame[2], Events{of(9, 16)});
    // Key values in order: left shift (117) before right shift (120), left control (116) first.
    EXPECT_EQ(eventsOfFrame[3], (Events{of(10, 16), of(9, 16)}));
    EXPECT_EQ(eventsOfFrame[5], (Events{of(9, 17), of(10, 16)}));
    EXPECT_EQ(eventsOfFrame[6], (Events{of(10, 17), of(9, 17)}));
    EXPECT_EQ(eventsOfFrame[7], Events{of(10, 17)});
    EXPECT_EQ(lastKeys, (std::vector<int32_t>{160, 161}));
    EXPECT_EQ(held, (std::vector<std::vector<bool>>{{true, true, false}, {true, false, true}}));
}

// View 0 at (100, 0), 640 x 360 over the 1280 x 720 window: room positions are half the
// window's, plus 100 across. The demo instance at (300, 300) has its mask's top row at y 284.
constexpr int kOverX = (287 - 100) * 2;
constexpr int kOverY = 284 * 2;

// The right button is GML's button 1 in events and device button 2 in the queries; a local
// event tests where the cursor was at the previous frame's poll; the wheel raises its event for
// one frame.
TEST_F(InputRun, MouseButtonsRaiseGlobalEventsAndLocalOnesOverTheInstanceWhereTheCursorWas)
{
    using Vudad::PFramework::injectMouseButton;
    using Vudad::PFramework::injectMouseMove;
    constexpr uint32_t kRight = 13;
    for (int sub : {54, 5, 57, 8, 61})
        events.define(0, EventType::Mouse, sub);
    gml::GMLObjectInstance* instance = nullptr;
    std::vector<std::vector<int32_t>> states; // right held, middle held, right released, wheel down
    std::vector<std::pair<int32_t, int32_t>> positions;
    ASSERT_TRUE(run(14, [&](int frame) {
        if (frame >= 2) {
            states.push_back({gml::mouse_check_button(2), gml::mouse_check_button(1),
                              gml::mouse_check_button_released(2).to_int(), gml::mouse_wheel_down().to_int()});
            positions.emplace_back(gml::BuiltinGlobals::mouse_x.to_int(), gml::BuiltinGlobals::mouse_y.to_int());
        }
        switch (frame) {
        case 1:
            instance = createDemoInstance(300, 300);
            setView(100, 0, 640, 360);
            EXPECT_TRUE(injectMouseMove(kOverX, kOverY));
            break;
        case 2: // frame 3: pressed over the instance
            EXPECT_TRUE(injectMouseButton(kRight, true));
            break;
        case 3: // frame 4: released away from it, where frame 3 saw it over
            EXPECT_TRUE(injectMouseMove(10, 10));
            EXPECT_TRUE(injectMouseButton(kRight, false));
            break;
        case 4: // frame 5: pressed away from it
            EXPECT_TRUE(injectMouseButton(kRight, true));
            break;
        case 5:
            EXPECT_TRUE(injectMouseButton(kRight, false));
            break;
        case 7:
            EXPECT_TRUE(Vudad::Platform::pushMouseWheelEvent(-1));
            break;
        case 9:
            EXPECT_TRUE(injectMouseMove(640, 100));
            break;
        case 11: // a window without area maps nothing: the cursor keeps its room position
            shell::Application::GetInstance()->getOptions().m_width = 0;
            EXPECT_TRUE(injectMouseMove(0, 0));
            break;
        case 13:
            shell::Application::GetInstance()->getOptions().m_width = 1280;
            break;
        }
    }));
    ASSERT_NE(instance, nullptr);
    const auto of = [instance](int sub) { return event(instance, EventType::Mouse, sub); };
    EXPECT_EQ(eventsOfFrame[3], (Events{of(54), of(5)}));
    EXPECT_EQ(eventsOfFrame[4], (Events{of(57), of(8)}));
    EXPECT_EQ(eventsOfFrame[5], Events{of(54)});
    EXPECT_EQ(eventsOfFrame[6], Events{of(57)});
    EXPECT_EQ(eventsOfFrame[8], Events{of(61)});
    EXPECT_EQ(eventsOfFrame[9], Events{});
    // After frames 1 to 12.
    const std::vector<std::vector<int32_t>> expectedStates = {
        {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 1, 0},
        {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(states, expectedStates);
    EXPECT_EQ(positions[1], std::make_pair(287, 284));   // after frame 2
    EXPECT_EQ(positions[3], std::make_pair(105, 5));     // after frame 4
    EXPECT_EQ(positions[9], std::make_pair(420, 50));    // after frame 10
    EXPECT_EQ(positions[11], std::make_pair(420, 50));   // after frame 12, the window without width
}

// A 1280 x 720 game in a window of another size shows letterboxed, scaled by 1.25 into 1600 x 1000
// (bands above and below) or 2000 x 900 (bands at the sides): a click where the screen shows a
// point of the instance presses it there, whichever way the bands lie.
TEST_F(InputRun, AClickWhereALetterboxedScreenShowsAnInstancePressesIt)
{
    using Vudad::PFramework::injectMouseButton;
    using Vudad::PFramework::injectMouseMove;
    constexpr uint32_t kLeft = 11;
    events.define(0, EventType::Mouse, 4);
    gml::GMLObjectInstance* instance = nullptr;
    std::array<int32_t, 4> lastRect = {};
    const struct
    {
        int windowWidth, windowHeight, left, top; // the frame's place in the window
    } windows[] = {{1600, 1000, 0, 50}, {2000, 900, 200, 0}};
    std::vector<std::pair<int32_t, int32_t>> positions;
    ASSERT_TRUE(run(10, [&](int frame) {
        shell::Application* application = shell::Application::GetInstance();
        lastRect = application->GetFrameRect();
        const int shown = (frame - 2) / 4; // frames 2 to 5 the first window, 6 to 9 the second
        const int step = (frame - 2) % 4;
        if (frame == 1) {
            instance = createDemoInstance(300, 300);
            setView(99, 0, 640, 360);
            application->SetWindowSize(1280, 720);
            return;
        }
        if (frame < 2 || shown >= 2)
            return;
        const auto& window = windows[shown];
        if (step == 0) {
            Vudad::PFramework::getFrameworkWindow()->changeDisplayMode(window.windowWidth, window.windowHeight, 0);
        } else if (step == 1) {
            // Room (287, 284), the top row of the instance's mask, is frame (376, 568), shown 1.25
            // times larger past the band.
            EXPECT_TRUE(injectMouseMove(window.left + 470, window.top + 710));
        } else if (step == 2) {
            EXPECT_TRUE(injectMouseButton(kLeft, true));
        } else {
            positions.emplace_back(gml::BuiltinGlobals::mouse_x.to_int(), gml::BuiltinGlobals::mouse_y.to_int());
            EXPECT_TRUE(injectMouseButton(kLeft, false));
        }
    }));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(lastRect, (std::array<int32_t, 4>{200, 0, 1600, 900}));
    EXPECT_EQ(positions, (std::vector<std::pair<int32_t, int32_t>>{{287, 284}, {287, 284}}));
    const std::vector<std::string> pressed = {event(instance, EventType::Mouse, 4)};
    EXPECT_EQ(std::count(eventsOfFrame.begin(), eventsOfFrame.end(), pressed), 2) << "pressed once in each window";
}

// The script's mouse commands drive the mouse as the device does: what they set reaches the
// next frame, like injected input. The cursor maps through view 0, at the room's origin and
// scrolled.
TEST_F(InputRun, ScriptMouseCommandsPressReleaseAndTurnTheWheelWithTheirEvents)
{
    for (int sub : {50, 53, 56, 0, 4, 7, 60, 61})
        events.define(0, EventType::Mouse, sub);
    const auto command = [](const char* name, const char* parameters) {
        const auto* script = shell::Application::GetInstance()->getApplicationScript();
        ASSERT_NE(script, nullptr);
        const int index = script->findCommandIndex(name);
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(script->getCommand(uint32_t(index))->m_handler(shell::Application::GetInstance(), parameters), 0u);
    };
    gml::GMLObjectInstance* instance = nullptr;
    std::vector<std::vector<int32_t>> seen; // x, y, left held, left pressed, left released, wheel up, down
    ASSERT_TRUE(run(9, [&](int frame) {
        if (frame >= 3)
            seen.push_back({gml::BuiltinGlobals::mouse_x.to_int(), gml::BuiltinGlobals::mouse_y.to_int(),
                            gml::mouse_check_button(0), gml::mouse_check_button_pressed(0),
                            gml::mouse_check_button_released(0).to_int(), gml::mouse_wheel_up().to_int(),
                            gml::mouse_wheel_down().to_int()});
        switch (frame) {
        case 1: // view 0 over the whole window: room positions are the window's
            instance = createDemoInstance(300, 300);
            setView(0, 0, 1280, 720);
            command("MouseMove", "287, 284"); // the top row of the instance's mask
            break;
        case 2: // frame 3: pressed over the instance
            command("MouseDown", "0");
            break;
        case 3: // frame 4: released there, the wheel turned up
            command("MouseUp", "0");
            command("MouseWheel", "2");
            break;
        case 5: // scrolled and halved from frame 5 on: room positions are half the window's, plus 100 across
            setView(100, 0, 640, 360);
            command("MouseMove", "20, 40");
            command("MouseWheel", "-1");
            break;
        case 6: // frame 7: pressed away from the instance
            command("MouseDown", "0");
            break;
        }
    }));
    ASSERT_NE(instance, nullptr);
    const auto of = [instance](int sub) { return event(instance, EventType::Mouse, sub); };
    EXPECT_EQ(eventsOfFrame[3], (Events{of(53), of(4), of(50), of(0)}));
    EXPECT_EQ(eventsOfFrame[4], (Events{of(56), of(7), of(60)}));
    EXPECT_EQ(eventsOfFrame[5], Events{});
    EXPECT_EQ(eventsOfFrame[6], Events{of(61)});
    EXPECT_EQ(eventsOfFrame[7], (Events{of(53), of(50)}));
    EXPECT_EQ(eventsOfFrame[8], Events{of(50)});
    // After frames 2 to 7.
    const std::vector<std::vector<int32_t>> expected = {
        {287, 284, 0, 0, 0, 0, 0}, {287, 284, 1, 1, 0, 0, 0}, {287, 284, 0, 0, 1, 1, 0},
        {243, 142, 0, 0, 0, 0, 0}, {110, 20, 0, 0, 0, 0, 1},  {110, 20, 1, 1, 0, 0, 0}};
    EXPECT_EQ(seen, expected);
}

// The room manager stops pad 0's rumble through the input manager; a slot without a pad, or
// outside the slots, is left alone.
TEST_F(InputRun, PadVibrationSetsBothMotorsOfThePadInTheSlot)
{
    Vudad::Platform::VirtualPad* pad = nullptr;
    std::vector<float> motors;
    ASSERT_TRUE(run(6, [&](int frame) {
        shell::Application& application = *shell::Application::GetInstance();
        if (frame == 1) {
            pad = Vudad::Platform::attachVirtualPad(true);
            ASSERT_NE(pad, nullptr);
        }
        if (frame == 4) {
            shell::InputManager& input = *application.GetInputManager();
            for (int32_t slot : {-1, 1, 18, 1000})
                input.SetPadVibration(slot, 1.0f, 1.0f);
            input.SetPadVibration(0, 0.5f, 0.25f);
            const Vudad::PFramework::PInputDevicePad* device = application.getInputMapper()->m_pads[0];
            ASSERT_NE(device, nullptr);
            motors = {device->m_vibration[0], device->m_vibration[1]};
        }
    }));
    Vudad::Platform::detachVirtualPad(pad);
    EXPECT_EQ(motors, (std::vector<float>{0.5f, 0.25f}));
}

// The passes walk the update list as the instance update does: an instance destroyed by its own
// event gets no more events, one made during the pass gets them, a deactivated one none.
TEST_F(InputRun, KeyPassesSkipDestroyedAndDeactivatedInstancesAndReachOnesMadeDuringThem)
{
    // The instances' events as the recorder writes them, taken while they live.
    Events expected;
    bool made = false;
    events.define(0, EventType::KeyPress, 65, [&](gml::GMLObjectInstance* self, gml::GMLObjectInstance* other) {
        if (std::exchange(made, true))
            return;
        gml::GMLObjectInstance* instance = createDemoInstance(500, 300);
        ASSERT_NE(instance, nullptr);
        expected = {event(self, 9, 65), event(instance, 9, 65), event(instance, 5, 65)};
        gml::instance_destroy(self, other);
    });
    events.define(0, EventType::KeyHeld, 65);
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            createDemoInstance(300, 300);
            gml::GMLObjectInstance* asleep = createDemoInstance(400, 300);
            shell::Application::GetInstance()->GetObjectManager()->DeactivateInstance(asleep->record());
            keys({Key::A}, true);
        }
    }));
    ASSERT_TRUE(made);
    EXPECT_EQ(eventsOfFrame[2], expected);
    EXPECT_EQ(eventsOfFrame[3], Events{expected[2]});
}

} // namespace
