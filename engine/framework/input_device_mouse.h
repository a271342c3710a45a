#pragma once

#include "engine/framework/input_device.h"

namespace Vudad::Platform {
struct InputDevice;
}

namespace Vudad::PFramework {

// What the mouse's device pointer holds: whether the cursor was inside the client area at the
// previous poll, and the platform device.
struct PInputMouseHolder
{
    uint8_t m_inside;
    Platform::InputDevice* m_device;
};

// The system mouse. Relative mode reports movement counts on the axes, cursor mode the
// cursor's position in the main window's client area; both stored multiplied by 255.
class PInputDeviceMouse final : public PInputDevice
{
public:
    enum Record : uint32_t
    {
        RecordX,
        RecordY,
        RecordLeft,
        RecordMiddle,
        RecordRight,
        RecordCount
    };

    explicit PInputDeviceMouse(PInputMouseHolder* holder); // takes the holder over
    ~PInputDeviceMouse() override;                         // closes the device and frees the holder

    uint32_t getDeviceKind() const override { return InputDeviceMouse; }
    PResult bindInput(PInputBinding* binding, uint32_t semantic) override;
    uint8_t getButtonState(uint32_t semantic) const override;
    float getAxisValue(uint32_t semantic) const override;
    void poll() override;
    // The wheel's notches since the previous poll, up positive.
    int32_t getWheelSteps() const;

    // Records for the input state to bind: X, Y, left, middle, right.
    PInputBinding m_records[RecordCount];
    uint8_t m_cursorMode = 0;  // 1: cursor mode
    int32_t m_axes[3] = {};    // X, Y, wheel
    uint8_t m_buttons[3] = {}; // left, middle, right

private:
    PInputMouseHolder& holder() const { return *static_cast<PInputMouseHolder*>(m_deviceInterface); }
    const int32_t* axisOf(uint32_t semantic) const; // null for no axis
    void readCursor(const uint8_t (&buttons)[3], int32_t wheel);
};

} // namespace Vudad::PFramework
