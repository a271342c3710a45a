#pragma once

#include "engine/framework/display_modes.h"
#include "gml/value.h"
#include "names/globals.h"

namespace shell {

// GML's window and display built-ins over the application and its window's display-mode change.
// Without an application they do nothing and answer false or 0.

} // namespace shell

namespace gml {

// Stores the full-screen flag, which full screen waits for display_set_all to use. Leaving full
// screen while the screen's mode differs from the desktop recorded at the start also switches
// back to the recorded mode, so that display_set_all then sets the window on the desktop.
void window_set_fullscreen(bool full);
bool window_get_fullscreen();
// w and h of -1 take the screen's; a frequency or depth other than -1 logs a stub line and is
// not used. The application stores the size and changes the display mode with its flag.
void display_set_all(double w, double h, double freq, double bpp);
// The primary screen in its current mode.
int32_t display_get_width();
int32_t display_get_height();
void set_synchronization(bool flag);
// The options screen's settings: full screen (glb::full_screen == 1), width and height
// (glb::chosen_width and chosen_height), vertical sync (glb::vertical_sync).
void apply_display_settings(const GMLVarHandle& self, const GMLVarHandle& other);
// Our own: those settings in the order the game's resolution file keeps them. They belong to this
// machine and this run (the file or the command line gave them, the window was made by them), not
// to a game: a loaded save leaves them as they are.
inline constexpr int32_t kDisplaySettings[] = {glb::chosen_width, glb::chosen_height, glb::full_screen,
                                               glb::vertical_sync};

// Our own: the window size the command line's "-resolution=" gave, which holds over the size the
// game keeps in its settings for this run; 0 x 0 and an empty name without one.
struct CommandLineWindowSize
{
    int32_t width = 0;
    int32_t height = 0;
    const char* name = "";
};
CommandLineWindowSize command_line_window_size();

// Our own: the largest size a display offers, side by side (its own, or 1920 x 1200 where that is
// larger); the engine holds the program's first window to the same bound.
using Vudad::PFramework::kLargestOfferedHeight;
using Vudad::PFramework::kLargestOfferedWidth;
using Vudad::PFramework::largestOfferedSize;
using Vudad::PFramework::PDisplaySize;

} // namespace gml
