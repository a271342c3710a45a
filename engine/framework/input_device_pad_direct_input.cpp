/*
 * Reads a pad through the backend's joystick interface and copies each reading into the shared pad
 * arrays. The constructor hands the opened device to the base class, and the destructor closes it,
 * so the object owns that handle.
 */
#include "engine/core/log.h"
#include "engine/framework/input_device_pad.h"

namespace Vudad::PFramework {

PInputDevicePadDirectInput::PInputDevicePadDirectInput(Platform::InputDevice* device,
                                                       const Platform::InputDeviceInstance& instance)
    : PInputDevicePad(device, instance)
{
}

PInputDevicePadDirectInput::~PInputDevicePadDirectInput()
{
    Platform::inputBackend().closeDevice(static_cast<Platform::InputDevice*>(m_deviceInterface));
}

void PInputDevicePadDirectInput::poll()
{
    Platform::InputBackend& backend = Platform::inputBackend();
    const bool attached = backend.isAttached(getInstanceGuid());
    // m_connected remembers the last known state, so a message is printed on a change only.
    if (!attached && m_connected) {
        printMessage(MessageInfo, "Controller(%d): DirectInput Controller has been disconnected.\n",
                     getPadIndex());
        m_connected = 0;
    } else if (attached && !m_connected) {
        printMessage(MessageInfo, "Controller(%d): DirectInput Controller has been connected.\n",
                     getPadIndex());
        m_connected = 1;
    }
    Platform::JoystickReading reading{};
    // A failed read leaves the previous axes and buttons in place and skips the base poll.
    if (!backend.readJoystick(static_cast<Platform::InputDevice*>(m_deviceInterface), &reading))
        return;
    m_axes[0] = reading.x;
    m_axes[1] = reading.y;
    // Entry 2 is the first stick's Z, so the second stick starts at 3.
    m_axes[3] = reading.z;
    m_axes[4] = reading.rz;
    // The high bit marks a pressed button: 0x80 gives 1, 0x7F gives 0.
    for (uint32_t button = 0; button < InputValue::PadButtonCount; ++button)
        m_buttons[button] = (reading.buttons[button] & 0x80) ? 1 : 0;
    PInputDevice::poll();
}

} // namespace Vudad::PFramework
