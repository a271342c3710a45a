#pragma once

#include "engine/platform/sdl/window_messages.h"

// The X11 side of talking with other programs' windows, for the message layer and the video start.
// SDL hands X events over as its system events; nothing here runs on other drivers.

struct SDL_SysWMmsg;

namespace Vudad::Platform {

// A message from outside, addressed to a window by its display's number for it.
struct ForeignMessage
{
    ForeignWindow window;
    uint32_t message; // MessageNone: nothing the program acts on
    uintptr_t firstParameter;
    intptr_t secondParameter;
};

// Before each start of the video subsystem and after it: every X error goes to the program's own
// handler (see countDisplayErrors), none to Xlib's, which ends the process.
void handleDisplayErrors();
// At each start of the video subsystem: under X11, X events start to arrive as system events, and
// the program's error handler is put back first.
void startForeignWindows();

// A client message of a registered name becomes that message; the destruction of a window from
// outside (its host went away) becomes MessageClose, so the program ends as a closed window does.
ForeignMessage translateSystemEvent(const SDL_SysWMmsg& event);

// SDL_DestroyWindow, also for a window already destroyed from outside (its host went away), which
// must neither leave SDL waiting for it nor leave errors about it unread.
void destroySdlWindow(Window* window);

} // namespace Vudad::Platform
