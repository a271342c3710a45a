#pragma once

#include "engine/platform/sdl/gl_window.h"

namespace Vudad::Platform {

struct DisplayModeInfo
{
    int width;
    int height;
    int bitsPerPixel; // 0 when the display does not say
};

// The modes of the primary display in the system's order; false past the last one.
bool getDisplayMode(int index, DisplayModeInfo* mode);

// The primary display's size in its current mode, which a full-screen mode may have changed;
// false (both 0) while the video subsystem is not running.
bool getScreenSize(int* width, int* height);

// The part of the primary display not taken by panels and docks.
Rect getWorkArea();

// Switches the display to the mode and makes the window cover it; false, with nothing changed,
// when the display refuses.
bool enterFullscreenMode(Window* window, int width, int height);
// Puts the desktop's own mode back and the window back on the desktop.
void leaveFullscreenMode(Window* window);

} // namespace Vudad::Platform
