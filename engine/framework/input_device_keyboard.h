#pragma once

#include "engine/framework/input_device.h"
#include "engine/framework/input_semantics.h"

namespace Vudad::Platform {
struct InputDevice;
}

namespace Vudad::PFramework {

// The system keyboard. Its three key arrays are indexed by key value minus 27: the query
// state (what the game reads; scripts and playback write it), the state at the last latch,
// and the raw state of the last poll.
class PInputDeviceKeyboard final : public PInputDevice
{
public:
    explicit PInputDeviceKeyboard(Platform::InputDevice* device);
    ~PInputDeviceKeyboard() override; // closes the device

    uint32_t getDeviceKind() const override { return InputDeviceKeyboard; }
    PResult bindInput(PInputBinding* binding, uint32_t semantic) override;
    uint8_t getButtonState(uint32_t semantic) const override;
    float getAxisValue(uint32_t) const override { return 0.0f; }
    // A failed read (the window lost the focus) clears every key unless a script drives the run.
    void poll() override;

    uint8_t m_queryState[InputValue::KeyCount] = {};
    uint8_t m_latchedState[InputValue::KeyCount] = {};
    uint8_t m_rawState[InputValue::KeyCount] = {};
};

// The key code (a DirectInput scan code) of key value 27 + index; 0 when that value has no key.
uint8_t getKeyCodeOfKeyIndex(uint32_t index);

} // namespace Vudad::PFramework
