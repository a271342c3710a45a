#pragma once

#include <cstdint>

// Input made up by the program itself (tests, replays of physical input): each call queues
// the window-system event that the hardware would have sent, so it reaches the input devices
// by the same road. A device reads it at its next poll; a press and a release queued before
// the same poll read as down at that poll and up at the next, as a quick tap does. Each returns
// false when the event could not be queued.

namespace Vudad::Platform {

bool pushKeyEvent(uint8_t keyCode, bool down);                  // a DirectInput key code (sdl_key_codes.h)
bool pushMouseButtonEvent(int button, bool down, int x, int y); // 0 left, 1 right, 2 middle
bool pushMouseMotionEvent(int x, int y, int dx, int dy);        // x, y in the client area
bool pushMouseWheelEvent(int notches);                          // forward positive
bool pushFocusEvent(bool gained);
// A button (a ControllerButton bit) of the controller connected at a user index.
bool pushControllerButtonEvent(uint32_t userIndex, uint16_t button, bool down);

// A stand-in for a plugged-in pad. A controller has SDL's six controller axes (left X, left
// Y, right X, right Y, left trigger, right trigger; Y grows downward, triggers rest at
// -32768) and its button order (A, B, X, Y, back, guide, start, left stick, right stick,
// left shoulder, right shoulder, up, down, left, right).
struct VirtualPad;
// A plain joystick has the given numbers of axes and buttons. Null on failure.
VirtualPad* attachVirtualPad(bool controller, int axes = 6, int buttons = 16);
void detachVirtualPad(VirtualPad* pad);                                        // as if it were unplugged
bool setVirtualPadAxis(VirtualPad* pad, int axis, int16_t value);
bool setVirtualPadButton(VirtualPad* pad, int button, bool down);
// Lets the window system deliver what is pending (the message loop does this on every pass).
void pumpInputEvents();

} // namespace Vudad::Platform
