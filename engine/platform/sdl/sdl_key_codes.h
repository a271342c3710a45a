#pragma once

#include <cstdint>

namespace Vudad::Platform {

// The keyboard's key codes are the DirectInput scan codes (0x1E the A key, 0xCB the left
// arrow); SDL's scan codes map onto them through one table. 0: no key code.
uint8_t keyCodeOfScancode(int scancode);
// The SDL scan code of a key code; 0 (SDL's unknown key) when none has it.
int scancodeOfKeyCode(uint8_t keyCode);

} // namespace Vudad::Platform
