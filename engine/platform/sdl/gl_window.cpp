#include "engine/platform/sdl/gl_window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "engine/platform/sdl/foreign_windows.h"
#include "engine/platform/sdl/window_messages.h"

namespace Vudad::Platform {

namespace {

constexpr const char* kUserDataKey = "Vudad.userData";

SDL_Window* sdl(Window* window)
{
    return reinterpret_cast<SDL_Window*>(window);
}

} // namespace

namespace {

bool g_cursorVisible = true;
bool g_glLibraryHeld = false;

bool startVideoSubsystem()
{
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    handleDisplayErrors();
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

DisplayLostHandler g_displayLost = nullptr;

// Xlib's signature, with the display as an opaque pointer: the program needs no X11 header.
using XlibIOErrorHandler = int (*)(void* display);
using XlibSetIOErrorHandler = XlibIOErrorHandler (*)(XlibIOErrorHandler handler);

constexpr int kDisplayLostExitCode = 1;

// Two threads may meet the loss together: the first tells it and ends the process, the other
// waits for that.
std::atomic<bool> g_displayLostTold{false};

int onXlibIOError(void*)
{
    while (g_displayLostTold.exchange(true))
        pause();
    g_displayLost();
    _exit(kDisplayLostExitCode); // Xlib must not go on to its exit()
}

// SDL loads Xlib itself, and only for its X11 driver: the handler goes into that same library,
// which is not loaded a second time.
void catchLostDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!g_displayLost || !driver || std::strcmp(driver, "x11") != 0)
        return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib)
        return;
    if (auto set = reinterpret_cast<XlibSetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        set(onXlibIOError);
    dlclose(xlib); // SDL keeps its own reference
}

} // namespace

void setDisplayLostHandler(DisplayLostHandler handler)
{
    g_displayLost = handler;
}

bool initializeVideo()
{
    if (!startVideoSubsystem())
        return false;
    catchLostDisplay();
    startForeignWindows();
    SDL_ShowCursor(g_cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

bool getDesktopSize(int* width, int* height)
{
    *width = *height = 0;
    // SDL counts its starts, so this leaves a running video subsystem running.
    if (!startVideoSubsystem())
        return false;
    SDL_DisplayMode mode;
    const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (known) {
        *width = mode.w;
        *height = mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return known;
}

void showCursor(bool visible)
{
    g_cursorVisible = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void terminateVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_glLibraryHeld = false;
}

Window* createWindow(const char* title, int width, int height, unsigned flags, const GLAttributes& attributes)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.colorBits / 3);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.colorBits / 3);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.colorBits / 3);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attributes.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.samples > 0 ? attributes.samples : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attributes.majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attributes.minorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, attributes.compatibilityProfile
                                                         ? SDL_GL_CONTEXT_PROFILE_COMPATIBILITY
                                                         : SDL_GL_CONTEXT_PROFILE_CORE);
    Uint32 sdlFlags = SDL_WINDOW_OPENGL;
    if (flags & WindowHidden)
        sdlFlags |= SDL_WINDOW_HIDDEN;
    if (flags & WindowBorderless)
        sdlFlags |= SDL_WINDOW_BORDERLESS;
    if (flags & WindowFullscreen)
        sdlFlags |= SDL_WINDOW_FULLSCREEN;
    if (flags & WindowResizable)
        sdlFlags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, sdlFlags);
    // The back end looks GL's entry points up once and keeps them for the process. SDL unloads
    // the GL library with its last GL window and maps it again, elsewhere, for the next one, so a
    // second window would find those entry points pointing into unmapped or foreign code: one
    // load held from the first window on keeps the library where it is. Quitting the video
    // subsystem forgets SDL's count but never unloads it.
    if (window && !g_glLibraryHeld)
        g_glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    return reinterpret_cast<Window*>(window);
}

void destroyWindow(Window* window)
{
    if (!window)
        return;
    sendWindowMessage(window, MessageDestroy, 0, 0);
    setWindowProcedure(window, nullptr);
    unregisterDeviceNotification(window);
    destroySdlWindow(window);
}

void getDrawableSize(Window* window, int* width, int* height)
{
    SDL_GL_GetDrawableSize(sdl(window), width, height);
}

void showWindow(Window* window)
{
    SDL_ShowWindow(sdl(window));
    SDL_RaiseWindow(sdl(window));
}

void setWindowBordered(Window* window, bool bordered)
{
    SDL_SetWindowBordered(sdl(window), bordered ? SDL_TRUE : SDL_FALSE);
}

namespace {

struct Borders
{
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Drivers that draw no frame (or cannot tell) report none.
Borders getBorders(Window* window)
{
    Borders borders;
    if (SDL_GetWindowBordersSize(sdl(window), &borders.top, &borders.left, &borders.bottom, &borders.right) != 0)
        borders = Borders{};
    return borders;
}

} // namespace

void getWindowFrameMetrics(Window* window, int* frame, int* caption)
{
    const Borders borders = getBorders(window);
    *frame = borders.left;
    *caption = borders.top > borders.left ? borders.top - borders.left : 0;
}

void setWindowOuterRect(Window* window, int x, int y, int width, int height)
{
    const Borders borders = getBorders(window);
    SDL_SetWindowSize(sdl(window), width - borders.left - borders.right, height - borders.top - borders.bottom);
    SDL_SetWindowPosition(sdl(window), x + borders.left, y + borders.top);
}

void getWindowOuterRect(Window* window, Rect* rect)
{
    const Borders borders = getBorders(window);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(sdl(window), &x, &y);
    SDL_GetWindowSize(sdl(window), &width, &height);
    *rect = {x - borders.left, y - borders.top, x + width + borders.right, y + height + borders.bottom};
}

void getWindowClientArea(Window* window, Rect* rect)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl(window), &width, &height);
    *rect = {0, 0, width, height};
}

bool isCursorConfined(Window* window)
{
    return SDL_GetWindowMouseRect(sdl(window)) != nullptr;
}

void confineCursor(Window* window, const Rect* rect)
{
    if (!rect) {
        SDL_SetWindowMouseRect(sdl(window), nullptr);
        return;
    }
    // SDL confines within the client area, in client coordinates.
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl(window), &x, &y);
    const SDL_Rect area{rect->left - x, rect->top - y, rect->right - rect->left, rect->bottom - rect->top};
    SDL_SetWindowMouseRect(sdl(window), &area);
}

void setWindowUserData(Window* window, void* data)
{
    SDL_SetWindowData(sdl(window), kUserDataKey, data);
}

void* getWindowUserData(Window* window)
{
    return SDL_GetWindowData(sdl(window), kUserDataKey);
}

GLContext* createGLContext(Window* window)
{
    return reinterpret_cast<GLContext*>(SDL_GL_CreateContext(sdl(window)));
}

void deleteGLContext(GLContext* context)
{
    if (context)
        SDL_GL_DeleteContext(reinterpret_cast<SDL_GLContext>(context));
}

bool makeGLContextCurrent(Window* window, GLContext* context)
{
    return SDL_GL_MakeCurrent(sdl(window), reinterpret_cast<SDL_GLContext>(context)) == 0;
}

GLContext* currentGLContext()
{
    return reinterpret_cast<GLContext*>(SDL_GL_GetCurrentContext());
}

void swapGLBuffers(Window* window)
{
    SDL_GL_SwapWindow(sdl(window));
}

bool setGLSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void* getGLProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

int getGLAttributeSamples()
{
    int samples = 0;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) != 0)
        return 0;
    return samples;
}

int getGLAttributeColorBits()
{
    int red = 0, green = 0, blue = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
    return red + green + blue;
}

const char* getLastError()
{
    return SDL_GetError();
}

} // namespace Vudad::Platform
