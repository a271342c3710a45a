#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace shell {

// The game's input: once a frame the engine's keyboard (slot 0) and mouse become held, pressed
// and released states by engine key value and by mouse button, the wheel, the GML built-ins
// keyboard_lastkey, keyboard_string (typed text with key repeat), mouse_x and mouse_y, and the
// key and mouse events of every active instance. Made by the loading thread after the object
// manager; the frame road calls InputTiming before the instance update and Update after the
// collisions. The states persist across rooms. Main thread only.
//
// GML names keys by code (0..223, a virtual-key number; 16, 17 and 18 stand for either shift,
// control and alt). The engine names them by key value (27..122). Key events carry an "event
// key", which joins both sides of a modifier and some main-keyboard keys with their numpad twins.
// Where the game's frame shows in the window: the application hands the input manager one at
// start, so the mouse maps through a letterbox.
class FrameMapping
{
public:
    // The frame's size in pixels; 0 x 0 while it shows nowhere (before the first fit).
    virtual std::array<int32_t, 2> FrameSizeShown() const = 0;
    // A point of the window (pixels, y downward) in frame pixels.
    virtual std::array<double, 2> WindowToFrame(double x, double y) const = 0;

protected:
    ~FrameMapping() = default;
};

class InputManager
{
public:
    static constexpr int32_t kKeyCodeCount = 224;
    static constexpr int32_t kAnyKey = 999;            // pressed and released only
    static constexpr int32_t kKeyValueCount = 165;     // index 0 is never set
    static constexpr int32_t kMaximumTextLength = 1024; // of keyboard_string
    static constexpr int32_t kMouseButtonCount = 3;     // left, middle, right

    // Without a mapping the window is the frame.
    explicit InputManager(const FrameMapping* frame = nullptr);

    // The poll and the events of the frame; see the order in the .cpp.
    void Update();
    // The repeat's countdown, by the frame's seconds, while a key repeats.
    void InputTiming(double elapsedSeconds);

    // By key code; false for codes outside 0..223. 16, 17 and 18 test both sides; the pressed
    // and released states also answer 999, for any key.
    bool KeyHeld(int32_t code) const;
    bool KeyPressed(int32_t code) const;
    bool KeyReleased(int32_t code) const;
    // By device button: 0 left, 1 middle, 2 right; false outside 0..2.
    bool MouseHeld(int32_t button) const;
    bool MousePressed(int32_t button) const;
    bool MouseReleased(int32_t button) const;
    bool WheelUp() const { return m_wheelUp != 0; }
    bool WheelDown() const { return m_wheelDown != 0; }
    // Sets both rumble motors of the pad in that slot, when the engine has one there.
    void SetPadVibration(int32_t padSlot, float motor0, float motor1);

    // Of an engine key value 27..122: its key code (the highest of the codes that share it) and
    // the code its key events carry; -1 for any other value.
    int32_t CodeOfKey(uint32_t keyValue) const;
    int32_t EventKeyOfKey(uint32_t keyValue) const;
    int32_t GetRepeatKey() const { return m_repeatKey; }
    float GetRepeatTimer() const { return m_repeatTimer; }

    // What a key typed with that code does to the text: code 7 takes off the last character, or
    // an escaped "\#" whole; a code of the key table appends its character (a shifted 3 appends
    // "\#", since "#" is GML's line break); the text keeps its last 1024 characters. Other codes
    // leave it as it is.
    static void TypeKey(std::u16string& text, int32_t code, bool shift);

private:
    enum class Pass
    {
        Held,
        Pressed,
        Released
    };

    // keyboard_string through TypeKey.
    static void typeIntoKeyboardString(int32_t code, bool shift);
    void keyPass(Pass pass, int32_t eventKey, bool shift);
    void mousePass(Pass pass, int32_t button);
    void updateMouseButtons();
    void updateWheel();
    void updateMousePosition();

    const FrameMapping* m_frame;
    uint8_t m_keyHeld[kKeyValueCount] = {};
    uint8_t m_keyPressed[kKeyValueCount] = {};
    uint8_t m_keyReleased[kKeyValueCount] = {};
    uint8_t m_mouseHeld[kMouseButtonCount] = {};
    uint8_t m_mousePressed[kMouseButtonCount] = {};
    uint8_t m_mouseReleased[kMouseButtonCount] = {};
    uint8_t m_wheelUp = 0;
    uint8_t m_wheelDown = 0;
    int32_t m_repeatKey = -1;  // the event key of the last key pressed
    float m_repeatTimer = 0.0f; // seconds until its next character
    // By engine key value minus 27.
    int32_t m_codeOfKey[96];
    int32_t m_eventKeyOfKey[96];
};

} // namespace shell
