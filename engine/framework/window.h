#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::Platform {
struct Window;
struct GLContext;
struct Rect;
} // namespace Vudad::Platform

namespace Vudad::PRendering {
struct PWindowContext;
}

namespace Vudad::PFramework {

struct PApplicationOptions;
struct PDisplayMode;

// The program's one top-level window and its OpenGL context. Messages from the window system
// reach windowProc through the main loop (window_messages.h). Main thread only.
class PWindowWin32Base
{
public:
    explicit PWindowWin32Base(PApplicationOptions* options);
    ~PWindowWin32Base();
    PWindowWin32Base(const PWindowWin32Base&) = delete;
    PWindowWin32Base& operator=(const PWindowWin32Base&) = delete;

    // Window, context, then the application's initialise (the application is terminated when
    // that fails, and its code returned); Result::UnknownError when the window or the context cannot be had.
    PResult initialize(char** arguments, int count);
    PResult createWindow();
    // Result::Ok, or 0x80004002 (negative as an HRESULT) when the OpenGL extensions are missing.
    PResult createGLContext();

    static intptr_t windowProc(Platform::Window* window, uint32_t message, uintptr_t firstParameter,
                               intptr_t secondParameter);

    // Full screen switches the display to the mode closest to the size; windowed centres a framed
    // window in the work area. A display that refuses full screen leaves one line and a framed
    // window of the size. The options take the window's size, with a resize flagged; their
    // fullscreen byte is left for the caller to set. Returns whether the window is in full screen.
    bool changeDisplayMode(int width, int height, uint8_t fullscreen);

    int getDisplayModeCount() const { return m_displayModeCount; }
    const PDisplayMode* getDisplayModes() const { return m_displayModes; }
    Platform::GLContext* getGLContext() const { return m_glContext; }

private:
    friend struct PWindowMessageHandlers;

    Platform::Window* createPlatformWindow(int width, int height, bool fullscreen);
    void collectDisplayModes();

    PApplicationOptions* m_options;
    int m_displayModeCount = 0;
    PDisplayMode* m_displayModes = nullptr; // owned
    Platform::GLContext* m_glContext = nullptr;
    bool m_multisampled = false; // the window got the multisampled format it asked for
};

// Process-wide window state.
PWindowWin32Base* getFrameworkWindow(); // the one framework window while it exists, else null
Platform::Window* getMainWindow();
void setMainWindow(Platform::Window* window);
PRendering::PWindowContext& getWindowContextRecord(); // zeroed on first use
// Set when a device arrives; the input devices' poll clears it after re-enumerating.
uint8_t& deviceReenumerationFlag();
// Whether the main window holds the input focus, as its focus messages last said; a window that
// never got a focus message (an offscreen one) does not.
bool isMainWindowFocused();
void setMainWindowFocused(bool focused);

// Living inside a window of another program. Set once the window went into a host, by the command
// line's "host=" or by the host's message; the host's data is kept and not used. Any client of
// the display may offer hosts as fast as it likes: only so many refused ones are told.
struct PHostState
{
    uint8_t m_hosted = 0;
    uintptr_t m_hostWindow = 0;
    intptr_t m_hostData = 0;
    int m_toldRefusals = 0;
};
constexpr int kMostToldHostRefusals = 8;
PHostState& hostState();
// Puts the window into the host and tells the host the window's number. A host that cannot be had
// (no X11 display, no such window, the screen's root) is told in one line, and the window stays a
// window of its own; past kMostToldHostRefusals one more line says the rest go untold.
void enterHostWindow(Platform::Window* window, uintptr_t host, intptr_t hostData);

// The client area in screen coordinates: the window's origin plus, unless noFrame is set, the
// frame and caption sizes.
void getWindowClientRect(Platform::Window* window, Platform::Rect* rect, uint8_t noFrame);

} // namespace Vudad::PFramework
