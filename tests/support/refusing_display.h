#pragma once

namespace vtest {

// While one lives, the display refuses every switch to full screen, as a display without the
// asked mode does (the offscreen and virtual displays accept every mode). A program that links
// tests/support/refusing_display.cpp calls its SDL_SetWindowFullscreen, which refuses or passes
// the call on to SDL's own.
class RefusingDisplay
{
public:
    RefusingDisplay();
    ~RefusingDisplay();
    RefusingDisplay(const RefusingDisplay&) = delete;
    RefusingDisplay& operator=(const RefusingDisplay&) = delete;
};

} // namespace vtest
