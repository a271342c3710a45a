/*
 * Checks the input devices against a fake backend whose mouse, keyboard, pads and failures the
 * tests set by hand. Starting creates one device for each usable attached one, and a poll then
 * reads the backend into the device's state, which the tests query by input value. Keyboard,
 * mouse, XInput and DirectInput pads each have their own ranges and scales, and bindings follow a
 * chosen input. The later tests set the re-enumeration flag, which makes the next poll look for
 * newly arrived pads before it reads anything.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_mouse.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/window.h"
#include "tests/engine/framework/fake_input_backend.h"
#include "tests/engine/framework/framework_fixture.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

using InputDevices = vtest::FakeInputTest;

// Counts pads only, in list order, and gives null past the last one.
PInputDevicePad* pad(uint32_t n)
{
    return static_cast<PInputDevicePad*>(findInputDevice(InputDevicePad, n));
}

uint32_t deviceCount()
{
    uint32_t count = 0;
    for (PInputDevice* device : inputDeviceList()) {
        (void)device;
        // The list is counted by walking it, and the cast above only quiets the warning about an
        // unused variable.
        ++count;
    }
    return count;
}

Platform::ControllerReading sticks(int16_t lx, int16_t ly, int16_t rx, int16_t ry)
{
    Platform::ControllerReading reading{};
    reading.thumbLX = lx;
    reading.thumbLY = ly;
    reading.thumbRX = rx;
    reading.thumbRY = ry;
    return reading;
}

} // namespace

TEST_F(InputDevices, StartUpCreatesOneDevicePerAttachedDeviceInOrder)
{
    hardware.addMouse();
    hardware.addKeyboard();
    hardware.addPad(100, false);
    hardware.addDevice(0x11, 7); // a device type that is skipped
    hardware.addPad(200, true);
    hardware.addDevice(Platform::InputDeviceTypeFirstPerson, 300);
    startDevices();

    std::vector<uint32_t> kinds;
    for (PInputDevice* device : inputDeviceList())
        kinds.push_back(device->getDeviceKind());
    // Kind 0 is the mouse, 1 the keyboard and 2 a pad. The skipped device leaves no gap, so the
    // pads are numbered 0 to 2.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 1, 2, 2, 2}));
    EXPECT_NE(dynamic_cast<PInputDevicePadDirectInput*>(pad(0)), nullptr);
    EXPECT_NE(dynamic_cast<PInputDevicePadXInput*>(pad(1)), nullptr);
    EXPECT_EQ(pad(2)->getInstanceGuid().data1, 300u);
    EXPECT_EQ(findInputDevice(InputDevicePad, 3), nullptr);
    // Controller numbers are counted apart from pad numbers: the XInput pad is pad 1 but
    // controller 0.
    EXPECT_EQ(hardware.attachedControllers, std::vector<uint32_t>{0});
    EXPECT_TRUE(log.contains(2, "Creating new XInput Device: 200\n"));
    EXPECT_TRUE(log.contains(2, "Creating new DirectInput Device\n"));

    EXPECT_EQ(PInput::Terminate(), 0u);
    EXPECT_EQ(deviceCount(), 0u);
    EXPECT_EQ(hardware.openDevices, 0);
    EXPECT_EQ(hardware.stopped, 1);
}

TEST_F(InputDevices, AMissingInputSystemOrDeviceListFailsWith9)
{
    // Each flag breaks one stage, first the start of the input system and then the listing of
    // devices, and both end in the same result.
    hardware.startFails = true;
    EXPECT_EQ(initInputDevices(), 9u);
    hardware.startFails = false;
    hardware.enumerateFails = true;
    EXPECT_EQ(initInputDevices(), 9u);
}

TEST_F(InputDevices, ADeviceThatCannotBeOpenedIsSkipped)
{
    // The add functions return the fake device, so its failure can be set before the start. A
    // device that fails to open is left out of the list, and the ones after it are still created.
    hardware.addMouse().openFails = true;
    hardware.addKeyboard();
    hardware.addPad(5, false).openFails = true;
    startDevices();
    EXPECT_EQ(findInputDevice(InputDeviceMouse, 0), nullptr);
    EXPECT_NE(findInputDevice(InputDeviceKeyboard, 0), nullptr);
    EXPECT_EQ(pad(0), nullptr);
}

TEST_F(InputDevices, KeysAreReadThroughTheKeyCodeTable)
{
    hardware.addKeyboard();
    startDevices();
    auto* keyboard = static_cast<PInputDeviceKeyboard*>(findInputDevice(InputDeviceKeyboard, 0));
    struct Case
    {
        uint32_t keyValue;
        uint8_t code;
    };
    // Pairs a key value with the hardware code it is read from, so value 27 must follow the byte
    // at 0x1E.
    const Case cases[] = {{27, 0x1E}, {52, 0x2C},  {62, 0x0B},  {63, 0x01},  {75, 0x58},
                          {90, 0xCB}, {114, 0x9C}, {116, 0x1D}, {121, 0xB8}, {122, 0x29}};
    for (const Case& key : cases) {
        hardware.keys[key.code] = 0x80;
        ASSERT_EQ(pollInputDevices(), 0u);
        EXPECT_EQ(keyboard->getButtonState(key.keyValue), 1) << key.keyValue;
        // Here the seven lower bits are set and bit 7 is clear, which must read as released.
        hardware.keys[key.code] = 0x7F; // only bit 7 counts
        ASSERT_EQ(pollInputDevices(), 0u);
        EXPECT_EQ(keyboard->getButtonState(key.keyValue), 0) << key.keyValue;
    }
    // Indices start at key value 27, so 96 stands for value 123, just past the last value in the
    // cases, and has no code.
    EXPECT_EQ(getKeyCodeOfKeyIndex(96), 0);
    // Key values run from 27 to 282, and one step outside on either side reads as released and
    // cannot be bound.
    EXPECT_EQ(keyboard->getButtonState(26), 0);
    EXPECT_EQ(keyboard->getButtonState(283), 0);
    EXPECT_EQ(keyboard->getAxisValue(27), 0.0f);

    PInputBinding binding;
    EXPECT_EQ(keyboard->bindInput(&binding, 26), 5u);
    EXPECT_EQ(keyboard->bindInput(&binding, 283), 5u);
    EXPECT_EQ(keyboard->bindInput(&binding, 282), 0u);
    // Result 5 means a value outside the range, while 18 means that the binding is already in use.
    // The refused call leaves the earlier value, 282, in place.
    EXPECT_EQ(keyboard->bindInput(&binding, 27), 18u);
    EXPECT_EQ(binding.m_semantic, 282u);
}

TEST_F(InputDevices, LosingTheFocusClearsEveryKeyOfTheApplication)
{
    // The application only has to exist: its presence decides whether losing the focus clears the
    // keys.
    vtest::RecordingApplication application;
    hardware.addKeyboard();
    startDevices();
    auto* keyboard = static_cast<PInputDeviceKeyboard*>(findInputDevice(InputDeviceKeyboard, 0));
    hardware.keys[0x1E] = 0x80;
    ASSERT_EQ(pollInputDevices(), 0u);
    // Different keys are set in the query and latched states, so that clearing only the raw state
    // or only the pressed key would be noticed.
    keyboard->m_queryState[5] = 1;
    keyboard->m_latchedState[0] = 1;

    hardware.focused = false;
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(keyboard->m_rawState[0], 0);
    EXPECT_EQ(keyboard->m_queryState[5], 0);
    EXPECT_EQ(keyboard->m_latchedState[0], 0);
}

TEST_F(InputDevices, WithoutAnApplicationTheKeysStayOnFocusLoss)
{
    hardware.addKeyboard();
    startDevices();
    auto* keyboard = static_cast<PInputDeviceKeyboard*>(findInputDevice(InputDeviceKeyboard, 0));
    hardware.keys[0x1E] = 0x80;
    ASSERT_EQ(pollInputDevices(), 0u);
    hardware.focused = false;
    // The key is released while the focus is away. The raw state stays at 1, which shows that this
    // poll took nothing from the keyboard.
    hardware.keys[0x1E] = 0;
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(keyboard->m_rawState[0], 1);
}

TEST_F(InputDevices, BindingsFollowTheirInputAndBindOnlyOnce)
{
    hardware.addPad(1, false);
    startDevices();
    PInputBinding stick, button;
    // Axis values start at 1 and button values at 11, so 7 is entry 6 of the axes and 26 is entry
    // 15 of the buttons.
    ASSERT_EQ(pad(0)->bindInput(&stick, 7), 0u); // XAxis_2 counts in 1023rds
    ASSERT_EQ(pad(0)->bindInput(&button, 26), 0u);
    EXPECT_EQ(pad(0)->bindInput(&stick, 1), 18u);
    EXPECT_EQ(stick.m_semantic, 7u);
    EXPECT_EQ(pad(0)->bindInput(&stick, 27), 5u);

    stick.m_deadZone = 0.5f;
    pad(0)->m_axes[6] = 1023; // X[2] is never written by a poll of its own
    pad(0)->m_buttons[15] = 1;
    // Naming the base class runs only the update of the bindings. The pad's own poll would read
    // the hardware and could overwrite the values set above.
    pad(0)->PInputDevice::poll();
    EXPECT_EQ(stick.m_value, 1.0f);
    EXPECT_EQ(button.m_down, 1);
    // 300 / 1023 is about 0.29, below the dead zone of 0.5, so the binding reads zero.
    pad(0)->m_axes[6] = 300;
    pad(0)->PInputDevice::poll();
    EXPECT_EQ(stick.m_value, 0.0f); // inside the dead zone

    // A binding has to be released before it can be bound again, otherwise the call returns 18 as
    // above.
    button.unbind();
    EXPECT_FALSE(button.isBound());
    EXPECT_EQ(button.m_buttonSource, nullptr);
    EXPECT_EQ(pad(0)->bindInput(&button, 11), 0u);
}

TEST_F(InputDevices, TheMouseInRelativeModeReportsMovementAndButtons)
{
    hardware.addMouse();
    startDevices();
    auto* mouse = static_cast<PInputDeviceMouse*>(findInputDevice(InputDeviceMouse, 0));
    hardware.mouse = {3, -2, 120, {0x80, 0x00, 0x80}};
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(mouse->getButtonState(11), 1);
    EXPECT_EQ(mouse->getButtonState(12), 1); // DirectInput's third button is the middle one
    EXPECT_EQ(mouse->getButtonState(13), 0);
    EXPECT_EQ(mouse->getButtonState(26), 0);
    // Three axis values each report the horizontal movement and three the vertical one, without
    // scaling.
    for (uint32_t v : {1u, 4u, 7u})
        EXPECT_FLOAT_EQ(mouse->getAxisValue(v), 3.0f) << v;
    for (uint32_t v : {2u, 5u, 8u})
        EXPECT_FLOAT_EQ(mouse->getAxisValue(v), -2.0f) << v;
    // In relative mode the wheel count comes through as it is, whereas cursor mode divides it by
    // 255.
    EXPECT_FLOAT_EQ(mouse->getAxisValue(3), 120.0f);
    EXPECT_EQ(mouse->getAxisValue(10), 0.0f);

    PInputBinding binding;
    // Values 10 and 14 are refused for binding, although querying an unsupported value simply
    // gives zero.
    EXPECT_EQ(mouse->bindInput(&binding, 10), 5u);
    EXPECT_EQ(mouse->bindInput(&binding, 14), 5u);

    hardware.focused = false; // a failed read keeps the old state
    hardware.mouse = {};
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(mouse->getButtonState(11), 1);
}

TEST_F(InputDevices, InCursorModeAButtonGoesDownOnlyAfterAPollInside)
{
    hardware.addMouse();
    startDevices();
    auto* mouse = static_cast<PInputDeviceMouse*>(findInputDevice(InputDeviceMouse, 0));
    mouse->m_cursorMode = 1;
    struct Step
    {
        int x;
        bool left;
        uint8_t expected;
    };
    // The client area is 640 wide; x = 700 is outside.
    const Step steps[] = {
        {700, true, 0},                                   // pressed outside: not seen
        {100, true, 0},                                   // first poll inside: not yet
        {100, true, 1},                                   // second poll inside
        {700, true, 1},                                   // held while leaving
        {700, false, 0},                                  // released outside
        {700, true, 0},  {100, false, 0}, {100, true, 1}, // pressed inside, the cursor has been in for a poll
    };
    // The steps form one sequence on one device, and what a step expects depends on those before
    // it, so they cannot be reordered. A press only counts once an earlier poll has seen the
    // cursor inside, and a button that is down stays down until it is released.
    for (const Step& step : steps) {
        hardware.cursor.x = step.x;
        hardware.mouse.buttons[0] = step.left ? 0x80 : 0;
        ASSERT_EQ(pollInputDevices(), 0u);
        EXPECT_EQ(mouse->getButtonState(11), step.expected) << step.x << " " << step.left;
    }
    hardware.cursor = {-4, 7, 640, 480, 4, true}; // the left frame still counts as inside
    hardware.mouse.z = -240;
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(mouse->getButtonState(11), 1);
    // In cursor mode the first two axes give the position of the cursor and not its movement.
    EXPECT_FLOAT_EQ(mouse->getAxisValue(1), -4.0f);
    EXPECT_FLOAT_EQ(mouse->getAxisValue(2), 7.0f);
    EXPECT_FLOAT_EQ(mouse->getAxisValue(3), float(-240 / 255.0)); // the raw wheel count

    hardware.cursor.inWindow = false;
    // Releasing is noticed even with the cursor out of the window, so a button cannot stick.
    hardware.mouse.buttons[0] = 0;
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(mouse->getButtonState(11), 0);
}

TEST_F(InputDevices, ControllerSticksAndButtons)
{
    hardware.addPad(1, true);
    startDevices();
    PInputDevicePad& controller = *pad(0);
    // Division cuts toward zero: -129 / 128 gives -1 and -1 / 128 gives 0, where rounding down
    // would give -2 and -1. Y is the negated result, so -32768 becomes 256.
    struct Case
    {
        int16_t thumb;
        int32_t x;
        int32_t y;
    };
    // X = thumb / 128 truncated; Y grows downward.
    for (const Case& c :
         {Case{-32768, -256, 256}, {32767, 255, -255}, {-1, 0, 0}, {128, 1, -1}, {-129, -1, 1}}) {
        hardware.setController(0, sticks(c.thumb, c.thumb, c.thumb, c.thumb));
        ASSERT_EQ(pollInputDevices(), 0u);
        EXPECT_EQ(controller.m_axes[0], c.x) << c.thumb;
        EXPECT_EQ(controller.m_axes[1], c.y) << c.thumb;
        EXPECT_EQ(controller.m_axes[3], c.x) << c.thumb;
        EXPECT_EQ(controller.m_axes[4], c.y) << c.thumb;
    }
    hardware.setController(0, sticks(-32768, 0, 0, 0));
    ASSERT_EQ(pollInputDevices(), 0u);
    // The negative end reaches slightly past -1, as 256 is divided by 255 and the result is not
    // clamped.
    EXPECT_EQ(controller.getAxisValue(1), float(-256 / 255.0));
    EXPECT_EQ(controller.getAxisValue(11), 0.0f);

    Platform::ControllerReading buttons{};
    buttons.buttons =
        Platform::ControllerButtonX | Platform::ControllerButtonStart | Platform::ControllerButtonLeft;
    // Three buttons and a trigger at 1 give four pressed values below, so the smallest pull of the
    // trigger already counts as a press.
    buttons.rightTrigger = 1;
    hardware.setController(0, buttons);
    ASSERT_EQ(pollInputDevices(), 0u);
    std::vector<uint32_t> down;
    for (uint32_t v = 11; v <= 26; ++v) {
        if (controller.getButtonState(v))
            down.push_back(v);
    }
    EXPECT_EQ(down, (std::vector<uint32_t>{11, 18, 20, 26}));
}

TEST_F(InputDevices, AControllerReportsConnectionChangesOnce)
{
    hardware.addPad(1, true);
    hardware.addPad(2, true);
    startDevices();
    ASSERT_EQ(pollInputDevices(), 0u); // nothing connected yet: no message
    EXPECT_EQ(log.lines.size(), 2u);   // the two creation messages

    // Only the second controller is connected. 1280 / 128 gives the 10 expected on its first axis.
    hardware.setController(1, sticks(1280, 0, 0, 0));
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_TRUE(log.contains(2, "Controller(1): Controller (1) has been connected.\n"));
    EXPECT_EQ(pad(1)->m_axes[0], 10);

    const size_t lines = log.lines.size();
    hardware.vibrations.clear();
    ASSERT_EQ(pollInputDevices(), 0u); // same packet: no change, but vibration is still sent
    EXPECT_EQ(log.lines.size(), lines);
    // Vibration goes to both pads, including the first one, which was never connected.
    EXPECT_EQ(hardware.vibrations.size(), 2u);

    hardware.controllerConnected[1] = false;
    ASSERT_EQ(pollInputDevices(), 0u);
    // The second poll finds the controller still missing and must add no further line.
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(log.lines.size(), lines + 1);
    EXPECT_TRUE(log.contains(2, "Controller(1): Controller (1) has been disconnected.\n"));
    EXPECT_EQ(pad(1)->m_axes[0], 10); // the last values stay
}

TEST_F(InputDevices, AJoystickPadReadsItsAxesAndReportsItsConnection)
{
    // The keyboard comes first in the device list, yet the messages below say Controller(0),
    // because pads have numbers of their own.
    hardware.addKeyboard();
    vtest::FakeInputBackend::Device& joystick = hardware.addPad(9, false);
    startDevices();
    // Full deflection here is 255, so the readings are divided by it: -255 gives -1 and 20 gives
    // 20 / 255. The z reading arrives as axis 4 and rz as axis 5.
    joystick.joystick.x = -255;
    joystick.joystick.y = 20;
    joystick.joystick.z = 255;
    joystick.joystick.rz = -1;
    joystick.joystick.buttons[3] = 0x80;
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_TRUE(log.contains(2, "Controller(0): DirectInput Controller has been connected.\n"));
    EXPECT_EQ(pad(0)->getAxisValue(1), -1.0f);
    EXPECT_EQ(pad(0)->getAxisValue(2), float(20 / 255.0));
    EXPECT_EQ(pad(0)->getAxisValue(4), 1.0f);
    EXPECT_EQ(pad(0)->getAxisValue(5), float(-1 / 255.0));
    EXPECT_EQ(pad(0)->getButtonState(14), 1);

    joystick.attached = false;
    // The button is released in the fake while the joystick is detached, so a state that still
    // reads 1 must come from the last good read.
    joystick.joystick.buttons[3] = 0;
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_TRUE(log.contains(2, "Controller(0): DirectInput Controller has been disconnected.\n"));
    EXPECT_EQ(pad(0)->getButtonState(14), 1); // a failed read keeps the state
}

TEST_F(InputDevices, AFifthControllerGetsNoDeviceEvenLater)
{
    // Ids run from 1 to 5, so pad 3 is the controller with id 4 and the fifth one is left without
    // a device.
    for (uint32_t id = 1; id <= 5; ++id)
        hardware.addPad(id, true);
    startDevices();
    EXPECT_EQ(pad(3)->getInstanceGuid().data1, 4u);
    EXPECT_EQ(pad(4), nullptr);
    EXPECT_EQ(static_cast<PInputDevicePadXInput*>(pad(3))->m_userIndex, 3u);

    // The flag asks the next poll to list the devices again, and the poll clears it. The fifth
    // controller is still attached and must be turned down once more.
    deviceReenumerationFlag() = 1;
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_EQ(deviceReenumerationFlag(), 0);
    EXPECT_EQ(pad(4), nullptr);
    EXPECT_EQ(deviceCount(), 4u);
}

TEST_F(InputDevices, ADeviceArrivalCreatesOnlyNewPads)
{
    hardware.addMouse();
    hardware.addKeyboard();
    hardware.addPad(1, true);
    startDevices();
    hardware.addPad(2, true);
    hardware.addPad(3, false);
    deviceReenumerationFlag() = 1;
    ASSERT_EQ(pollInputDevices(), 0u);
    // The three devices of the start are found again and not doubled, and the two new pads make
    // five.
    EXPECT_EQ(deviceCount(), 5u);
    // The new XInput pad takes the next controller number, while the DirectInput pad after it uses
    // none.
    EXPECT_EQ(static_cast<PInputDevicePadXInput*>(pad(1))->m_userIndex, 1u);
    EXPECT_EQ(pad(2)->getInstanceGuid().data1, 3u);

    hardware.enumerateFails = true;
    deviceReenumerationFlag() = 1;
    hardware.vibrations.clear();
    // A failed listing ends the poll before the devices are read. A completed poll would have sent
    // vibration to the XInput pads, so the empty list proves it.
    EXPECT_EQ(pollInputDevices(), 9u);
    EXPECT_TRUE(hardware.vibrations.empty()); // nothing was polled
}

// The list is searched whole: a nineteenth pad is not created again at every arrival.
TEST_F(InputDevices, PadsBeyondTheEighteenthAreFoundAgainToo)
{
    // These are DirectInput pads, so the limit of four controllers does not apply.
    for (uint32_t id = 1; id <= 19; ++id)
        hardware.addPad(id, false);
    startDevices();
    ASSERT_EQ(deviceCount(), 19u);
    EXPECT_EQ(pad(17)->getPadIndex(), 17);
    // Pad numbers end at 17. A later pad still works but has the number -1, which also shows up in
    // its message.
    EXPECT_EQ(pad(18)->getPadIndex(), -1);
    ASSERT_EQ(pollInputDevices(), 0u);
    EXPECT_TRUE(log.contains(2, "Controller(-1): DirectInput Controller has been connected.\n"));

    // If the nineteenth pad were not recognized, three arrivals would raise the count to 22.
    for (int arrival = 0; arrival < 3; ++arrival) {
        deviceReenumerationFlag() = 1;
        ASSERT_EQ(pollInputDevices(), 0u);
    }
    EXPECT_EQ(deviceCount(), 19u);
}

TEST_F(InputDevices, VibrationLevelsAreClampedAndSentAsMotorSpeeds)
{
    hardware.addPad(1, true);
    startDevices();
    PInputDevicePad& controller = *pad(0);
    struct Case
    {
        uint8_t motor;
        float level;
        float left;
        float right;
    };
    // The cases build on each other, as each call changes one motor and leaves the other as it
    // was. 1.7 is cut to 1 and -0.2 to 0, there is no motor 2 so that call changes nothing, and
    // NaN becomes 0.
    const Case cases[] = {{0, 1.7f, 1.0f, 0.0f},
                          {1, -0.2f, 1.0f, 0.0f},
                          {1, 0.5f, 1.0f, 0.5f},
                          {2, 0.3f, 1.0f, 0.5f},
                          {0, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.5f}};
    for (const Case& c : cases) {
        controller.setVibration(c.motor, c.level);
        EXPECT_EQ(controller.m_vibration[0], c.left) << int(c.motor) << " " << c.level;
        EXPECT_EQ(controller.m_vibration[1], c.right) << int(c.motor) << " " << c.level;
    }
    controller.setVibration(0, 1.0f);
    // Emptying the list first leaves only what the next poll sends.
    hardware.vibrations.clear();
    ASSERT_EQ(pollInputDevices(), 0u);
    ASSERT_EQ(hardware.vibrations.size(), 1u);
    // The entry holds the controller number and the two motor speeds. A level of 1 gives 65535,
    // and 0.5 * 65535 is 32767.5, which is cut to 32767.
    EXPECT_EQ(hardware.vibrations[0], std::make_tuple(0u, uint16_t(65535), uint16_t(32767)));
}
