/*
 * Turns made-up input into SDL events, or into the state of a virtual joystick that SDL treats
 * like a plugged-in one. The event functions each fill a zeroed SDL_Event and hand it to push. The
 * pad functions set axes and buttons instead, and SDL makes events of those changes when it next
 * updates its joysticks, which pumpInputEvents brings about. A pad lasts from attachVirtualPad to
 * detachVirtualPad and holds one reference to SDL's joystick subsystem for that time.
 */
#include "engine/platform/sdl/input_injection.h"

#include <SDL.h>
#include <new>

#include "engine/platform/sdl/sdl_key_codes.h"

namespace Vudad::Platform {

struct VirtualPad
{
    SDL_Joystick* joystick;
    // Kept because device indexes shift as pads come and go; detaching looks the index up afresh
    // from this id.
    SDL_JoystickID id;
};

namespace {

// The low end of SDL's axis range. An axis left at 0 would read as a half-pulled trigger.
constexpr Sint16 kTriggerReleased = -32768;

bool push(SDL_Event& event)
{
    // SDL gives 0 when an event filter drops the event and a negative number on failure, so just 1
    // means queued.
    return SDL_PushEvent(&event) == 1;
}

Uint8 sdlMouseButton(int button)
{
    // SDL numbers the middle button 2 and the right one 3, the reverse of the order used here,
    // hence the table.
    static constexpr Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    return button >= 0 && button < 3 ? kButtons[button] : 0;
}

int deviceIndexOf(SDL_JoystickID id)
{
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id)
            return index;
    }
    return -1;
}

} // namespace

bool pushKeyEvent(uint8_t keyCode, bool down)
{
    const int scancode = scancodeOfKeyCode(keyCode);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // The symbol follows the current keyboard layout, while the scancode names the physical key.
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    return push(event);
}

bool pushMouseButtonEvent(int button, bool down, int x, int y)
{
    const Uint8 sdlButton = sdlMouseButton(button);
    if (!sdlButton)
        return false;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = sdlButton;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return push(event);
}

bool pushMouseMotionEvent(int x, int y, int dx, int dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return push(event);
}

bool pushMouseWheelEvent(int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return push(event);
}

bool pushFocusEvent(bool gained)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return push(event);
}

VirtualPad* attachVirtualPad(bool controller, int axes, int buttons)
{
    // A controller needs SDL's full layout, so the caller's counts are ignored.
    if (controller) {
        axes = SDL_CONTROLLER_AXIS_MAX;
        buttons = SDL_CONTROLLER_BUTTON_MAX;
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return nullptr;
    const int index = SDL_JoystickAttachVirtual(
        controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, 0);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    auto* pad =
        joystick ? new (std::nothrow) VirtualPad{joystick, SDL_JoystickInstanceID(joystick)} : nullptr;
    // Undoes whichever steps succeeded, newest first, so that a failure leaves no device and no
    // subsystem reference behind.
    if (!pad) {
        if (joystick)
            SDL_JoystickClose(joystick);
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return nullptr;
    }
    if (controller) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
    }
    return pad;
}

void detachVirtualPad(VirtualPad* pad)
{
    if (!pad)
        return;
    SDL_JoystickClose(pad->joystick);
    // The index may have changed since attaching; -1 means the device has already gone.
    const int index = deviceIndexOf(pad->id);
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
    delete pad;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool setVirtualPadAxis(VirtualPad* pad, int axis, int16_t value)
{
    return pad && SDL_JoystickSetVirtualAxis(pad->joystick, axis, value) == 0;
}

bool setVirtualPadButton(VirtualPad* pad, int button, bool down)
{
    return pad && SDL_JoystickSetVirtualButton(pad->joystick, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

void pumpInputEvents()
{
    SDL_PumpEvents();
}

} // namespace Vudad::Platform
