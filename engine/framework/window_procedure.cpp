/*
 * Turns window messages into changes of shared state and calls on the application. windowProc
 * finds the object a message belongs to and scans a table for its handler, so handlers can count
 * on a non-null object and window. Between them they keep the main window, its focus flag, the
 * stored size and the context record in step with the window. Closing ends the application and
 * drops the GL context before the window goes; destruction clears the records and posts the quit
 * message.
 */
#include "engine/core/log.h"
#include "engine/framework/application.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/window_messages.h"
#include "engine/platform/thread.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/window_context.h"

namespace Vudad::PFramework {

// What the window does with each message it handles; every other message has no effect here.
struct PWindowMessageHandlers
{
    using Handler = void (*)(PWindowWin32Base& self, Platform::Window* window, uintptr_t firstParameter);

    static void onCreate(PWindowWin32Base& self, Platform::Window* window, uintptr_t)
    {
        setMainWindow(window);
        Platform::showWindow(window);
        self.changeDisplayMode(self.m_options->m_width, self.m_options->m_height, self.m_options->m_fullscreen);
        if (self.m_options->m_fullscreen) {
            Platform::Rect rect;
            // Asked for only after the display mode change, so the cursor is not confined to a
            // rectangle measured before it.
            getWindowClientRect(window, &rect, self.m_options->m_fullscreen);
            Platform::confineCursor(window, &rect);
        }
    }

    static void onDestroy(PWindowWin32Base&, Platform::Window*, uintptr_t)
    {
        // Nothing may reach the window once it is gone.
        setMainWindow(nullptr);
        setMainWindowFocused(false);
        getWindowContextRecord().m_window = nullptr;
        Platform::postQuitMessage(0);
    }

    static void onSize(PWindowWin32Base& self, Platform::Window* window, uintptr_t kind)
    {
        // Returning early keeps the last stored size: a 1280 by 720 window still has 1280 and 720
        // in the options while minimised.
        if (kind == Platform::SizeMinimized) {
            Platform::confineCursor(window, nullptr);
            return;
        }
        Platform::Rect client;
        Platform::getWindowClientArea(window, &client);
        // Right and bottom serve as width and height, which relies on a client area that starts at
        // 0, 0.
        self.m_options->m_width = client.right;
        self.m_options->m_height = client.bottom;
        if (PApplication* application = PApplication::getApplication())
            application->setResizePending();
    }

    static void onSetFocus(PWindowWin32Base&, Platform::Window*, uintptr_t)
    {
        setMainWindowFocused(true);
        if (PApplication* application = PApplication::getApplication())
            application->focusGained();
    }

    static void onKillFocus(PWindowWin32Base&, Platform::Window*, uintptr_t)
    {
        // Cleared first, so the flag is already false while focusLost runs.
        setMainWindowFocused(false);
        if (PApplication* application = PApplication::getApplication())
            application->focusLost();
    }

    static void onClose(PWindowWin32Base& self, Platform::Window* window, uintptr_t)
    {
        PApplication* application = PApplication::getApplication();
        // The application ends while the GL context still exists. A failure is only printed, and
        // closing goes on.
        if (application && application->terminate() != Result::Ok)
            printMessage(MessageError, "PWindowWin32Base::onClose: An error occurred closing the window on Win32.\n");
        const PRendering::PGLDispatch& gl = PRendering::gl();
        // The context is released from this thread before it is deleted, and both pointers to it
        // are cleared before the window is destroyed.
        gl.makeCurrent(window, nullptr);
        gl.deleteContext(self.m_glContext);
        self.m_glContext = nullptr;
        getWindowContextRecord().m_context = nullptr;
        Platform::destroyWindow(window);
    }

    static void onDeviceChange(PWindowWin32Base&, Platform::Window*, uintptr_t kind)
    {
        if (kind == Platform::DeviceArrival)
            deviceReenumerationFlag() = 1;
    }

    struct Entry
    {
        uint32_t message;
        Handler handler;
    };

    static constexpr Entry kTable[] = {
        {Platform::MessageCreate, onCreate},           {Platform::MessageDestroy, onDestroy},
        {Platform::MessageSize, onSize},               {Platform::MessageSetFocus, onSetFocus},
        {Platform::MessageKillFocus, onKillFocus},     {Platform::MessageClose, onClose},
        {Platform::MessageDeviceChange, onDeviceChange},
    };
};

intptr_t PWindowWin32Base::windowProc(Platform::Window* window, uint32_t message, uintptr_t firstParameter,
                                      intptr_t secondParameter)
{
    VUDAD_ASSERT_MAIN_THREAD();
    static const uint32_t hostMessage = Platform::registerWindowMessage("VUDADMSG_HOSTHWND");
    if (!window)
        return 1;
    // The create message brings the object in its second parameter; any other message reads it
    // from the window's user data.
    auto* self = static_cast<PWindowWin32Base*>(message == Platform::MessageCreate
                                                    ? reinterpret_cast<void*>(secondParameter)
                                                    : Platform::getWindowUserData(window));
    if (!self)
        return 0;
    // A host's offer: the host window and the host's data. Only the first host is taken.
    if (hostMessage && message == hostMessage && !hostState().m_hosted)
        enterHostWindow(window, firstParameter, secondParameter);
    for (const PWindowMessageHandlers::Entry& entry : PWindowMessageHandlers::kTable) {
        if (entry.message == message) {
            entry.handler(*self, window, firstParameter);
            return 1;
        }
    }
    // 0 tells the caller that no table entry matched, 1 that a handler ran.
    return 0;
}

} // namespace Vudad::PFramework
