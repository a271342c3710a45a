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

// Starts SDL's video (and event) subsystem once per process; false on failure.
bool initializeVideo();
void terminateVideo();

// The GL attributes must be known when the window is made, since they choose its pixel format.
Window* createWindow(const char* title, int width, int height, unsigned flags, const GLAttributes& attributes);
void destroyWindow(Window* window);
void getDrawableSize(Window* window, int* width, int* height);

GLContext* createGLContext(Window* window); // current on the calling thread afterwards
void deleteGLContext(GLContext* context);
bool makeGLContextCurrent(Window* window, GLContext* context); // context null: release
void swapGLBuffers(Window* window);
bool setGLSwapInterval(int interval);
void* getGLProcAddress(const char* name);
int getGLAttributeSamples(); // samples of the current context's default framebuffer

// The last platform error text, for log lines.
const char* getLastError();

} // namespace Vudad::Platform
