/*
 * Reads the whole keyboard from the platform backend on each poll and reduces it to one byte of 0
 * or 1 per key. A table turns a key's index, its value minus 27, into the DirectInput code that
 * indexes the backend's reading. Bindings point into the raw array and getButtonState reads it
 * directly, so the array is rewritten before the base poll refreshes the bindings.
 */
#include "engine/framework/input_device_keyboard.h"

#include <cstring>
#include <iterator>

#include "engine/framework/application.h"
#include "engine/platform/sdl/input_backend.h"

namespace Vudad::PFramework {

namespace {

// Key values 27 to 122 in order; the DirectInput code of the key of the same name.
constexpr uint8_t kKeyCodes[] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, // N-Z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,                   // 1-9, 0
    0x01,                                                                         // escape
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,       // F1-F12
    0x1C, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x27, 0x28, 0x33, 0x34,
    0x35, 0xCB, 0xCD, 0xC8, 0xD0, 0xC7, 0xCF, 0xC9, 0xD1, 0xD2, 0xD3, // arrows to delete
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52,       // numpad 1-9, 0
    0xB5, 0x37, 0x4A, 0x4E, 0x9C, 0x53,                               // numpad operators
    0x1D, 0x2A, 0x38, 0x9D, 0x36, 0xB8, 0x29,                         // modifiers, grave
};
// Values 27 to 122 need 122 - 27 + 1 = 96 codes. A dropped or added entry would shift the keys
// after it, and this stops the build instead.
static_assert(std::size(kKeyCodes) == InputValue::LastNamedKey - InputValue::FirstKey + 1);

// Keys set by a script (or a playback) stay while it drives the run.
bool mayClearKeys()
{
    // Without an application the answer is no as well, so a failed read then leaves the arrays as
    // they were.
    const PApplication* application = PApplication::getApplication();
    return application && !application->getApplicationScript();
}

} // namespace

uint8_t getKeyCodeOfKeyIndex(uint32_t index)
{
    // Indices past the table have no code; poll takes the 0 as a key that is up.
    return index < std::size(kKeyCodes) ? kKeyCodes[index] : 0;
}

PInputDeviceKeyboard::PInputDeviceKeyboard(Platform::InputDevice* device) : PInputDevice(device) {}

PInputDeviceKeyboard::~PInputDeviceKeyboard()
{
    Platform::inputBackend().closeDevice(static_cast<Platform::InputDevice*>(m_deviceInterface));
}

PResult PInputDeviceKeyboard::bindInput(PInputBinding* binding, uint32_t semantic)
{
    if (semantic < InputValue::FirstKey || semantic > InputValue::LastKey)
        return Result::InvalidArgument;
    return attachBinding(binding, semantic, &m_rawState[semantic - InputValue::FirstKey], nullptr);
}

uint8_t PInputDeviceKeyboard::getButtonState(uint32_t semantic) const
{
    if (semantic < InputValue::FirstKey || semantic > InputValue::LastKey)
        return 0;
    return m_rawState[semantic - InputValue::FirstKey];
}

void PInputDeviceKeyboard::poll()
{
    uint8_t keys[256] = {};
    if (!Platform::inputBackend().readKeyboard(static_cast<Platform::InputDevice*>(m_deviceInterface),
                                               keys)) {
        if (mayClearKeys()) {
            std::memset(m_queryState, 0, sizeof(m_queryState));
            std::memset(m_latchedState, 0, sizeof(m_latchedState));
            std::memset(m_rawState, 0, sizeof(m_rawState));
        }
        return;
    }
    // A successful read writes only the raw state; the query and latched states are left alone.
    for (uint32_t index = 0; index < InputValue::KeyCount; ++index) {
        const uint8_t code = getKeyCodeOfKeyIndex(index);
        // The high bit marks a key as down. Key value 27 has index 0 and code 0x1E, so 0x80 in
        // keys[0x1E] sets m_rawState[0] to 1.
        m_rawState[index] = code && (keys[code] & 0x80) ? 1 : 0;
    }
    PInputDevice::poll();
}

} // namespace Vudad::PFramework
