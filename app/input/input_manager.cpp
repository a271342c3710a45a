/*
 * Turns the engine's keyboard and mouse into GML input once per Update. Each key and button is
 * compared with the state kept from the previous call; the difference sets the held, pressed and
 * released arrays and runs the matching events of the active instances. Two lookup arrays, filled
 * by the constructor from a constant key table, translate engine key values into key codes and
 * event keys. A press types into keyboard_string, and the same key then repeats by a timer that
 * InputTiming counts down and the held pass tests. The query methods only read the arrays.
 */
#include "app/input/input_manager.h"

#include <array>

#include "app/objects/instance_builtins.h"
#include "app/objects/object_manager.h"
#include "engine/framework/application.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/input_semantics.h"
#include "engine/platform/thread.h"
#include "gml/arithmetic.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/instance.h"

namespace shell {

namespace {

using Vudad::PFramework::InputValue::FirstKey;
using Vudad::PFramework::InputValue::LastNamedKey;

// These two are engine key values, not key codes: the ones the key table gives to codes 160 and
// 161.
constexpr uint32_t kLeftShift = 117;
constexpr uint32_t kRightShift = 120;
constexpr int32_t kBackspaceCode = 7;
constexpr int32_t kHashCode = 51; // the 3 key, "#" with shift
constexpr float kRepeatDelay = 0.5f;
constexpr float kRepeatInterval = 0.04f;

// What a key code stands for: its engine key value (0: none) and the characters it types
// without and with shift (0: none).
struct KeyTableEntry
{
    uint8_t m_keyValue;
    char16_t m_plain;
    char16_t m_shifted;
};

// The table starts zeroed, so a code without an entry has key value 0 and types nothing. Several
// codes may name one key value, as 16 and 160 both name 117.
constexpr std::array<KeyTableEntry, InputManager::kKeyCodeCount> makeKeyTable()
{
    std::array<KeyTableEntry, InputManager::kKeyCodeCount> table{};
    const auto key = [&table](int code, int keyValue, char16_t plain = 0, char16_t shifted = 0) {
        table[size_t(code)] = {uint8_t(keyValue), plain, shifted};
    };
    key(7, 77);
    key(8, 78);
    key(13, 76);
    key(16, 117);
    key(17, 116);
    key(18, 118);
    key(27, 63);
    key(32, 79, u' ', u' ');
    key(33, 96);
    key(34, 97);
    key(35, 95);
    key(36, 94);
    key(37, 90);
    key(38, 92);
    key(39, 91);
    key(40, 93);
    key(45, 98);
    key(46, 99);
    // Zero stands apart because the engine puts it after nine: digits 1 to 9 are values 53 to 61
    // and 0 is 62. The numpad digits below follow the same order.
    key(48, 62, u'0', u')');
    constexpr char16_t kShiftedDigits[] = u"!@#$%^&*(";
    // For i = 2 this sets code 51 to key value 55, typing "3" plain and "#" with shift.
    for (int i = 0; i < 9; ++i)
        key(49 + i, 53 + i, char16_t(u'1' + i), kShiftedDigits[i]);
    for (int i = 0; i < 26; ++i)
        key(65 + i, 27 + i, char16_t(u'a' + i), char16_t(u'A' + i));
    key(96, 109, u'0', u'0');
    for (int i = 0; i < 9; ++i)
        key(97 + i, 100 + i, char16_t(u'1' + i), char16_t(u'1' + i));
    key(106, 111, u'*', u'*');
    key(107, 113, u'+', u'+');
    key(108, 115, u'.', u'.');
    key(109, 112, u'-', u'-');
    key(111, 110, u'/', u'/');
    for (int i = 0; i < 12; ++i)
        key(112 + i, 64 + i);
    key(124, 81, u'=', u'+');
    key(125, 80, u'-', u'_');
    key(126, 114);
    key(160, 117);
    key(161, 120);
    key(162, 116);
    key(163, 119);
    key(164, 118);
    key(165, 121);
    key(186, 85, u';', u':');
    key(188, 87, u',', u'<');
    key(190, 88, u'.', u'>');
    key(191, 89, u'/', u'?');
    key(192, 122, u'`', u'~');
    key(219, 82, u'[', u'{');
    key(220, 84, u'\\', u'|');
    key(221, 83, u']', u'}');
    key(222, 86, u'\'', u'"');
    return table;
}

constexpr std::array<KeyTableEntry, InputManager::kKeyCodeCount> kKeyTable = makeKeyTable();

// Key events of both sides of a modifier carry its generic code, and some main-keyboard keys
// carry their numpad twin's.
struct EventKeyException
{
    uint8_t m_keyValue;
    uint8_t m_eventKey;
};

// Applied over the plain codes by the constructor. Value 80, the main minus key with code 125,
// thus sends events as 109, the code of the numpad minus.
constexpr EventKeyException kEventKeyExceptions[] = {
    {118, 18}, {121, 18}, {116, 17}, {119, 17},  {117, 16},  {120, 16},  {76, 13},  {114, 13},
    {80, 109}, {81, 107}, {113, 107}, {89, 111}, {110, 111}, {88, 110}, {115, 110},
};

// The two sides of the generic modifier codes 16, 17 and 18.
struct EitherSide
{
    int32_t m_code;
    int32_t m_left;
    int32_t m_right;
};

constexpr EitherSide kEitherSide[] = {{16, 160, 161}, {17, 162, 163}, {18, 164, 165}};

// The key state of a code: a generic modifier's is either side's; codes outside the key table
// have none.
bool keyState(const uint8_t (&states)[InputManager::kKeyValueCount], int32_t code)
{
    // The generic codes must be caught before the table lookup, since the table gives 16 only the
    // left shift's key value. The recursion ends after one step because the side codes are not in
    // this list.
    for (const EitherSide& modifier : kEitherSide) {
        if (code == modifier.m_code)
            return keyState(states, modifier.m_left) || keyState(states, modifier.m_right);
    }
    if (code < 0 || code >= InputManager::kKeyCodeCount)
        return false;
    // A code without an engine key has key value 0, and Update never writes state 0, so it reads
    // as up without a test of its own.
    return states[kKeyTable[size_t(code)].m_keyValue] != 0;
}

bool anyKey(const uint8_t (&states)[InputManager::kKeyValueCount])
{
    for (uint8_t state : states) {
        if (state)
            return true;
    }
    return false;
}

bool isMouseButton(int32_t button)
{
    return button >= 0 && button < InputManager::kMouseButtonCount;
}

// Runs the action for every active instance of the update list.
template <class Action> void forEachActiveRecord(Action&& action)
{
    // Without an object manager no events run, but the key and button states are still kept up to
    // date.
    if (auto* objects = static_cast<ObjectManager*>(gml::objectManager()))
        objects->ForEachActive([&](InstanceRecord& record) {
            action(record);
            return true;
        });
}

const Vudad::PFramework::PApplication* engine()
{
    return Vudad::PFramework::PApplication::getApplication();
}

// The mouse as the engine's latch left it for this frame: the device's, or what a script or
// playback set.
const Vudad::PFramework::PMouseState* mouseState()
{
    // Null without an application; the button and wheel updates take that as no button down and no
    // wheel movement.
    const Vudad::PFramework::PApplication* application = engine();
    return application ? &application->getInputMapper()->m_mouseQuery : nullptr;
}

} // namespace

InputManager::InputManager(const FrameMapping* frame)
    : m_frame(frame)
{
    for (int32_t& code : m_codeOfKey)
        code = -1;
    // Codes run upwards, so of the codes that share a key value the highest stays.
    for (int32_t code = 0; code < kKeyCodeCount; ++code) {
        // Unused table entries have value 0, and the range test keeps them from indexing before
        // the array's start. For value 117, code 16 is stored first and then replaced by 160.
        const uint32_t keyValue = kKeyTable[size_t(code)].m_keyValue;
        if (keyValue >= FirstKey && keyValue <= LastNamedKey)
            m_codeOfKey[keyValue - FirstKey] = code;
    }
    // The plain codes have to be copied before the exceptions overwrite some of them. Value 117
    // ends with code 160 but event key 16.
    for (uint32_t index = 0; index < std::size(m_eventKeyOfKey); ++index)
        m_eventKeyOfKey[index] = m_codeOfKey[index];
    for (const EventKeyException& exception : kEventKeyExceptions)
        m_eventKeyOfKey[exception.m_keyValue - FirstKey] = exception.m_eventKey;
}

int32_t InputManager::CodeOfKey(uint32_t keyValue) const
{
    return keyValue >= FirstKey && keyValue <= LastNamedKey ? m_codeOfKey[keyValue - FirstKey] : -1;
}

int32_t InputManager::EventKeyOfKey(uint32_t keyValue) const
{
    return keyValue >= FirstKey && keyValue <= LastNamedKey ? m_eventKeyOfKey[keyValue - FirstKey] : -1;
}

void InputManager::InputTiming(double elapsedSeconds)
{
    // Only counts down. The character is typed by the held pass of the next Update, so the timer
    // may stand below zero until then.
    if (m_repeatKey != -1)
        m_repeatTimer -= static_cast<float>(elapsedSeconds);
}

// Keys in engine order, then the mouse buttons, the wheel and last the cursor, so the mouse
// events of a frame test where the cursor was at the previous frame's poll.
void InputManager::Update()
{
    VUDAD_ASSERT_MAIN_THREAD();
    const Vudad::PFramework::PApplication* application = engine();
    // Without an application every key reads as up, so keys held until then get their release on
    // that Update.
    const auto isDown = [application](uint32_t keyValue) {
        return application && application->isKeyDown(keyValue, 0);
    };
    // Read once before the loop so that every key typed in this frame sees the same shift state,
    // although the shift keys themselves come late in key value order.
    const bool shift = isDown(kLeftShift) || isDown(kRightShift);
    for (uint32_t keyValue = FirstKey; keyValue <= LastNamedKey; ++keyValue) {
        const int32_t code = m_codeOfKey[keyValue - FirstKey];
        const int32_t eventKey = m_eventKeyOfKey[keyValue - FirstKey];
        const uint8_t was = m_keyHeld[keyValue];
        const uint8_t now = isDown(keyValue) ? 1 : 0;
        // The key's own states are written before its events run, so those events see them. Keys
        // with higher values still show the previous frame's states at that moment.
        m_keyHeld[keyValue] = now;
        m_keyPressed[keyValue] = 0;
        m_keyReleased[keyValue] = 0;
        if (now) {
            if (!was) {
                // The last key and the typed text are set before the pressed event, so a script in
                // that event can read both. The value stored is the key code, not the event key:
                // 160 for left shift, not 16.
                gml::BuiltinGlobals::keyboard_lastkey.assign_int(code);
                m_keyPressed[keyValue] = 1;
                typeIntoKeyboardString(code, shift);
                keyPass(Pass::Pressed, eventKey, shift);
            }
            // A key that has just gone down gets its held pass in the same frame, right after the
            // pressed one. No repeat can follow at once, because the press has just set the timer
            // to half a second.
            keyPass(Pass::Held, eventKey, shift);
        } else if (was) {
            m_keyReleased[keyValue] = 1;
            keyPass(Pass::Released, eventKey, shift);
        }
    }
    updateMouseButtons();
    updateWheel();
    updateMousePosition();
}

void InputManager::keyPass(Pass pass, int32_t eventKey, bool shift)
{
    switch (pass) {
    case Pass::Pressed:
        // Each new press takes the repeat over from the key that had it, so only the key pressed
        // last repeats.
        m_repeatTimer = kRepeatDelay;
        m_repeatKey = eventKey;
        break;
    case Pass::Held:
        // The repeat types the event key's character, which for a few keys is not the one the
        // press typed.
        if (eventKey == m_repeatKey && m_repeatTimer <= 0.0f) {
            // With the main "=" key the press types "=" by code 124, and the repeat types "+" by
            // event key 107.
            typeIntoKeyboardString(eventKey, shift);
            // The timer is set afresh, not added to, and is tested once per Update, so a long
            // frame yields one character and no burst. At 60 frames a second, 0.04 s runs out on
            // the third frame, about 20 characters a second.
            m_repeatTimer = kRepeatInterval;
        }
        break;
    case Pass::Released:
        // Releasing another key leaves the repeat alone. When the repeating key goes up, a key
        // still held from before does not take over.
        if (eventKey == m_repeatKey)
            m_repeatKey = -1;
        break;
    }
    // Indexed by the Pass value, so the order has to stay held, pressed, released as in the enum.
    // The runner table in mousePass depends on the same order.
    static constexpr InstanceRecord::Input kRunners[] = {InstanceRecord::Input::KeyHeld, InstanceRecord::Input::KeyPress,
                                                         InstanceRecord::Input::KeyRelease};
    const InstanceRecord::Input runner = kRunners[size_t(pass)];
    forEachActiveRecord([&](InstanceRecord& record) { record.RunInput(runner, eventKey); });
}

void InputManager::updateMouseButtons()
{
    const Vudad::PFramework::PMouseState* mouse = mouseState();
    // The device's left, middle and right are GML's buttons 0, 2 and 1.
    static constexpr int32_t kGMLButton[kMouseButtonCount] = {0, 2, 1};
    for (int32_t i = 0; i < kMouseButtonCount; ++i) {
        const uint8_t was = m_mouseHeld[i];
        // A missing mouse counts as all buttons up, so a button held until then is released here.
        const uint8_t now = mouse && mouse->m_buttons[i] ? 1 : 0;
        m_mouseHeld[i] = now;
        m_mousePressed[i] = 0;
        m_mouseReleased[i] = 0;
        if (now) {
            if (!was) {
                // The state arrays keep the device's index while the events get GML's number: the
                // middle button is state 1 but event button 2.
                m_mousePressed[i] = 1;
                mousePass(Pass::Pressed, kGMLButton[i]);
            }
            mousePass(Pass::Held, kGMLButton[i]);
        } else if (was) {
            m_mouseReleased[i] = 1;
            mousePass(Pass::Released, kGMLButton[i]);
        }
    }
}

void InputManager::mousePass(Pass pass, int32_t button)
{
    struct Runners
    {
        InstanceRecord::Input m_global;
        InstanceRecord::Input m_local;
        // Offset of the local event's number within the mouse events. A press of the right button,
        // GML button 1, looks up 4 + 1 = 5, and its release 7 + 1 = 8.
        int m_localSub; // plus the button
    };
    static constexpr Runners kRunners[] = {
        {InstanceRecord::Input::GlobalHeld, InstanceRecord::Input::MouseHeld, 0},
        {InstanceRecord::Input::GlobalPressed, InstanceRecord::Input::MousePressed, 4},
        {InstanceRecord::Input::GlobalReleased, InstanceRecord::Input::MouseReleased, 7},
    };
    const Runners& runners = kRunners[size_t(pass)];
    forEachActiveRecord([&](InstanceRecord& record) {
        // The global event runs for every active record, wherever the cursor is; the local one
        // needs a hit on the instance.
        record.RunInput(runners.m_global, button);
        // Looking the event up first spares the collision test for objects without a handler for
        // it. The instance pointer is read only after the global event has run.
        if (!record.instance || !gml::objectEvent(record.objectIndex, EventType::Mouse, runners.m_localSub + button))
            return;
        if (gml::position_meeting(gml::BuiltinGlobals::mouse_x.to_real(), gml::BuiltinGlobals::mouse_y.to_real(),
                                  gml::GMLVarHandle::from_instance(record.instance)))
            record.RunInput(runners.m_local, button);
    });
}

void InputManager::updateWheel()
{
    // Both flags are cleared first, so a wheel movement shows for a single Update.
    m_wheelUp = 0;
    m_wheelDown = 0;
    const Vudad::PFramework::PMouseState* mouse = mouseState();
    const int32_t wheel = mouse ? mouse->m_wheel : 0;
    // Only the sign counts: a wheel value of 3 runs the event once, just as 1 does.
    if (wheel < 0) {
        m_wheelDown = 1;
        forEachActiveRecord([](InstanceRecord& record) { record.RunInput(InstanceRecord::Input::WheelDown); });
    } else if (wheel > 0) {
        m_wheelUp = 1;
        forEachActiveRecord([](InstanceRecord& record) { record.RunInput(InstanceRecord::Input::WheelUp); });
    }
}

// View 0 maps the frame onto the room whether views are on or not; the window maps onto the
// frame through its letterbox. A window without area (a minimised one) maps nothing: the cursor
// keeps its room position.
void InputManager::updateMousePosition()
{
    Vudad::PFramework::PApplication* application = Vudad::PFramework::PApplication::getApplication();
    if (!application)
        return;
    const Vudad::PFramework::PMouseState& input = application->getInputMapper()->m_mouseQuery;
    const std::array<int32_t, 2> shown = m_frame ? m_frame->FrameSizeShown() : std::array<int32_t, 2>{0, 0};
    // Without a mapping, or while the frame shows nowhere, the window's own size and the raw
    // cursor position stand in for the frame's.
    const bool fitted = shown[0] > 0 && shown[1] > 0;
    const int32_t width = fitted ? shown[0] : application->getOptions().m_width;
    const int32_t height = fitted ? shown[1] : application->getOptions().m_height;
    // The window is tested as well as the frame, because the frame's size may come from the
    // mapping and say nothing about the window. The first two tests also keep the divisions below
    // from dividing by zero.
    if (width <= 0 || height <= 0 || application->getOptions().m_width <= 0 || application->getOptions().m_height <= 0)
        return;
    const std::array<double, 2> frame = fitted ? m_frame->WindowToFrame(input.m_x, input.m_y)
                                               : std::array<double, 2>{double(input.m_x), double(input.m_y)};
    using gml::BuiltinGlobals::view_hview;
    using gml::BuiltinGlobals::view_wview;
    using gml::BuiltinGlobals::view_xview;
    using gml::BuiltinGlobals::view_yview;
    // The point's share of the frame is applied to the view: with the view at x 100 and 640 wide,
    // point 320 of a frame 1280 wide gives 100 + 320 / 1280 * 640 = 260. The frame point is a
    // double, so the division keeps its fraction.
    gml::BuiltinGlobals::mouse_x.assign_int(
        gml::truncateToInt(view_xview.element(0).to_real() + frame[0] / width * view_wview.element(0).to_real()));
    gml::BuiltinGlobals::mouse_y.assign_int(
        gml::truncateToInt(view_yview.element(0).to_real() + frame[1] / height * view_hview.element(0).to_real()));
}

bool InputManager::KeyHeld(int32_t code) const
{
    // The any-key code gets no special case here; it lies outside the key table and so answers
    // false.
    return keyState(m_keyHeld, code);
}

bool InputManager::KeyPressed(int32_t code) const
{
    return code == kAnyKey ? anyKey(m_keyPressed) : keyState(m_keyPressed, code);
}

bool InputManager::KeyReleased(int32_t code) const
{
    return code == kAnyKey ? anyKey(m_keyReleased) : keyState(m_keyReleased, code);
}

bool InputManager::MouseHeld(int32_t button) const
{
    // The range test must come first, as it guards the array index.
    return isMouseButton(button) && m_mouseHeld[button];
}

bool InputManager::MousePressed(int32_t button) const
{
    return isMouseButton(button) && m_mousePressed[button];
}

bool InputManager::MouseReleased(int32_t button) const
{
    return isMouseButton(button) && m_mouseReleased[button];
}

void InputManager::SetPadVibration(int32_t padSlot, float motor0, float motor1)
{
    const Vudad::PFramework::PApplication* application = engine();
    if (!application || padSlot < 0 || padSlot >= int32_t(Vudad::PFramework::PInputMapper::kPadSlotCount))
        return;
    // A slot within range may still hold no pad, and then nothing is set. Both strengths are
    // passed on as given.
    if (Vudad::PFramework::PInputDevicePad* pad = application->getInputMapper()->m_pads[padSlot]) {
        pad->setVibration(0, motor0);
        pad->setVibration(1, motor1);
    }
}

void InputManager::TypeKey(std::u16string& text, int32_t code, bool shift)
{
    // Backspace is code 7 in this key table, where 8 is Tab. On an empty text it does nothing.
    if (code == kBackspaceCode) {
        const size_t length = text.size();
        // Shift with 3 adds two characters for one key press, so one backspace takes both: "a\#"
        // becomes "a". The length test keeps the start position from wrapping below zero.
        if (length >= 2 && text.compare(length - 2, 2, u"\\#") == 0)
            text.resize(length - 2);
        else if (length > 0)
            text.pop_back();
        return;
    }
    // Also covers -1, the value that stands for a key without a code.
    if (code < 0 || code >= kKeyCodeCount)
        return;
    const KeyTableEntry& entry = kKeyTable[size_t(code)];
    // This has to come before the table's characters, because the table's shifted character for 3
    // is a bare "#". Keys whose character is 0, such as the function keys, add nothing.
    if (shift && code == kHashCode)
        text += u"\\#";
    else if (char16_t character = shift ? entry.m_shifted : entry.m_plain)
        text += character;
    // Drops from the front, so the newest text stays: one character typed onto 1024 pushes out the
    // first. The test runs even when the key added nothing, so a longer text set by a script is
    // cut at the next such key.
    if (text.size() > size_t(kMaximumTextLength))
        text.erase(0, text.size() - kMaximumTextLength);
}

void InputManager::typeIntoKeyboardString(int32_t code, bool shift)
{
    // Works on a copy and stores the result back, so the built-in is assigned even when the key
    // left the text as it was.
    std::u16string text = gml::BuiltinGlobals::keyboard_string.as_string();
    TypeKey(text, code, shift);
    gml::BuiltinGlobals::keyboard_string.assign_string(text);
}

} // namespace shell
