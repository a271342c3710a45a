#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/platform/result.h"

namespace Vudad::PFramework {

class PInputAction;
class PInputBinding;
class PInputDeviceKeyboard;
class PInputDeviceMouse;
class PInputDevicePad;
class PInputSource;

// The application's input: fixed slots for one mouse, 18 pads and 7 keyboards, the mouse
// position, movement and button levels, and the named input actions. The per-key and
// per-button query states live in the devices; the devices refresh them through the latch
// once a frame, and scripts and playback may set them in between. Main thread only.
// The mouse as the game reads it: the cursor in the main window's client area, the levels of
// the left, middle and right buttons, and the wheel's steps in the frame (up positive).
struct PMouseState
{
    static constexpr uint32_t kButtonCount = 3;

    int32_t m_x = 0;
    int32_t m_y = 0;
    uint8_t m_buttons[kButtonCount] = {};
    int32_t m_wheel = 0;
};

// What scripts and playback set on the mouse since the last latch, which the next latch takes:
// the cursor (when moved), button levels (-1 where none was set) and wheel steps.
struct PMouseWrites
{
    uint8_t m_moved = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int8_t m_buttons[PMouseState::kButtonCount] = {-1, -1, -1};
    int32_t m_wheel = 0;
};

class PInputMapper : public PBase
{
public:
    static constexpr uint32_t kPadSlotCount = 18;
    static constexpr uint32_t kKeyboardSlotCount = 7;

    enum MouseBinding : uint32_t
    {
        MouseX,
        MouseY,
        MouseLeft,
        MouseMiddle,
        MouseRight,
        MouseBindingCount
    };

    PInputMapper() = default;
    ~PInputMapper(); // deletes the actions still held
    PInputMapper(const PInputMapper&) = delete;
    // The copy gets actions of its own, equal to the other's; it shares the devices and bindings.
    PInputMapper& operator=(const PInputMapper& other);

    // Takes the first mouse, the pads present and the keyboards (once, after the scene is set up).
    void bindDevices();
    // Gives each pad of the device list that has no slot yet the next slot.
    void bindPads();
    // Once per idle pass, after the devices were polled: mouse position, movement and levels.
    void updateInputState();
    // Once per frame: a device key or button that changed since the last latch sets its query
    // state; a state written by a script stays until the device changes. The mouse likewise (its
    // cursor as one state), where what scripts and playback wrote since the last latch counts
    // as a change unless the device changed too; the frame's wheel steps are the device's plus
    // those written.
    void latchInputState();
    // What the next latch makes the mouse's query state.
    PMouseState nextMouseQuery() const;
    // From then on what the devices do reaches no query state and no stick: only what scripts
    // and playback write does. A run played back from its log takes its input from the log alone,
    // so that it plays in a window (where the pointer moves over it, or a key is pressed) as it
    // does offscreen.
    void ignoreDevices() { m_devicesIgnored = 1; }
    // Deletes the actions, unbinds the device records and empties the slots, before the
    // devices are deleted; the mouse's states start again from nothing.
    void terminate();

    bool isKeyDown(uint32_t keyValue, uint32_t keyboardSlot) const;
    bool isPadButtonDown(uint32_t buttonValue, uint32_t padSlot) const;
    // Stick axis 0 to 3 (left X, left Y, right X, right Y; Y grows downward) of a pad slot.
    float getPadAxis(int axis, int padSlot) const;

    // Appends an action, which the mapper owns from then on; Result::OutOfMemory when the array cannot grow.
    PResult addAction(PInputAction* action);
    // The value of the first action of exactly that name; 0 when there is none.
    float getActionValue(const char* name) const;
    float evaluateAction(const PInputAction* action) const; // 0 for null
    float evaluateSource(const PInputSource* source) const;

    PArray<PInputAction*> m_inputActions;
    uint32_t m_arraySize = 0;
    PInputBinding* m_mouseBindings[MouseBindingCount] = {}; // into the mouse's own records
    PInputDevicePad* m_pads[kPadSlotCount] = {};
    PInputDeviceKeyboard* m_keyboards[kKeyboardSlotCount] = {};
    PInputDeviceMouse* m_mouse = nullptr;
    uint8_t m_mouseLeft = 0;
    uint8_t m_mouseRight = 0;
    uint8_t m_mouseMiddle = 0;
    uint8_t m_cursorMode = 1; // the mouse reports the cursor in the client area
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    int32_t m_mouseMoveX = 0;
    int32_t m_mouseMoveY = 0;
    PMouseState m_mouseQuery;   // what the game reads
    PMouseState m_mouseLatched; // the device's, at the last latch
    PMouseWrites m_mouseWrites;
    uint8_t m_devicesIgnored = 0;

private:
    void releaseActions();
    void updateMouseAxis(const PInputBinding* binding, int32_t& position, int32_t& movement) const;
    float evaluatePair(uint32_t slot, uint32_t positive, uint32_t negative, float sign, bool keys) const;
    bool isMouseButtonDown(uint32_t button) const; // the level of mouse button 11, 12 or 13
    // The mouse as the last poll left it; while the devices are ignored, as the last latch did,
    // with no wheel steps.
    PMouseState deviceMouseState() const;
    float mouseDelta(uint32_t modifierButton, int32_t movement, float sign) const;
};

} // namespace Vudad::PFramework
