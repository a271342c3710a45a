#pragma once

#include "engine/framework/input_device.h"
#include "engine/framework/input_semantics.h"
#include "engine/platform/sdl/input_backend.h"

namespace Vudad::PFramework {

// A game pad: sixteen buttons and two sticks. The query and last-latched arrays are indexed by
// button value minus 11, like those of the keyboard.
class PInputDevicePad : public PInputDevice
{
public:
    enum Stick : uint32_t
    {
        StickLeftX,
        StickLeftY,
        StickRightX,
        StickRightY,
        StickCount
    };

    PInputDevicePad(void* deviceInterface, const Platform::InputDeviceInstance& instance);

    uint32_t getDeviceKind() const override { return InputDevicePad; }
    PResult bindInput(PInputBinding* binding, uint32_t semantic) override;
    uint8_t getButtonState(uint32_t semantic) const override;
    float getAxisValue(uint32_t semantic) const override;

    // The pad's place among the pads of the device list, 0 to 17; -1 beyond.
    int getPadIndex() const;
    // Motor 0 or 1 (others are ignored); the level is clamped to 0..1.
    void setVibration(uint8_t motor, float level);
    const Platform::InputGuid& getInstanceGuid() const { return m_instance.instance; }

    uint8_t m_queryState[InputValue::PadButtonCount] = {};
    uint8_t m_latchedState[InputValue::PadButtonCount] = {};
    PInputBinding* m_stickBindings[StickCount] = {}; // set when the input state gives the pad a slot
    float m_vibration[2] = {};
    PInputBinding m_stickRecords[StickCount];
    Platform::InputDeviceInstance m_instance;
    // X, Y and Z of three sticks, then the gyro; only the first two sticks' X and Y are written.
    int32_t m_axes[InputValue::LastAxis] = {};
    uint8_t m_buttons[InputValue::PadButtonCount] = {};
};

// A pad read as a plain joystick, its axes ranged -255..255.
class PInputDevicePadDirectInput final : public PInputDevicePad
{
public:
    PInputDevicePadDirectInput(Platform::InputDevice* device, const Platform::InputDeviceInstance& instance);
    ~PInputDevicePadDirectInput() override; // closes the device

    void poll() override;

    uint8_t m_connected = 0;
};

// A game controller at a user index 0..3; it sends its vibration levels on every poll.
class PInputDevicePadXInput final : public PInputDevicePad
{
public:
    PInputDevicePadXInput(uint32_t userIndex, const Platform::InputDeviceInstance& instance);

    void poll() override;

    uint32_t m_userIndex;
    uint8_t m_connected = 0;
    Platform::ControllerReading m_lastState = {};
};

// The controller button (a Platform::ControllerButton bit) of pad button 11 + index; 0 for the
// triggers (buttons 6 and 7), which are read from the trigger axes.
uint16_t getControllerButtonOfPadButton(uint32_t index);

} // namespace Vudad::PFramework
