#pragma once

// The window and OpenGL context layer (SDL underneath). Handles are opaque so that
// nothing above the platform layer sees SDL.

namespace Vudad::Platform {

struct Window;    // an SDL window
struct GLContext; // an OpenGL context of a window

struct GLAttributes
{
    int colorBits = 24;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int samples = 0; // 0: no multisampling
    int majorVersion = 4;
    int minorVersion = 5;
    bool compatibilityProfile = true;
};

enum WindowFlags : unsigned
{
    WindowHidden = 1u << 0,
    WindowBorderless = 1u << 1,
    WindowFullscreen = 1u << 2,
    WindowResizable = 1u << 3
};

struct Rect
{
    int left;
    int top;
    int right;
    int bottom;
};

// Starts SDL's video (and event) subsystem once per process; false on failure. Closing the last
// window does not ask the process to quit, and SDL takes no signals: the program's own close
// handling decides when it ends.
bool initializeVideo();
void terminateVideo();

// Called, on whichever thread met it, when the display's connection is lost (its X server went
// away), to tell it; the process then ends at once with exit code 1: nothing of the window or its
// context can be used or released any more. Without one, Xlib's own answer stands: exit(1) on
// that thread, whose exit handlers may wait for the very thread that runs them, while the main
// thread waits for its frame. Set before initializeVideo.
using DisplayLostHandler = void (*)();
void setDisplayLostHandler(DisplayLostHandler handler);

// An error the display answered one of the program's requests with: that request failed, and the
// program goes on. Errors about a host window and the window inside it (which go away with the
// host at any time) are expected and not counted.
struct DisplayError
{
    int code;
    int request;
    int minorRequest;
    unsigned long resource;
};
// How many such errors came so far, on any thread, and the first of them; 0 (first untouched)
// while none came.
unsigned countDisplayErrors(DisplayError* first);

// The primary display's desktop size; false (both 0) when no display can be asked. Usable before
// initializeVideo.
bool getDesktopSize(int* width, int* height);
// The mouse cursor over the program's windows; a wish made before initializeVideo holds from then.
void showCursor(bool visible);

// The GL attributes must be known when the window is made, since they choose its pixel format.
Window* createWindow(const char* title, int width, int height, unsigned flags, const GLAttributes& attributes);
void destroyWindow(Window* window); // sends MessageDestroy first (see window_messages.h)
void getDrawableSize(Window* window, int* width, int* height);

// Placement. Rectangles are in screen coordinates unless said otherwise; the outer rectangle
// includes the frame that the window system draws around the client area.
void showWindow(Window* window); // shown, raised and given the input focus
void setWindowBordered(Window* window, bool bordered);
// The side frame width and the caption height of the window's frame (0 when none is drawn).
void getWindowFrameMetrics(Window* window, int* frame, int* caption);
void setWindowOuterRect(Window* window, int x, int y, int width, int height);
void getWindowOuterRect(Window* window, Rect* rect);
void getWindowClientArea(Window* window, Rect* rect); // at 0, 0: the client size only
// Keeps the mouse inside the screen rectangle; null lets it go.
void confineCursor(Window* window, const Rect* rect);
bool isCursorConfined(Window* window);

// One pointer of the owner's that travels with the window.
void setWindowUserData(Window* window, void* data);
void* getWindowUserData(Window* window);

GLContext* createGLContext(Window* window); // current on the calling thread afterwards
void deleteGLContext(GLContext* context);
bool makeGLContextCurrent(Window* window, GLContext* context); // context null: release
GLContext* currentGLContext(); // null when none is current on the calling thread
void swapGLBuffers(Window* window);
bool setGLSwapInterval(int interval);
void* getGLProcAddress(const char* name);
int getGLAttributeSamples(); // samples of the current context's default framebuffer
int getGLAttributeColorBits(); // red + green + blue bits of the current context's default framebuffer

// The last platform error text, for log lines.
const char* getLastError();

} // namespace Vudad::Platform
