/*
 * Reads a controller by its user index and translates the reading into the pad's own button order
 * and axis scale. A poll compares packet numbers to see whether there is anything to take over,
 * then sends the vibration levels, remembers the reading and runs the base poll. The button table
 * also serves input injection, which needs the same translation.
 */
#include "engine/core/log.h"
#include "engine/framework/input_device_pad.h"

namespace Vudad::PFramework {

namespace {

// The controller button of each pad button, in pad button order; 0 for the triggers.
constexpr uint16_t kButtonBits[InputValue::PadButtonCount] = {
    Platform::ControllerButtonX,
    Platform::ControllerButtonA,
    Platform::ControllerButtonB,
    Platform::ControllerButtonY,
    Platform::ControllerButtonLeftShoulder,
    Platform::ControllerButtonRightShoulder,
    0,
    0,
    Platform::ControllerButtonBack,
    Platform::ControllerButtonStart,
    Platform::ControllerButtonLeftThumb,
    Platform::ControllerButtonRightThumb,
    Platform::ControllerButtonUp,
    Platform::ControllerButtonRight,
    Platform::ControllerButtonDown,
    Platform::ControllerButtonLeft,
};
// These indexes must stay at the two zero entries of kButtonBits.
constexpr uint32_t kLeftTriggerButton = 6;
constexpr uint32_t kRightTriggerButton = 7;
// Integer division scales a thumb value of 32767 down to 255; values from -127 to 127 become 0.
constexpr int kThumbDivisor = 128;

uint16_t motorSpeed(float level)
{
    // Expects a level within 0..1, as setVibration stores it; 0.5 gives 32767, since the fraction
    // is cut off.
    return static_cast<uint16_t>(static_cast<int32_t>(level * 65535));
}

} // namespace

uint16_t getControllerButtonOfPadButton(uint32_t index)
{
    // An index past the table gives 0 as well, so a caller needs just one test for "no button".
    return index < InputValue::PadButtonCount ? kButtonBits[index] : 0;
}

PInputDevicePadXInput::PInputDevicePadXInput(uint32_t userIndex,
                                             const Platform::InputDeviceInstance& instance)
    : PInputDevicePad(nullptr, instance), m_userIndex(userIndex)
{
}

void PInputDevicePadXInput::poll()
{
    Platform::InputBackend& backend = Platform::inputBackend();
    Platform::ControllerReading state{};
    const bool read = backend.readController(m_userIndex, &state);
    // With an unchanged packet number the axes, buttons and connection state all stay as they are.
    if (state.packetNumber != m_lastState.packetNumber) {
        if (read) {
            if (!m_connected) {
                printMessage(MessageInfo, "Controller(%d): Controller (%d) has been connected.\n",
                             getPadIndex(), m_userIndex);
                m_connected = 1;
            }
            // Y grows downward here, as on the other pads.
            m_axes[0] = state.thumbLX / kThumbDivisor;
            // Negated after the division: a stick pushed fully up, 32767, gives -255.
            m_axes[1] = -(state.thumbLY / kThumbDivisor);
            m_axes[3] = state.thumbRX / kThumbDivisor;
            m_axes[4] = -(state.thumbRY / kThumbDivisor);
            // The zero table entries make both trigger buttons 0 here; the two lines after the
            // loop then set them, so they must follow it.
            for (uint32_t button = 0; button < InputValue::PadButtonCount; ++button)
                m_buttons[button] = (state.buttons & kButtonBits[button]) ? 1 : 0;
            // A trigger counts as pressed at the slightest pull, from a value of 1.
            m_buttons[kLeftTriggerButton] = state.leftTrigger != 0;
            m_buttons[kRightTriggerButton] = state.rightTrigger != 0;
        } else if (m_connected) {
            printMessage(MessageInfo, "Controller(%d): Controller (%d) has been disconnected.\n",
                         getPadIndex(), m_userIndex);
            m_connected = 0;
        }
    }
    backend.setControllerVibration(m_userIndex, motorSpeed(m_vibration[0]), motorSpeed(m_vibration[1]));
    m_lastState = state;
    PInputDevice::poll();
}

} // namespace Vudad::PFramework
