/*
 * Maps input values onto the axis and button arrays that every kind of pad shares. The derived
 * pads' poll methods fill m_axes and m_buttons; bindings made here point at single entries of
 * those arrays, and the getters read the same entries. Vibration runs the other way, stored here
 * for a poll to send.
 */
#include "engine/framework/input_device_pad.h"

namespace Vudad::PFramework {

namespace {

constexpr int kMaxPadIndex = 18;

} // namespace

PInputDevicePad::PInputDevicePad(void* deviceInterface, const Platform::InputDeviceInstance& instance)
    : PInputDevice(deviceInterface), m_instance(instance)
{
}

PResult PInputDevicePad::bindInput(PInputBinding* binding, uint32_t semantic)
{
    // Value ranges turn into array indexes by subtracting the first value: pad button 13 is entry
    // 2, as the buttons start at 11.
    if (semantic >= InputValue::FirstAxis && semantic <= InputValue::LastAxis)
        return attachBinding(binding, semantic, nullptr, &m_axes[semantic - InputValue::FirstAxis]);
    if (semantic >= InputValue::FirstPadButton && semantic <= InputValue::LastPadButton)
        return attachBinding(binding, semantic, &m_buttons[semantic - InputValue::FirstPadButton], nullptr);
    return Result::InvalidArgument;
}

uint8_t PInputDevicePad::getButtonState(uint32_t semantic) const
{
    if (semantic < InputValue::FirstPadButton || semantic > InputValue::LastPadButton)
        return 0;
    return m_buttons[semantic - InputValue::FirstPadButton];
}

float PInputDevicePad::getAxisValue(uint32_t semantic) const
{
    if (semantic < InputValue::FirstAxis || semantic > InputValue::LastAxis)
        return 0.0f;
    return normaliseAxis(m_axes[semantic - InputValue::FirstAxis], semantic);
}

int PInputDevicePad::getPadIndex() const
{
    int index = 0;
    for (PInputDevice* device : inputDeviceList()) {
        // Tested before the match, so a pad with 18 pads ahead of it gets -1, not 18.
        if (index >= kMaxPadIndex)
            break;
        if (device == this)
            return index;
        // Keyboards and mice in the shared list take no number.
        if (device->getDeviceKind() == InputDevicePad)
            ++index;
    }
    return -1;
}

void PInputDevicePad::setVibration(uint8_t motor, float level)
{
    if (motor > 1)
        return;
    // Not-a-number counts as below 0.
    m_vibration[motor] = level >= 1.0f ? 1.0f : (level >= 0.0f ? level : 0.0f);
}

} // namespace Vudad::PFramework
