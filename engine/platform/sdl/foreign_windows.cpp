#include "engine/platform/sdl/foreign_windows.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>

// Xlib names its window type ::Window; Window alone is the platform layer's SDL window here.

namespace Vudad::Platform {

namespace {

SDL_Window* sdl(Window* window)
{
    return reinterpret_cast<SDL_Window*>(window);
}

bool isX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

bool isPossibleWindowId(ForeignWindow window)
{
    return window != 0 && window <= kLargestForeignWindow;
}

bool getX11Window(Window* window, Display** display, ::Window* handle)
{
    if (!window || !isX11())
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl(window), &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *handle = info.info.x11.window;
    return true;
}

// Registered message names, and each one's atom on the display it was last looked up on (the
// display changes when the video subsystem starts again). Main thread only.
constexpr int kMostRegisteredMessages = 8;
constexpr size_t kLongestMessageName = 63;

struct RegisteredMessage
{
    char name[kLongestMessageName + 1];
    Display* display;
    Atom atom;
};

RegisteredMessage g_registered[kMostRegisteredMessages];
int g_registeredCount = 0;

Atom atomOf(Display* display, RegisteredMessage& registered)
{
    if (registered.display != display) {
        registered.atom = XInternAtom(display, registered.name, False);
        registered.display = display;
    }
    return registered.atom;
}

RegisteredMessage* registeredMessage(uint32_t message)
{
    if (message < kFirstRegisteredMessage || message >= kFirstRegisteredMessage + uint32_t(g_registeredCount))
        return nullptr;
    return &g_registered[message - kFirstRegisteredMessage];
}

// Every X error of the program's connection comes here, on whichever thread met it (the render
// thread's GL meets them too). Xlib's own handler would end the process with exit(), whose exit
// handlers wait for the render thread, and SDL's makes requests from inside the handler before it
// hands over to Xlib's: so nothing is handed over, and the request that met the error has failed.
// Errors about these windows are expected: another program's window being checked, a host (which
// may go away at any time) and the program's own window once it is inside a host or gone (it goes
// with its host, while this program may still draw into it). Any other error is counted, and the
// first kept for the main thread to tell. Only atomics: the display is held while this runs.
enum ExpectedWindow
{
    CheckedWindow,
    HostWindow,
    OwnWindow,
    ExpectedWindowCount
};

std::atomic<unsigned long> g_expectedWindows[ExpectedWindowCount];
std::atomic<unsigned> g_expectedErrors{0};
std::atomic<unsigned> g_otherErrors{0};
std::atomic<bool> g_firstOtherErrorClaimed{false};
std::atomic<bool> g_firstOtherErrorKept{false};
DisplayError g_firstOtherError;

int onXError(Display*, XErrorEvent* error)
{
    for (const std::atomic<unsigned long>& expected : g_expectedWindows) {
        if (error->resourceid != 0 && error->resourceid == expected.load()) {
            g_expectedErrors.fetch_add(1);
            return 0;
        }
    }
    if (!g_firstOtherErrorClaimed.exchange(true)) {
        g_firstOtherError = {error->error_code, error->request_code, error->minor_code, error->resourceid};
        g_firstOtherErrorKept.store(true);
    }
    g_otherErrors.fetch_add(1);
    return 0;
}

// Makes a request about a window of another program and waits for its answer; false when an
// error came back about that window.
template <typename Request>
bool answeredWithoutError(Display* display, ForeignWindow window, Request request)
{
    g_expectedWindows[CheckedWindow] = window;
    const unsigned before = g_expectedErrors.load();
    const bool done = request();
    XSync(display, False);
    g_expectedWindows[CheckedWindow] = 0;
    return done && g_expectedErrors.load() == before;
}

} // namespace

void handleDisplayErrors()
{
    // SDL keeps the handler it finds at its video start and puts it back before it closes the
    // display, whose last requests may still meet errors; at the start it puts its own first.
    XSetErrorHandler(onXError);
}

void startForeignWindows()
{
    if (!isX11())
        return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    handleDisplayErrors();
}

unsigned countDisplayErrors(DisplayError* first)
{
    if (!g_firstOtherErrorKept.load())
        return 0;
    *first = g_firstOtherError;
    return g_otherErrors.load();
}

ForeignMessage translateSystemEvent(const SDL_SysWMmsg& event)
{
    constexpr ForeignMessage kNone{0, MessageNone, 0, 0};
    if (event.subsystem != SDL_SYSWM_X11)
        return kNone;
    const XEvent& x = event.msg.x11.event;
    if (x.type == DestroyNotify)
        return {x.xdestroywindow.window, MessageClose, 0, 0};
    if (x.type != ClientMessage || x.xclient.format != 32)
        return kNone;
    for (int i = 0; i < g_registeredCount; ++i) {
        if (x.xclient.message_type == atomOf(x.xclient.display, g_registered[i]))
            return {x.xclient.window, kFirstRegisteredMessage + uint32_t(i),
                    static_cast<uintptr_t>(static_cast<unsigned long>(x.xclient.data.l[0])),
                    static_cast<intptr_t>(x.xclient.data.l[1])};
    }
    return kNone;
}

uint32_t registerWindowMessage(const char* name)
{
    for (int i = 0; i < g_registeredCount; ++i) {
        if (std::strcmp(g_registered[i].name, name) == 0)
            return kFirstRegisteredMessage + uint32_t(i);
    }
    if (g_registeredCount == kMostRegisteredMessages || std::strlen(name) > kLongestMessageName)
        return 0;
    RegisteredMessage& registered = g_registered[g_registeredCount];
    std::strcpy(registered.name, name);
    registered.display = nullptr;
    registered.atom = 0;
    return kFirstRegisteredMessage + uint32_t(g_registeredCount++);
}

namespace {

bool isWindowGone(Window* window, Display** display, ::Window* self)
{
    XWindowAttributes attributes{};
    return getX11Window(window, display, self) &&
           !answeredWithoutError(*display, *self, [&] { return XGetWindowAttributes(*display, *self, &attributes) != 0; });
}

} // namespace

bool isWindowGone(Window* window)
{
    Display* display = nullptr;
    ::Window self = 0;
    return isWindowGone(window, &display, &self);
}

void destroySdlWindow(Window* window)
{
    Display* display = nullptr;
    ::Window self = 0;
    const bool gone = isWindowGone(window, &display, &self);
    if (gone) {
        // SDL withdraws a window it believes shown and waits for word that it is unmapped; the X
        // server sends none for a window that is gone.
        g_expectedWindows[OwnWindow] = self;
        XEvent unmapped{};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.display = display;
        unmapped.xunmap.event = self;
        unmapped.xunmap.window = self;
        XPutBackEvent(display, &unmapped);
    }
    SDL_DestroyWindow(sdl(window));
}

ForeignWindow getForeignWindowHandle(Window* window)
{
    Display* display = nullptr;
    ::Window handle = 0;
    return getX11Window(window, &display, &handle) ? handle : 0;
}

ParentResult setParentWindow(Window* window, ForeignWindow parent)
{
    Display* display = nullptr;
    ::Window self = 0;
    if (!getX11Window(window, &display, &self))
        return ParentResult::NotAvailable;
    if (!isPossibleWindowId(parent) || parent == self)
        return ParentResult::NoSuchWindow;
    XWindowAttributes own{}, host{};
    if (!XGetWindowAttributes(display, self, &own) ||
        !answeredWithoutError(display, parent, [&] { return XGetWindowAttributes(display, parent, &host) != 0; }) ||
        host.c_class != InputOutput || host.root != own.root)
        return ParentResult::NoSuchWindow;
    if (parent == own.root)
        return ParentResult::ScreenRoot;
    g_expectedWindows[HostWindow] = parent;
    g_expectedWindows[OwnWindow] = self;
    // A mapped window is mapped again in its new parent. The host may be gone by now, or be one
    // of this window's own children: the reparenting is refused then.
    if (answeredWithoutError(display, parent, [&] { return XReparentWindow(display, self, parent, 0, 0) != 0; }))
        return ParentResult::Done;
    g_expectedWindows[HostWindow] = 0;
    g_expectedWindows[OwnWindow] = 0;
    return ParentResult::NoSuchWindow;
}

bool sendForeignWindowMessage(Window* from, ForeignWindow to, uint32_t message, uintptr_t firstParameter,
                              intptr_t secondParameter)
{
    RegisteredMessage* registered = registeredMessage(message);
    Display* display = nullptr;
    ::Window self = 0;
    if (!registered || !isPossibleWindowId(to) || !getX11Window(from, &display, &self))
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = atomOf(display, *registered);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(firstParameter);
    event.xclient.data.l[1] = static_cast<long>(secondParameter);
    // Without an event mask the message goes to the program that made the window.
    return answeredWithoutError(display, to, [&] { return XSendEvent(display, to, False, NoEventMask, &event) != 0; });
}

} // namespace Vudad::Platform
