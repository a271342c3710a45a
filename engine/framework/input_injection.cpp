/*
 * Turns input values into the platform events that real devices would cause, and queues them.
 * Nothing is written to the devices directly, so injected input takes the same way through poll
 * and latch as physical input. The cursor position is remembered between calls, for relative
 * movement and for button events.
 */
#include "engine/framework/input_injection.h"
#include "engine/platform/sdl/input_injection.h"

#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_pad.h"

namespace Vudad::PFramework {

namespace {

// Where the injected cursor is, for the button events that go with it.
int g_cursorX = 0;
int g_cursorY = 0;

// The hardware's mouse buttons: left, right, middle.
constexpr int kHardwareButtons[] = {0, 2, 1};

} // namespace

bool injectKey(uint32_t keyValue, bool down)
{
    // Guards the unsigned subtraction below, which would wrap around for smaller values.
    if (keyValue < InputValue::FirstKey)
        return false;
    const uint8_t code = getKeyCodeOfKeyIndex(keyValue - InputValue::FirstKey);
    return code && Platform::pushKeyEvent(code, down);
}

bool injectMouseMove(int x, int y)
{
    const bool pushed = Platform::pushMouseMotionEvent(x, y, x - g_cursorX, y - g_cursorY);
    // Kept only after a successful push, so the next relative movement starts from the last queued
    // position: from (10, 20) to (15, 18) sends 5 and -2.
    if (pushed) {
        g_cursorX = x;
        g_cursorY = y;
    }
    return pushed;
}

bool injectMouseButton(uint32_t buttonValue, bool down)
{
    if (buttonValue < InputValue::MouseLeft || buttonValue > InputValue::MouseRight)
        return false;
    // Middle, value 12, has index 1 and is sent as hardware button 2.
    return Platform::pushMouseButtonEvent(kHardwareButtons[buttonValue - InputValue::MouseLeft], down,
                                          g_cursorX, g_cursorY);
}

bool injectPadButton(uint32_t padSlot, uint32_t buttonValue, bool down)
{
    // The cast gives null both for an empty slot and for a pad that is not an XInput one.
    const auto* pad = dynamic_cast<PInputDevicePadXInput*>(findInputDevice(InputDevicePad, padSlot));
    if (!pad || buttonValue < InputValue::FirstPadButton || buttonValue > InputValue::LastPadButton)
        return false;
    const uint16_t button = getControllerButtonOfPadButton(buttonValue - InputValue::FirstPadButton);
    return button && Platform::pushControllerButtonEvent(pad->m_userIndex, button, down);
}

} // namespace Vudad::PFramework
