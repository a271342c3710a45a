#pragma once

#include "engine/platform/sdl/gl_window.h"

#include <ostream>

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

// What a refusal must leave of a window: its frame, whether it shows, full screen, place and size.
struct WindowState
{
    bool bordered, shown, fullScreen;
    int x, y, width, height;
    bool operator==(const WindowState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const WindowState& state);
WindowState stateOf(Vudad::Platform::Window* window);

} // namespace vtest
