#include "engine/platform/sdl/window_messages.h"

#include <SDL.h>

#include <vector>

#include "engine/platform/sdl/foreign_windows.h"

namespace Vudad::Platform {

namespace {

constexpr const char* kProcedureKey = "Vudad.windowProcedure";

Uint32 g_deviceNotificationWindow = 0; // SDL window id; 0: none
std::vector<Uint32> g_procedureWindows; // SDL window ids of the windows that have a procedure

SDL_Window* sdl(Window* window)
{
    return reinterpret_cast<SDL_Window*>(window);
}

Window* windowFromId(Uint32 id)
{
    return reinterpret_cast<Window*>(id ? SDL_GetWindowFromID(id) : nullptr);
}

// Posted messages travel as events of one type of our own.
Uint32 postedMessageEventType()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

intptr_t packSize(int width, int height)
{
    return static_cast<intptr_t>((width & 0xFFFF) | ((height & 0xFFFF) << 16));
}

WindowMessageRecord sizeMessage(Window* window, uintptr_t kind)
{
    int width = 0, height = 0;
    if (kind != SizeMinimized && window)
        SDL_GetWindowSize(sdl(window), &width, &height);
    return {window, MessageSize, kind, packSize(width, height)};
}

WindowMessageRecord translateWindowEvent(const SDL_WindowEvent& event)
{
    Window* window = windowFromId(event.windowID);
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        return {window, MessageClose, 0, 0};
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return {window, MessageSetFocus, 0, 0};
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return {window, MessageKillFocus, 0, 0};
    case SDL_WINDOWEVENT_MINIMIZED:
        return sizeMessage(window, SizeMinimized);
    case SDL_WINDOWEVENT_MAXIMIZED:
        return sizeMessage(window, SizeMaximized);
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return sizeMessage(window, window && (SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_MAXIMIZED)
                                       ? SizeMaximized
                                       : SizeRestored);
    default:
        return {window, MessageNone, 0, 0};
    }
}

// Only a window that has a procedure takes messages from outside.
WindowMessageRecord translateForeignMessage(const SDL_SysWMmsg& event)
{
    const ForeignMessage message = translateSystemEvent(event);
    if (message.message != MessageNone) {
        for (const Uint32 id : g_procedureWindows) {
            Window* window = windowFromId(id);
            if (window && getForeignWindowHandle(window) == message.window)
                return {window, message.message, message.firstParameter, message.secondParameter};
        }
    }
    return {nullptr, MessageNone, 0, 0};
}

WindowMessageRecord translate(const SDL_Event& event)
{
    if (event.type == postedMessageEventType()) {
        const SDL_UserEvent& posted = event.user;
        return {windowFromId(posted.windowID), static_cast<uint32_t>(posted.code),
                reinterpret_cast<uintptr_t>(posted.data1), reinterpret_cast<intptr_t>(posted.data2)};
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return translateWindowEvent(event.window);
    case SDL_SYSWMEVENT:
        return translateForeignMessage(*event.syswm.msg);
    case SDL_JOYDEVICEADDED:
        return {windowFromId(g_deviceNotificationWindow), MessageDeviceChange, DeviceArrival, 0};
    case SDL_JOYDEVICEREMOVED:
        return {windowFromId(g_deviceNotificationWindow), MessageDeviceChange, DeviceRemoveComplete, 0};
    default:
        return {nullptr, MessageNone, 0, 0};
    }
}

} // namespace

void setWindowProcedure(Window* window, WindowProcedure procedure)
{
    SDL_SetWindowData(sdl(window), kProcedureKey, reinterpret_cast<void*>(procedure));
    const Uint32 id = SDL_GetWindowID(sdl(window));
    std::erase(g_procedureWindows, id);
    if (procedure)
        g_procedureWindows.push_back(id);
}

bool peekWindowMessage(WindowMessageRecord* record, bool remove)
{
    SDL_Event event;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&event, 1, remove ? SDL_GETEVENT : SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1)
        return false;
    *record = translate(event);
    return true;
}

intptr_t sendWindowMessage(Window* window, uint32_t message, uintptr_t firstParameter, intptr_t secondParameter)
{
    if (!window)
        return 0;
    auto procedure = reinterpret_cast<WindowProcedure>(SDL_GetWindowData(sdl(window), kProcedureKey));
    return procedure ? procedure(window, message, firstParameter, secondParameter) : 0;
}

intptr_t dispatchWindowMessage(const WindowMessageRecord& record)
{
    return sendWindowMessage(record.window, record.message, record.firstParameter, record.secondParameter);
}

bool postWindowMessage(Window* window, uint32_t message, uintptr_t firstParameter, intptr_t secondParameter)
{
    SDL_Event event{};
    event.type = postedMessageEventType();
    event.user.windowID = window ? SDL_GetWindowID(sdl(window)) : 0;
    event.user.code = static_cast<Sint32>(message);
    event.user.data1 = reinterpret_cast<void*>(firstParameter);
    event.user.data2 = reinterpret_cast<void*>(secondParameter);
    return SDL_PushEvent(&event) == 1;
}

bool postQuitMessage(int exitCode)
{
    return postWindowMessage(nullptr, MessageQuit, static_cast<uintptr_t>(exitCode), 0);
}

bool registerDeviceNotification(Window* window)
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    if (g_deviceNotificationWindow)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_deviceNotificationWindow = SDL_GetWindowID(sdl(window));
    return true;
}

void unregisterDeviceNotification(Window* window)
{
    if (!g_deviceNotificationWindow || g_deviceNotificationWindow != SDL_GetWindowID(sdl(window)))
        return;
    g_deviceNotificationWindow = 0;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace Vudad::Platform
