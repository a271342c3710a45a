/*
 * Keeps the current state of keyboard, mouse, joysticks and controllers, and answers polls from
 * it. After start, SDL calls watch while an event is being queued, and handle sorts the event into
 * the matching state; the read methods then copy that state out. Events find their pad by SDL's
 * instance id, whereas a pad that was unplugged and returns is found by its instance GUID during
 * enumerateDevices. Without focus, keyboard, mouse and joystick reads fail, but controller and
 * cursor reads go on. stop closes what was opened and forgets the controller assignments.
 */
#include "engine/platform/sdl/sdl_input_backend.h"

#include <SDL.h>
#include <cstring>
#include <new>

#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/sdl/input_backend.h"
#include "engine/platform/sdl/input_injection.h"
#include "engine/platform/sdl/sdl_key_codes.h"

namespace Vudad::Platform {

// Joystick devices are allocated by openDevice and linked through next; the mouse and the keyboard
// are single objects inside the backend, with a null joystick and an id of -1.
struct InputDevice
{
    uint8_t type; // InputDeviceType
    InputGuid instance;
    SDL_Joystick* joystick; // joysticks only
    // Matched against the id in joystick events; it changes when the pad is reopened after a
    // return.
    SDL_JoystickID id;
    JoystickReading reading;
    InputDevice* next; // the open joysticks
};

namespace {

// Fixed values let isAttached recognise the two system devices without asking SDL. Each serves as
// both the instance and the product GUID.
constexpr InputGuid kSystemMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr InputGuid kSystemKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Product GUIDs of HID devices end in "PIDVID".
constexpr uint8_t kProductGuidTail[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
constexpr int kWheelDelta = 120;          // one notch
// SDL ends the rumble when this time runs out, so a setting that is not renewed stops by itself
// after about 65 seconds.
constexpr Uint32 kVibrationHold = 0xFFFF; // ms; renewed on every poll
// The high bit marks a held key or button, as in DirectInput's state arrays; a released one is 0.
constexpr uint8_t kDown = 0x80;

// SDL's controller buttons in their order, as controller button bits; 0: not reported.
constexpr uint16_t kControllerButtonBits[SDL_CONTROLLER_BUTTON_MAX] = {
    ControllerButtonA,
    ControllerButtonB,
    ControllerButtonX,
    ControllerButtonY,
    ControllerButtonBack,
    0, // guide
    ControllerButtonStart,
    ControllerButtonLeftThumb,
    ControllerButtonRightThumb,
    ControllerButtonLeftShoulder,
    ControllerButtonRightShoulder,
    ControllerButtonUp,
    ControllerButtonDown,
    ControllerButtonLeft,
    ControllerButtonRight,
};

// 32-bit FNV-1a; the multiplication wraps, which is well defined for unsigned numbers. The text
// must not be null. The cast keeps bytes above 127 from being sign-extended into the upper bits of
// the hash.
uint32_t hashText(const char* text)
{
    uint32_t hash = 2166136261u;
    for (; *text; ++text)
        hash = (hash ^ static_cast<uint8_t>(*text)) * 16777619u;
    return hash;
}

// A device keeps its instance GUID while it stays plugged into the same place, so that a
// pad found again is recognised; devices without a path (virtual ones) use their instance id.
InputGuid instanceGuidOf(int index)
{
    InputGuid guid{};
    const char* path = SDL_JoystickPathForIndex(index);
    guid.data1 = path ? hashText(path) : static_cast<uint32_t>(SDL_JoystickGetDeviceInstanceID(index));
    const SDL_JoystickGUID sdlGuid = SDL_JoystickGetDeviceGUID(index);
    // Bytes 4 to 15 of SDL's device GUID fill the rest, so the kind of pad counts as well as its
    // place: two equal pads in different ports differ in data1 alone.
    std::memcpy(&guid.data2, sdlGuid.data + 4, 12);
    return guid;
}

void copyName(char (&destination)[260], const char* name)
{
    std::strncpy(destination, name ? name : "", sizeof(destination) - 1);
    // strncpy writes no terminator when the name fills the space, so a name of 300 bytes is cut to
    // 259 and ended here. A null name becomes an empty one.
    destination[sizeof(destination) - 1] = 0;
}

InputDeviceInstance systemDevice(const InputGuid& guid, uint8_t type, const char* name)
{
    InputDeviceInstance instance{};
    instance.size = sizeof(InputDeviceInstance);
    instance.instance = guid;
    instance.product = guid;
    instance.type = type;
    copyName(instance.instanceName, name);
    copyName(instance.productName, name);
    return instance;
}

InputDeviceInstance joystickDevice(int index)
{
    InputDeviceInstance instance{};
    instance.size = sizeof(InputDeviceInstance);
    instance.instance = instanceGuidOf(index);
    // Product id in the high half, vendor id in the low: product 0xABCD from vendor 0x1234 gives
    // 0xABCD1234. The cast comes before the shift so that a product id above 0x7FFF does not
    // overflow a signed int.
    instance.product.data1 =
        static_cast<uint32_t>(SDL_JoystickGetDeviceProduct(index)) << 16 | SDL_JoystickGetDeviceVendor(index);
    std::memcpy(instance.product.data4, kProductGuidTail, sizeof(kProductGuidTail));
    // True when SDL has a button and axis mapping for the device; other pads are reported as plain
    // joysticks.
    const bool controller = SDL_IsGameController(index);
    instance.type = controller ? InputDeviceTypeGamepad : InputDeviceTypeJoystick;
    copyName(instance.instanceName, SDL_JoystickNameForIndex(index));
    copyName(instance.productName, SDL_JoystickNameForIndex(index));
    instance.usagePage = 1; // generic desktop
    // On this HID usage page 5 is a game pad and 4 a joystick.
    instance.usage = controller ? 5 : 4;
    return instance;
}

// Searches by GUID because SDL's indexes shift when devices come and go, so an index is good just
// for immediate use. Gives -1 when the device is not plugged in.
int deviceIndexOf(const InputGuid& instance)
{
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (instanceGuidOf(index) == instance)
            return index;
    }
    return -1;
}

int32_t joystickAxis(Sint16 value)
{
    // Maps -32768..32767 onto -255..255. The centre stays exact: 0 gives 32768 * 510 / 65535 =
    // 255, less 255 is 0, and the ends give 0 - 255 and 510 - 255. The shift to non-negative
    // numbers comes first, so the division rounds one way over the whole range.
    return (value + 32768) * 510 / 65535 - 255;
}

int16_t upward(Sint16 value)
{
    // SDL's Y grows downward and the reading's grows upward. Negating -32768 gives 32768, one more
    // than an int16_t holds, so full up is capped at 32767.
    const int negated = -value;
    return static_cast<int16_t>(negated > 32767 ? 32767 : negated);
}

uint8_t trigger(Sint16 value)
{
    // SDL reports controller triggers as 0 to 32767, which becomes 0 to 255: 16384 gives 127. A
    // negative value counts as released.
    return static_cast<uint8_t>(value > 0 ? value * 255 / 32767 : 0);
}

// DirectInput's mouse buttons: left, right, middle, then the side buttons.
int mouseButtonIndex(Uint8 button)
{
    // SDL numbers middle before right, so subtracting one from its number would swap the two.
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// A slot can be assigned while its controller is null: the pad was absent or could not be opened,
// and reopenReturned tries again at each enumeration that lists it.
struct ControllerSlot
{
    bool assigned;
    InputGuid instance;
    SDL_GameController* controller; // null until found
    ControllerReading reading;
};

// SDL holds a plain pointer to this object between start and stop, and openDevice hands out
// pointers to the two system devices inside it, so it must stay at one address for that time.
class SdlInputBackend final : public InputBackend
{
public:
    // Several members, the key arrays among them, have no initialiser of their own and get their
    // first values here.
    SdlInputBackend() { resetState(); }

    bool start() override
    {
        // A second start takes no second subsystem reference, which matches the single one that
        // stop gives back.
        if (m_started)
            return true;
        // SDL brings up its joystick subsystem along with this one, so plain joysticks work too.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return false;
        resetState();
        // Registered after the reset, so that state from events arriving from now on is not wiped.
        SDL_AddEventWatch(watch, this);
        m_started = true;
        return true;
    }

    void stop() override
    {
        if (!m_started)
            return;
        // The watch goes first, so that no event reaches devices and slots while they are being
        // closed.
        SDL_DelEventWatch(watch, this);
        // closeDevice unlinks the head each time, so the loop ends with an empty list. Joystick
        // pointers handed out by openDevice are invalid afterwards.
        while (m_joysticks)
            closeDevice(m_joysticks);
        for (ControllerSlot& slot : m_controllers) {
            if (slot.controller)
                SDL_GameControllerClose(slot.controller);
        }
        // This nulls the controller pointers without closing them, so it must come after the loop
        // above or the handles would leak.
        resetState();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_started = false;
    }

    bool enumerateDevices(InputDeviceFound found, void* context) override
    {
        if (!m_started)
            return false;
        // Lets SDL notice pads plugged in or pulled out since its last update, which the count
        // below relies on.
        SDL_JoystickUpdate();
        found(systemDevice(kSystemMouse, InputDeviceTypeMouse, "Mouse"), context);
        found(systemDevice(kSystemKeyboard, InputDeviceTypeKeyboard, "Keyboard"), context);
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            const InputDeviceInstance instance = joystickDevice(index);
            // Done before the callback, so that a callback asking about this pad already finds it
            // connected again.
            reopenReturned(instance.instance, index);
            found(instance, context);
        }
        return true;
    }

    bool isController(const InputDeviceInstance& instance) override
    {
        const int index = deviceIndexOf(instance.instance);
        return index >= 0 && SDL_IsGameController(index);
    }

    // The mouse and keyboard results are shared objects that closeDevice leaves alone; a joystick
    // result is a new device that lives until closeDevice or stop. Null means the pad is gone,
    // could not be opened, or memory ran out.
    InputDevice* openDevice(const InputDeviceInstance& instance) override
    {
        // The kind sits in the low byte of type; higher bits are ignored.
        switch (static_cast<uint8_t>(instance.type)) {
        case InputDeviceTypeMouse:
            return &m_mouseDevice;
        case InputDeviceTypeKeyboard:
            return &m_keyboardDevice;
        default:
            break;
        }
        const int index = deviceIndexOf(instance.instance);
        SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!joystick)
            return nullptr;
        auto* device = new (std::nothrow) InputDevice{};
        if (!device) {
            SDL_JoystickClose(joystick);
            return nullptr;
        }
        device->type = static_cast<uint8_t>(instance.type);
        device->instance = instance.instance;
        // Fills in the joystick, its id and its present state before the device is linked into the
        // list where events look for it.
        attachJoystick(*device, joystick);
        device->next = m_joysticks;
        m_joysticks = device;
        return device;
    }

    void closeDevice(InputDevice* device) override
    {
        // The system devices are members of this object, so they must never reach the delete
        // below.
        if (!device || device == &m_mouseDevice || device == &m_keyboardDevice)
            return;
        // Walks the links rather than the devices, so that removing the head needs no special
        // case: link then points at m_joysticks itself.
        for (InputDevice** link = &m_joysticks; *link; link = &(*link)->next) {
            if (*link == device) {
                *link = device->next;
                break;
            }
        }
        if (device->joystick)
            SDL_JoystickClose(device->joystick);
        delete device;
    }

    // A key or button pressed since the last read reads as down once, even when it was released
    // before the read: a tap between two frames is a press in the next frame and a release in
    // the frame after.
    bool readKeyboard(InputDevice*, uint8_t keys[256]) override
    {
        // On false the caller's array is left untouched.
        if (!m_focused)
            return false;
        // After a quick tap m_keys holds 0 and m_pressedKeys 0x80, so this read gives 0x80; the
        // latch is then cleared and the next read gives 0. A second reader would therefore miss
        // the tap.
        for (size_t code = 0; code < sizeof(m_keys); ++code)
            keys[code] = m_keys[code] | m_pressedKeys[code];
        std::memset(m_pressedKeys, 0, sizeof(m_pressedKeys));
        return true;
    }

    bool readMouse(InputDevice*, MouseReading* reading) override
    {
        if (!m_focused)
            return false;
        *reading = m_mouse;
        for (size_t button = 0; button < sizeof(m_pressedButtons); ++button)
            reading->buttons[button] |= m_pressedButtons[button];
        std::memset(m_pressedButtons, 0, sizeof(m_pressedButtons));
        // Movement and wheel are sums since the last read, so motions of 3 and 4 read as 7 once
        // and then as 0. The held buttons in m_mouse are kept.
        m_mouse.x = m_mouse.y = m_mouse.z = 0;
        return true;
    }

    // Needs no focus. The position is the one from the latest mouse event, not a query to SDL, so
    // injected motion moves this cursor as well.
    bool readCursor(Window* window, CursorReading* reading) override
    {
        if (!window)
            return false;
        SDL_GetWindowSize(reinterpret_cast<SDL_Window*>(window), &reading->clientWidth,
                          &reading->clientHeight);
        // getWindowFrameMetrics also returns the caption, which the reading does not carry.
        int caption = 0;
        getWindowFrameMetrics(window, &reading->frame, &caption);
        reading->x = m_cursorX;
        reading->y = m_cursorY;
        reading->inWindow = m_cursorInWindow;
        return true;
    }

    bool isAttached(const InputGuid& instance) override
    {
        // The mouse and the keyboard count as attached at all times; for a pad SDL's present
        // device list decides.
        return instance == kSystemMouse || instance == kSystemKeyboard || deviceIndexOf(instance) >= 0;
    }

    bool readJoystick(InputDevice* joystick, JoystickReading* reading) override
    {
        // A pulled-out pad keeps its handle, so a non-null joystick is not enough and SDL is asked
        // as well. On false the reading is left untouched.
        if (!m_focused || !joystick || !joystick->joystick || !SDL_JoystickGetAttached(joystick->joystick))
            return false;
        *reading = joystick->reading;
        return true;
    }

    void attachController(uint32_t userIndex, const InputDeviceInstance& instance) override
    {
        if (userIndex >= kMaxControllers)
            return;
        ControllerSlot& slot = m_controllers[userIndex];
        // The assignment is recorded even when the pad is absent, so that a later enumeration can
        // open it into this slot.
        slot.assigned = true;
        slot.instance = instance.instance;
        const int index = deviceIndexOf(instance.instance);
        if (index >= 0)
            openController(slot, index);
    }

    bool readController(uint32_t userIndex, ControllerReading* reading) override
    {
        *reading = ControllerReading{};
        // The reading is zeroed before this test, so a failed read gives centred sticks and no
        // buttons instead of old values. An index out of range is checked first and never touches
        // the array.
        if (userIndex >= kMaxControllers || !isConnected(m_controllers[userIndex]))
            return false;
        *reading = m_controllers[userIndex].reading;
        return true;
    }

    void setControllerVibration(uint32_t userIndex, uint16_t left, uint16_t right) override
    {
        // Both strengths at 0 stop the rumble. A disconnected slot is passed over silently.
        if (userIndex < kMaxControllers && isConnected(m_controllers[userIndex]))
            SDL_GameControllerRumble(m_controllers[userIndex].controller, left, right, kVibrationHold);
    }

    // Gives pushControllerButtonEvent the id that controller events must carry, or -1 when no
    // connected pad holds this user index.
    int32_t controllerInstance(uint32_t userIndex)
    {
        if (userIndex >= kMaxControllers || !isConnected(m_controllers[userIndex]))
            return -1;
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controllers[userIndex].controller));
    }

private:
    static int SDLCALL watch(void* self, SDL_Event* event)
    {
        static_cast<SdlInputBackend*>(self)->handle(*event);
        // SDL ignores the result of a watch, so events stay in the queue for the message loop.
        return 1;
    }

    static bool isConnected(const ControllerSlot& slot)
    {
        // The handle stays non-null after the pad is pulled out, hence the second test.
        return slot.controller && SDL_GameControllerGetAttached(slot.controller);
    }

    void resetState()
    {
        // Focus is assumed until a window event says otherwise, so reads work even if no focus
        // event ever comes.
        m_focused = true;
        std::memset(m_keys, 0, sizeof(m_keys));
        std::memset(m_pressedKeys, 0, sizeof(m_pressedKeys));
        std::memset(m_pressedButtons, 0, sizeof(m_pressedButtons));
        m_mouse = MouseReading{};
        m_cursorX = m_cursorY = 0;
        m_cursorInWindow = false;
        m_mouseDevice = InputDevice{InputDeviceTypeMouse, kSystemMouse, nullptr, -1, {}, nullptr};
        m_keyboardDevice = InputDevice{InputDeviceTypeKeyboard, kSystemKeyboard, nullptr, -1, {}, nullptr};
        for (ControllerSlot& slot : m_controllers)
            slot = ControllerSlot{};
    }

    // A pad plugged back in where it was takes up its old device and user index again.
    void reopenReturned(const InputGuid& instance, int index)
    {
        for (ControllerSlot& slot : m_controllers) {
            // A slot that is still connected is skipped, so that repeated enumerations do not
            // reopen it and raise its packet number.
            if (slot.assigned && slot.instance == instance && !isConnected(slot))
                openController(slot, index);
        }
        for (InputDevice* device = m_joysticks; device; device = device->next) {
            if (device->instance == instance &&
                !(device->joystick && SDL_JoystickGetAttached(device->joystick))) {
                // The new handle is opened before the old one is closed, so a failed open leaves
                // the device as it was. The InputDevice itself stays, and the caller's pointer
                // remains good.
                if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
                    if (device->joystick)
                        SDL_JoystickClose(device->joystick);
                    attachJoystick(*device, joystick);
                }
            }
        }
    }

    static void attachJoystick(InputDevice& device, SDL_Joystick* joystick)
    {
        device.joystick = joystick;
        device.id = SDL_JoystickInstanceID(joystick);
        // Events report changes alone, so the present state is read once here. Otherwise a button
        // held during opening would read as up until it was pressed again.
        device.reading = JoystickReading{};
        // The first four axes go to x, y, z and rz, in the order handleJoystickAxis uses; the two
        // lists must match. Axes the pad lacks read as centred, so a two-axis stick leaves z and
        // rz at 0.
        int32_t* axes[] = {&device.reading.x, &device.reading.y, &device.reading.z, &device.reading.rz};
        const int axisCount = SDL_JoystickNumAxes(joystick);
        for (int axis = 0; axis < 4; ++axis)
            *axes[axis] = axis < axisCount ? joystickAxis(SDL_JoystickGetAxis(joystick, axis)) : 0;
        const int buttonCount = SDL_JoystickNumButtons(joystick);
        for (int button = 0; button < buttonCount && button < 128; ++button)
            device.reading.buttons[button] = SDL_JoystickGetButton(joystick, button) ? kDown : 0;
    }

    // The controller's state so far; its events keep it from then on.
    static void openController(ControllerSlot& slot, int index)
    {
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        // A failed open keeps the slot's former handle and reading, and the next enumeration can
        // try again.
        if (!controller)
            return;
        if (slot.controller)
            SDL_GameControllerClose(slot.controller);
        slot.controller = controller;
        ControllerReading& reading = slot.reading;
        // Buttons and axes are rewritten in place rather than by clearing the whole reading, so
        // that packetNumber goes on counting across a reconnect.
        reading.buttons = 0;
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
            if (SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button)))
                reading.buttons |= kControllerButtonBits[button];
        }
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
            setControllerAxis(
                reading, axis,
                SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis)));
        // Counts the reopening as a change, so a caller comparing packet numbers does not take the
        // new state for the old.
        ++reading.packetNumber;
    }

    // Shared by openController and the axis events, so both convert alike: X passes straight
    // through, Y is flipped, and triggers are scaled to a byte.
    static void setControllerAxis(ControllerReading& reading, int axis, Sint16 value)
    {
        switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            reading.thumbLX = value;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            reading.thumbLY = upward(value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            reading.thumbRX = value;
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            reading.thumbRY = upward(value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            reading.leftTrigger = trigger(value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            reading.rightTrigger = trigger(value);
            break;
        default:
            break;
        }
    }

    // Controller events name the pad by instance id, not by user index. Null means that no slot
    // holds the pad, and the callers then drop the event.
    ControllerSlot* controllerOf(SDL_JoystickID id)
    {
        for (ControllerSlot& slot : m_controllers) {
            if (slot.controller &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot.controller)) == id)
                return &slot;
        }
        return nullptr;
    }

    InputDevice* joystickOf(SDL_JoystickID id)
    {
        for (InputDevice* device = m_joysticks; device; device = device->next) {
            // The id was stored when the handle was opened, so a device whose pad came back
            // matches its new events only after reopenReturned has run.
            if (device->joystick && device->id == id)
                return device;
        }
        return nullptr;
    }

    // Key and button releases that happen in another window may not arrive here, so held state and
    // latches are dropped; a key held while switching away would otherwise stay down on return.
    // Joystick and controller readings are not touched.
    void loseFocus()
    {
        m_focused = false;
        std::memset(m_keys, 0, sizeof(m_keys));
        std::memset(m_pressedKeys, 0, sizeof(m_pressedKeys));
        std::memset(m_pressedButtons, 0, sizeof(m_pressedButtons));
        m_mouse = MouseReading{};
    }

    void handleKey(const SDL_KeyboardEvent& event)
    {
        const uint8_t code = keyCodeOfScancode(event.keysym.scancode);
        // Code 0 means that the key has no entry in the key code table.
        if (!m_focused || !code)
            return;
        m_keys[code] = event.type == SDL_KEYDOWN ? kDown : 0;
        // A release ORs in 0, so it cannot erase a press that has not been read yet; the latch is
        // cleared by readKeyboard and on losing focus. Repeated key-down events change nothing.
        m_pressedKeys[code] |= m_keys[code];
    }

    void moveCursor(Sint32 x, Sint32 y)
    {
        m_cursorX = x;
        m_cursorY = y;
        // A mouse event with a position counts as being inside the window until a leave event
        // arrives.
        m_cursorInWindow = true;
    }

    void handleMouseButton(const SDL_MouseButtonEvent& event)
    {
        // Comes before the focus test, so the cursor position stays right even when the button
        // itself is ignored.
        moveCursor(event.x, event.y);
        const int index = mouseButtonIndex(event.button);
        if (!m_focused || index < 0)
            return;
        m_mouse.buttons[index] = event.type == SDL_MOUSEBUTTONDOWN ? kDown : 0;
        m_pressedButtons[index] |= m_mouse.buttons[index];
    }

    void handleWindowEvent(const SDL_WindowEvent& event)
    {
        switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Nothing needs clearing here: loseFocus has emptied the state, and keys and buttons
            // were ignored in the meantime.
            m_focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            loseFocus();
            break;
        case SDL_WINDOWEVENT_ENTER:
            m_cursorInWindow = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            m_cursorInWindow = false;
            break;
        default:
            break;
        }
    }

    void handleJoystickAxis(const SDL_JoyAxisEvent& event)
    {
        InputDevice* device = joystickOf(event.which);
        if (!device)
            return;
        int32_t* axes[] = {&device->reading.x, &device->reading.y, &device->reading.z, &device->reading.rz};
        // Axes past the fourth have no place in the reading and are dropped.
        if (event.axis < 4)
            *axes[event.axis] = joystickAxis(event.value);
    }

    void handleJoystickButton(const SDL_JoyButtonEvent& event)
    {
        InputDevice* device = joystickOf(event.which);
        // The bound matches the one in attachJoystick and keeps higher button numbers from writing
        // outside the array.
        if (device && event.button < 128)
            device->reading.buttons[event.button] = event.state == SDL_PRESSED ? kDown : 0;
    }

    void handleControllerAxis(const SDL_ControllerAxisEvent& event)
    {
        if (ControllerSlot* slot = controllerOf(event.which)) {
            setControllerAxis(slot->reading, event.axis, event.value);
            // Raised for each axis event, even when the converted value comes out the same, as a
            // small trigger movement may.
            ++slot->reading.packetNumber;
        }
    }

    void handleControllerButton(const SDL_ControllerButtonEvent& event)
    {
        ControllerSlot* slot = controllerOf(event.which);
        // The button number indexes the bit table below, so it is checked against the table's size
        // first.
        if (!slot || event.button >= SDL_CONTROLLER_BUTTON_MAX)
            return;
        const uint16_t bit = kControllerButtonBits[event.button];
        // With buttons at binary 0101, releasing bit 0100 leaves 0001. The guide button's bit is
        // 0, so it changes no buttons, though the packet number still rises.
        slot->reading.buttons =
            event.state == SDL_PRESSED ? (slot->reading.buttons | bit) : (slot->reading.buttons & ~bit);
        ++slot->reading.packetNumber;
    }

    void handle(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key);
            break;
        case SDL_MOUSEMOTION:
            // The cursor follows without focus too, while relative movement is summed just with
            // focus.
            moveCursor(event.motion.x, event.motion.y);
            if (m_focused) {
                m_mouse.x += event.motion.xrel;
                m_mouse.y += event.motion.yrel;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handleMouseButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports its direction reversed, so the sign is turned back: a y of 2
            // adds 240 normally and -240 when flipped.
            if (m_focused)
                m_mouse.z +=
                    (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) *
                    kWheelDelta;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            break;
        // A pad opened as a controller can send raw joystick events as well. They are looked up
        // among the joystick devices, so each kind of event updates its own reading.
        case SDL_JOYAXISMOTION:
            handleJoystickAxis(event.jaxis);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            handleJoystickButton(event.jbutton);
            break;
        case SDL_CONTROLLERAXISMOTION:
            handleControllerAxis(event.caxis);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            handleControllerButton(event.cbutton);
            break;
        default:
            break;
        }
    }

    bool m_started = false;
    bool m_focused = true;
    // Indexed by DirectInput key code, with kDown for held and 0 for up.
    uint8_t m_keys[256];
    uint8_t m_pressedKeys[256]; // went down since the last read
    uint8_t m_pressedButtons[sizeof(MouseReading::buttons)];
    // Buttons hold the present state; x, y and z add up until readMouse takes them.
    MouseReading m_mouse;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
    bool m_cursorInWindow = false;
    InputDevice m_mouseDevice;
    InputDevice m_keyboardDevice;
    InputDevice* m_joysticks = nullptr; // owned
    ControllerSlot m_controllers[kMaxControllers];
};

SdlInputBackend& backend()
{
    // Built at the first call, so other static objects can use it whatever their order of
    // construction. It is returned as its concrete type because controllerInstance is not part of
    // InputBackend.
    static SdlInputBackend instance;
    return instance;
}

} // namespace

InputBackend& sdlInputBackend()
{
    return backend();
}

bool pushControllerButtonEvent(uint32_t userIndex, uint16_t button, bool down)
{
    const int32_t instance = backend().controllerInstance(userIndex);
    // A missing pad gives an instance of -1, which ends the loop before its first pass and returns
    // false.
    for (int index = 0; index < SDL_CONTROLLER_BUTTON_MAX && instance >= 0; ++index) {
        // A button of 0 must be refused, since it would match the guide entry. The comparison is
        // for equality, so a mask of two buttons matches nothing and returns false.
        if (button && kControllerButtonBits[index] == button) {
            SDL_Event event{};
            event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            // handleControllerButton finds the slot by this id, so the event reaches the same user
            // index it was asked for.
            event.cbutton.which = instance;
            event.cbutton.button = static_cast<Uint8>(index);
            event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
            return SDL_PushEvent(&event) == 1;
        }
    }
    return false;
}

} // namespace Vudad::Platform
