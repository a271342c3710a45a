#pragma once

#include <cstdint>

// Input made up as if a person had used the devices (tests, replays of physical input). Each
// call queues the event the hardware would send, so the devices read it at their next poll and
// the latch carries it into the query states of that frame. To hold an input for exactly one
// frame, inject the press before that frame's idle pass (from the previous frame's step, or
// before the loop starts) and the release during the frame. A press and a release injected
// before the same poll are a tap: down for that frame, up from the next. Each returns false when
// nothing could be queued.

namespace Vudad::PFramework {

bool injectKey(uint32_t keyValue, bool down); // a named key, 27 to 122
// Moves the cursor to (x, y) in the main window's client area. In cursor mode a button only
// goes down once the cursor has been inside for one poll, so move it there a frame earlier.
bool injectMouseMove(int x, int y);
bool injectMouseButton(uint32_t buttonValue, bool down); // 11 left, 12 middle, 13 right
// A button (11 to 26) of the pad in that slot; controllers only, and not the triggers (17, 18).
bool injectPadButton(uint32_t padSlot, uint32_t buttonValue, bool down);

} // namespace Vudad::PFramework
