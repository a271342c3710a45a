#pragma once

#include <cstdint>
#include <string>

#include "gml/value.h"

namespace shell {

// GML's keyboard and mouse built-ins over the application's input manager: this frame's states
// as its last update left them. Without an input manager every answer is false or 0. Keys are
// key codes (16, 17 and 18 either side of shift, control and alt; 999 any key where allowed),
// buttons 0 left, 1 middle, 2 right; anything else answers false or 0.

} // namespace shell

namespace gml {

bool keyboard_check(int32_t key); // 999 is not a key here: false
bool keyboard_check_pressed(int32_t key);
GMLVarHandle keyboard_check_released(int32_t key); // integer 0 or 1
bool mouse_check_button(int32_t button);
bool mouse_check_button_pressed(int32_t button);
GMLVarHandle mouse_check_button_released(int32_t button); // integer 0 or 1
GMLVarHandle mouse_wheel_up();                            // integer 0 or 1
GMLVarHandle mouse_wheel_down();                          // integer 0 or 1

// The key's display name ("A", "Left Shift", "Numpad 7"); "Key <code>" for a code without one.
std::u16string keyboard_key_name(int32_t code);

} // namespace gml
