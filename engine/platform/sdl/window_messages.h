#pragma once

#include <cstdint>

#include "engine/platform/sdl/gl_window.h"

namespace Vudad::Platform {

// The window messages the program acts on, numbered as the Windows messages they stand for.
// Window-system events arrive translated into these; the program posts some of its own.
enum WindowMessage : uint32_t
{
    MessageNone = 0x0000, // an event nobody handles
    MessageCreate = 0x0001, // second parameter: the creation parameter
    MessageDestroy = 0x0002,
    MessageSize = 0x0005, // first parameter: a SizeKind; second: width | height << 16
    MessageSetFocus = 0x0007,
    MessageKillFocus = 0x0008,
    MessageClose = 0x0010,
    MessageQuit = 0x0012, // first parameter: the exit code
    MessageDeviceChange = 0x0219 // first parameter: a DeviceChangeKind
};

enum SizeKind : uintptr_t
{
    SizeRestored = 0,
    SizeMinimized = 1,
    SizeMaximized = 2
};

enum DeviceChangeKind : uintptr_t
{
    DeviceArrival = 0x8000,
    DeviceRemoveComplete = 0x8004
};

struct WindowMessageRecord
{
    Window* window; // null once the window is gone, and for messages to no window
    uint32_t message;
    uintptr_t firstParameter;
    intptr_t secondParameter;
};

using WindowProcedure = intptr_t (*)(Window* window, uint32_t message, uintptr_t firstParameter,
                                     intptr_t secondParameter);

// The procedure that the window's messages are dispatched to. Destroying a window with a
// procedure sends it MessageDestroy first.
void setWindowProcedure(Window* window, WindowProcedure procedure);

// Takes (remove) or only looks at the next message; false when none waits.
bool peekWindowMessage(WindowMessageRecord* record, bool remove);
// Runs the procedure of the message's window; 0 when the message has no window or procedure.
intptr_t dispatchWindowMessage(const WindowMessageRecord& record);
// Runs the window's procedure at once.
intptr_t sendWindowMessage(Window* window, uint32_t message, uintptr_t firstParameter, intptr_t secondParameter);
// Queues a message behind the events already waiting; false when the queue refuses it.
bool postWindowMessage(Window* window, uint32_t message, uintptr_t firstParameter, intptr_t secondParameter);
bool postQuitMessage(int exitCode);

// Device arrivals and removals (pads, joysticks) become MessageDeviceChange to this window.
bool registerDeviceNotification(Window* window);
void unregisterDeviceNotification(Window* window);

// Other programs' windows. Only an X11 display numbers its windows for other programs; elsewhere
// (offscreen, Wayland) none can be reached.

// A window as its display numbers it for every program (an X11 window id); 0 is none.
using ForeignWindow = uintptr_t;
// X11 resource ids leave their top three bits clear: a larger number names no window, and cut to
// fewer bits it would name another.
constexpr ForeignWindow kLargestForeignWindow = 0x1FFFFFFF;

constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// The number of a message that other programs know by its name (an X11 client message whose type
// is the atom of that name, its first two data the parameters). The same name gives the same
// number, from kFirstRegisteredMessage on; 0 when the table of names is full.
uint32_t registerWindowMessage(const char* name);

// The window's number for other programs; 0 where the display gives none.
ForeignWindow getForeignWindowHandle(Window* window);

enum class ParentResult
{
    Done,
    NotAvailable, // the display has no windows of other programs
    NoSuchWindow, // the number names no window that can hold this one
    ScreenRoot    // the number names the screen itself, which no program's window stands in
};

// Makes the window a child of a window of another program, at its top left corner. The parent is
// checked first: a refused one leaves the window where it was.
ParentResult setParentWindow(Window* window, ForeignWindow parent);

// Whether the display destroyed the window from outside (its host went away with it); never
// where only this program holds its windows.
bool isWindowGone(Window* window);

// Sends a registered message to another program's window over the display of `from`; false when it
// could not be sent (no such display, no such window, an unregistered message).
bool sendForeignWindowMessage(Window* from, ForeignWindow to, uint32_t message, uintptr_t firstParameter,
                              intptr_t secondParameter);

} // namespace Vudad::Platform
