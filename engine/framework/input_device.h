#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/simple_double_list.h"
#include "engine/platform/result.h"

namespace Vudad::PFramework {

class PInputDevice;

// What getDeviceKind answers. Touch and motion devices are asked for by the input sources but
// none exists on this platform.
enum PInputDeviceKind : uint32_t
{
    InputDeviceMouse = 0,
    InputDeviceKeyboard = 1,
    InputDevicePad = 2,
    InputDeviceTouch = 3,
    InputDeviceMotion = 4
};

// One input of one device, which the device refreshes on every poll: the level of a button
// or the normalised value of an axis. Owned by whoever embeds it; the device only links it.
class PInputBinding : public PSimpleDoubleListElement<PInputBinding>
{
public:
    PInputBinding() = default;
    PInputBinding(const PInputBinding&) = delete;
    PInputBinding& operator=(const PInputBinding&) = delete;
    ~PInputBinding() { unbind(); }

    bool isBound() const { return m_device != nullptr; }
    // Leaves the device's list (its links point at itself again); device and sources cleared.
    void unbind();
    void refresh(); // from the source it is bound to

    PInputDevice* m_device = nullptr;
    uint32_t m_semantic = 0;
    float m_scale = 1.0f;
    float m_bias = 0.0f;
    float m_deadZone = 0.0f;
    float m_value = 0.0f; // after scale, bias and dead zone
    uint8_t m_down = 0;
    const uint8_t* m_buttonSource = nullptr;
    const int32_t* m_axisSource = nullptr;
};

// A raw axis integer as the value of an axis semantic: axes 1 to 6 count in 255ths, 7 to 10
// in 1023rds (divided in double precision); any other semantic gives 0.
float normaliseAxis(int32_t raw, uint32_t semantic);

// A keyboard, mouse or pad. Every device sits in the input-device list from construction to
// destruction, in creation order. Inputs are named by their semantic values
// (input_semantics.h). Main thread only.
class PInputDevice : public PSimpleDoubleListElement<PInputDevice>
{
public:
    // Devices live on the engine heap; null when it is exhausted.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    explicit PInputDevice(void* deviceInterface); // appended to the device list
    virtual ~PInputDevice();                      // leaves the list; bindings still bound to it are unbound
    PInputDevice(const PInputDevice&) = delete;
    PInputDevice& operator=(const PInputDevice&) = delete;

    virtual uint32_t getDeviceKind() const = 0;
    // Result::InvalidArgument for an input the device does not have, Result::AlreadyExists for a
    // binding that is bound already.
    virtual PResult bindInput(PInputBinding* binding, uint32_t semantic) = 0;
    virtual uint8_t getButtonState(uint32_t semantic) const = 0; // 0 or 1
    virtual float getAxisValue(uint32_t semantic) const = 0;
    // Each kind reads its hardware and then refreshes its bindings with this.
    virtual void poll();

protected:
    // Binds to a button byte or an axis integer of the device (the other source null).
    PResult attachBinding(PInputBinding* binding, uint32_t semantic, const uint8_t* button,
                          const int32_t* axis);

    PSimpleDoubleList<PInputBinding> m_bindings;
    void* m_deviceInterface; // the platform device; the mouse's holder; null for controllers
};

using PInputDeviceList = PSimpleDoubleList<PInputDevice>;
PInputDeviceList& inputDeviceList();

// The n-th device of that kind in list order (n from 0), or null.
PInputDevice* findInputDevice(uint32_t kind, uint32_t n);

} // namespace Vudad::PFramework
