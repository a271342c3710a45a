/*
 * Drives the SDL input backend with synthetic events and virtual pads, then checks what its read
 * calls report. Tests push events or set pad values, let SDL process them, and read through a
 * device opened from the enumerated list or through a controller slot. Reads are stateful: taps
 * and mouse movement are used up by the read that reports them, while held keys and buttons stay
 * down. The backend object and SDL's event queue outlive a single test, so the fixture starts and
 * stops the backend and event tests flush the queue at their end.
 */
#include <SDL.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/sdl/input_backend.h"
#include "engine/platform/sdl/input_injection.h"
#include "engine/platform/sdl/sdl_input_backend.h"
#include "engine/platform/sdl/sdl_key_codes.h"

using namespace Vudad::Platform;

namespace {

// The SDL backend started for each test and stopped after it.
class SdlInput : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, though TearDown still
    // runs.
    void SetUp() override { ASSERT_TRUE(backend.start()) << SDL_GetError(); }
    void TearDown() override { backend.stop(); }

    // The callback captures nothing, so it can be passed as a plain function; the vector reaches
    // it through the void pointer.
    std::vector<InputDeviceInstance> devices()
    {
        std::vector<InputDeviceInstance> found;
        EXPECT_TRUE(backend.enumerateDevices(
            [](const InputDeviceInstance& instance, void* list) {
                static_cast<std::vector<InputDeviceInstance>*>(list)->push_back(instance);
            },
            &found));
        return found;
    }

    // Relies on a newly attached pad being enumerated after the devices already present, so call
    // it right after attaching one. An empty list is recorded as a failure and yields a zeroed
    // instance, not a read past the end.
    InputDeviceInstance lastDevice()
    {
        std::vector<InputDeviceInstance> found = devices();
        EXPECT_FALSE(found.empty());
        return found.empty() ? InputDeviceInstance{} : found.back();
    }

    InputBackend& backend = sdlInputBackend();
};

} // namespace

TEST(SdlKeyCodes, ScanCodesMapToDirectInputKeyCodesAndBack)
{
    struct Case
    {
        SDL_Scancode scancode;
        uint8_t code;
    };
    // Only the first element names Case: the list's type is deduced from it, and the other braced
    // pairs convert to that type.
    for (const Case& key : {Case{SDL_SCANCODE_A, 0x1E},
                            {SDL_SCANCODE_0, 0x0B},
                            {SDL_SCANCODE_LEFT, 0xCB},
                            {SDL_SCANCODE_RALT, 0xB8},
                            {SDL_SCANCODE_KP_ENTER, 0x9C},
                            {SDL_SCANCODE_GRAVE, 0x29},
                            {SDL_SCANCODE_F12, 0x58},
                            {SDL_SCANCODE_KP_DIVIDE, 0xB5}}) {
        EXPECT_EQ(keyCodeOfScancode(key.scancode), key.code) << key.scancode;
        EXPECT_EQ(scancodeOfKeyCode(key.code), key.scancode) << int(key.code);
    }
    // Values outside the table on either side, -1 and SDL_NUM_SCANCODES, give 0 like an unknown
    // key. In reverse, codes without a key give SDL_SCANCODE_UNKNOWN.
    EXPECT_EQ(keyCodeOfScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(keyCodeOfScancode(-1), 0);
    EXPECT_EQ(keyCodeOfScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(scancodeOfKeyCode(0), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(scancodeOfKeyCode(0xFF), SDL_SCANCODE_UNKNOWN);
}

TEST_F(SdlInput, TheSystemKeyboardAndMouseComeFirst)
{
    // The order matters to the tests below, which open devices()[0] as the mouse and devices()[1]
    // as the keyboard.
    std::vector<InputDeviceInstance> found = devices();
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[0].type, InputDeviceTypeMouse);
    EXPECT_EQ(found[0].instance.data1, 0x6F1D2B60u);
    EXPECT_EQ(found[1].type, InputDeviceTypeKeyboard);
    EXPECT_STREQ(found[1].productName, "Keyboard");
    EXPECT_TRUE(backend.isAttached(found[1].instance));
    EXPECT_FALSE(backend.isController(found[1]));
}

TEST_F(SdlInput, KeysFollowTheQueuedEventsAndAreLostWithTheFocus)
{
    InputDevice* keyboard = backend.openDevice(devices()[1]);
    ASSERT_TRUE(pushKeyEvent(0x1E, true));
    ASSERT_TRUE(pushKeyEvent(0xCB, true));
    ASSERT_TRUE(pushKeyEvent(0xCB, false));
    uint8_t keys[256] = {};
    ASSERT_TRUE(backend.readKeyboard(keyboard, keys));
    EXPECT_EQ(keys[0x1E], 0x80);
    EXPECT_EQ(keys[0xCB], 0x80); // a tap between two reads is down for one read
    ASSERT_TRUE(backend.readKeyboard(keyboard, keys));
    EXPECT_EQ(keys[0x1E], 0x80);
    EXPECT_EQ(keys[0xCB], 0);
    EXPECT_FALSE(pushKeyEvent(0xFF, true)); // no such key

    // Losing the focus makes reads fail and forgets held keys: 0x1E was never released, yet it
    // reads 0 once the focus is back. The press of 0x1F queued in between is dropped too.
    ASSERT_TRUE(pushFocusEvent(false));
    EXPECT_FALSE(backend.readKeyboard(keyboard, keys));
    ASSERT_TRUE(pushKeyEvent(0x1F, true)); // keys of another window
    ASSERT_TRUE(pushFocusEvent(true));
    ASSERT_TRUE(backend.readKeyboard(keyboard, keys));
    EXPECT_EQ(keys[0x1E], 0);
    EXPECT_EQ(keys[0x1F], 0);
    backend.closeDevice(keyboard);
    // Leftover events would otherwise stay in SDL's process-wide queue and could reach the next
    // test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlInput, MouseMovementAddsUpUntilRead)
{
    InputDevice* mouse = backend.openDevice(devices()[0]);
    // The relative parts add up, 3 + 2 = 5 and 4 - 1 = 3, while the absolute positions play no
    // part in the reading. Two wheel steps back give -240, which is 120 a step.
    ASSERT_TRUE(pushMouseMotionEvent(10, 20, 3, 4));
    ASSERT_TRUE(pushMouseMotionEvent(12, 19, 2, -1));
    ASSERT_TRUE(pushMouseWheelEvent(-2));
    ASSERT_TRUE(pushMouseButtonEvent(1, true, 12, 19)); // right
    ASSERT_TRUE(pushMouseButtonEvent(2, true, 12, 19)); // middle
    ASSERT_TRUE(pushMouseButtonEvent(2, false, 12, 19));
    MouseReading reading{};
    ASSERT_TRUE(backend.readMouse(mouse, &reading));
    EXPECT_EQ(reading.x, 5);
    EXPECT_EQ(reading.y, 3);
    EXPECT_EQ(reading.z, -240);
    EXPECT_EQ(reading.buttons[0], 0);
    EXPECT_EQ(reading.buttons[1], 0x80);
    EXPECT_EQ(reading.buttons[2], 0x80); // a tap between two reads is down for one read
    // The first read used up the movement, so x is 0 again, but the right button had no release
    // and stays down.
    ASSERT_TRUE(backend.readMouse(mouse, &reading));
    EXPECT_EQ(reading.x, 0);
    EXPECT_EQ(reading.buttons[1], 0x80);
    EXPECT_EQ(reading.buttons[2], 0);
    CursorReading cursor{};
    EXPECT_FALSE(backend.readCursor(nullptr, &cursor));
    EXPECT_FALSE(pushMouseButtonEvent(3, true, 0, 0));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlInput, AVirtualControllerIsReadAsAController)
{
    VirtualPad* pad = attachVirtualPad(true);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    const InputDeviceInstance instance = lastDevice();
    EXPECT_EQ(instance.type, InputDeviceTypeGamepad);
    EXPECT_TRUE(backend.isController(instance));

    ControllerReading reading{};
    // A slot reads as failed until a device is attached to it, even though the pad is already
    // connected.
    EXPECT_FALSE(backend.readController(0, &reading));
    backend.attachController(0, instance);
    ASSERT_TRUE(backend.readController(0, &reading));
    // Kept to show that the number changes once the pad's state does.
    const uint32_t packet = reading.packetNumber;
    EXPECT_NE(packet, 0u);

    // SDL's vertical axis grows downwards and the reading's grows upwards, so -32768 comes back as
    // 32767: its exact negation, 32768, does not fit a signed 16-bit value.
    ASSERT_TRUE(setVirtualPadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768));
    ASSERT_TRUE(setVirtualPadAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768)); // pushed up
    ASSERT_TRUE(setVirtualPadButton(pad, SDL_CONTROLLER_BUTTON_A, true));
    pumpInputEvents();
    // A is set on the pad itself and Y comes only as an event; the next reading must hold both.
    ASSERT_TRUE(pushControllerButtonEvent(0, ControllerButtonY, true));
    ASSERT_TRUE(backend.readController(0, &reading));
    EXPECT_NE(reading.packetNumber, packet);
    EXPECT_EQ(reading.thumbLX, -32768);
    EXPECT_EQ(reading.thumbLY, 32767);
    EXPECT_EQ(reading.buttons, ControllerButtonA | ControllerButtonY);
    EXPECT_EQ(reading.leftTrigger, 0);
    backend.setControllerVibration(0, 65535, 0); // a virtual pad cannot rumble; nothing breaks

    // Once the pad is gone, its slot fails to read, the packet number is cleared to 0, and button
    // events for the slot are refused.
    detachVirtualPad(pad);
    EXPECT_FALSE(backend.readController(0, &reading));
    EXPECT_EQ(reading.packetNumber, 0u);
    EXPECT_FALSE(pushControllerButtonEvent(0, ControllerButtonY, false));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlInput, AVirtualJoystickIsReadWithAxesRangedTo255)
{
    // Four axes and sixteen buttons make axis 3 and button 15 the last valid indices used below.
    VirtualPad* pad = attachVirtualPad(false, 4, 16);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    const InputDeviceInstance instance = lastDevice();
    EXPECT_EQ(instance.type, InputDeviceTypeJoystick);
    EXPECT_FALSE(backend.isController(instance));
    InputDevice* joystick = backend.openDevice(instance);
    ASSERT_NE(joystick, nullptr);

    // The full 16-bit range is scaled to -255..255: -32768 gives -255, 32767 gives 255 and 0 stays
    // 0. The fourth axis is read as rz.
    ASSERT_TRUE(setVirtualPadAxis(pad, 0, -32768));
    ASSERT_TRUE(setVirtualPadAxis(pad, 1, 32767));
    ASSERT_TRUE(setVirtualPadAxis(pad, 3, 0));
    ASSERT_TRUE(setVirtualPadButton(pad, 15, true));
    pumpInputEvents();
    JoystickReading reading{};
    ASSERT_TRUE(backend.readJoystick(joystick, &reading));
    EXPECT_EQ(reading.x, -255);
    EXPECT_EQ(reading.y, 255);
    EXPECT_EQ(reading.rz, 0);
    EXPECT_EQ(reading.buttons[15], 0x80);
    EXPECT_TRUE(backend.isAttached(instance.instance));

    // The joystick is still open when its pad goes: reads must fail from then on, and the handle
    // is still closed afterwards.
    detachVirtualPad(pad);
    EXPECT_FALSE(backend.isAttached(instance.instance));
    EXPECT_FALSE(backend.readJoystick(joystick, &reading));
    backend.closeDevice(joystick);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
