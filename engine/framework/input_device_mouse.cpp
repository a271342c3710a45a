/*
 * Turns backend mouse readings into three axis integers and three button bytes, which the bindings
 * point into and the getters read. In relative mode poll stores scaled movement and the buttons as
 * they are; in cursor mode readCursor stores the cursor's position and filters the presses. Both
 * modes fill the same arrays before the base poll refreshes the bindings.
 */
#include "engine/framework/input_device_mouse.h"

#include "engine/core/memory.h"
#include "engine/framework/input_semantics.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/input_backend.h"

namespace Vudad::PFramework {

namespace {

constexpr int32_t kAxisScale = 255;
constexpr int32_t kWheelNotch = 120; // what one notch of the wheel reads

bool isDown(uint8_t state)
{
    return (state & 0x80) != 0;
}

} // namespace

// The holder must come from the engine heap, since the destructor gives it back with engineFree.
PInputDeviceMouse::PInputDeviceMouse(PInputMouseHolder* holder) : PInputDevice(holder) {}

PInputDeviceMouse::~PInputDeviceMouse()
{
    // The device pointer is read out of the holder, so the close has to come before the free.
    Platform::inputBackend().closeDevice(holder().m_device);
    engineFree(&holder());
}

const int32_t* PInputDeviceMouse::axisOf(uint32_t semantic) const
{
    if (semantic < InputValue::FirstAxis || semantic >= InputValue::LastAxis)
        return nullptr;
    // The axis semantics repeat in threes over X, Y and wheel: FirstAxis + 5 gives 5 % 3 = 2, the
    // wheel.
    return &m_axes[(semantic - InputValue::FirstAxis) % 3];
}

PResult PInputDeviceMouse::bindInput(PInputBinding* binding, uint32_t semantic)
{
    if (semantic >= InputValue::MouseLeft && semantic <= InputValue::MouseRight)
        return attachBinding(binding, semantic, &m_buttons[semantic - InputValue::MouseLeft], nullptr);
    if (const int32_t* axis = axisOf(semantic))
        return attachBinding(binding, semantic, nullptr, axis);
    return Result::InvalidArgument;
}

uint8_t PInputDeviceMouse::getButtonState(uint32_t semantic) const
{
    if (semantic >= InputValue::MouseLeft && semantic <= InputValue::MouseRight)
        return m_buttons[semantic - InputValue::MouseLeft];
    return 0;
}

float PInputDeviceMouse::getAxisValue(uint32_t semantic) const
{
    const int32_t* axis = axisOf(semantic);
    return axis ? static_cast<float>(*axis / 255.0) : 0.0f;
}

// A reading of 120 is one step in either mode: 120 / 120, or 30600 / 30600 once scaled. The
// division drops fractions, so a reading of 60 gives 0.
int32_t PInputDeviceMouse::getWheelSteps() const
{
    // Cursor mode keeps the reading as it came; relative mode scales every axis.
    return m_axes[2] / (m_cursorMode == 1 ? kWheelNotch : kWheelNotch * kAxisScale);
}

void PInputDeviceMouse::poll()
{
    Platform::MouseReading reading{};
    if (!Platform::inputBackend().readMouse(holder().m_device, &reading))
        return;
    // DirectInput's button order is left, right, middle.
    const uint8_t buttons[3] = {isDown(reading.buttons[0]), isDown(reading.buttons[2]),
                                isDown(reading.buttons[1])};
    if (m_cursorMode != 1) {
        m_axes[0] = reading.x * kAxisScale;
        m_axes[1] = reading.y * kAxisScale;
        m_axes[2] = reading.z * kAxisScale;
        for (int i = 0; i < 3; ++i)
            m_buttons[i] = buttons[i];
    } else {
        readCursor(buttons, reading.z);
    }
    PInputDevice::poll();
}

// A button is only seen going down while the cursor is inside the client area and was already
// there at the previous poll; going up is seen anywhere.
void PInputDeviceMouse::readCursor(const uint8_t (&buttons)[3], int32_t wheel)
{
    Platform::CursorReading cursor{};
    if (!Platform::inputBackend().readCursor(getMainWindow(), &cursor))
        return;
    m_axes[0] = cursor.x * kAxisScale;
    m_axes[1] = cursor.y * kAxisScale;
    m_axes[2] = wheel;
    // The frame widens the area only at the left and top: with a frame of 4, x = -4 is inside and
    // -5 outside, while x = clientWidth is already outside.
    const bool outside = !cursor.inWindow || cursor.x < -cursor.frame || cursor.x >= cursor.clientWidth ||
                         cursor.y < -cursor.frame || cursor.y >= cursor.clientHeight;
    // m_inside still holds the previous poll's answer here, so it may be updated only after the
    // buttons.
    const bool pressable = !outside && holder().m_inside;
    for (int i = 0; i < 3; ++i) {
        // A button already down takes the new state wherever the cursor is, so a drag that ends
        // outside is still released.
        if (pressable || m_buttons[i])
            m_buttons[i] = buttons[i];
    }
    holder().m_inside = outside ? 0 : 1;
}

} // namespace Vudad::PFramework
