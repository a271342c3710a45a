/*
 * Passes window and OpenGL context calls on to SDL and keeps no state of its own: the opaque
 * handles are SDL's pointers under another type, cast back at each call. Video has to be started
 * before a window is made, and a window before its context; the swap, the swap interval and the
 * sample count then work on the current context. SDL's failures come out as false, null or 0, with
 * the reason left in getLastError.
 */
#include "engine/platform/gl_window.h"

#include <SDL.h>

namespace Vudad::Platform {

namespace {

SDL_Window* sdl(Window* window)
{
    return reinterpret_cast<SDL_Window*>(window);
}

} // namespace

bool initializeVideo()
{
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

void terminateVideo()
{
    // SDL counts the starts of a subsystem, so each successful initializeVideo needs one call of
    // this before video really stops.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Window* createWindow(const char* title, int width, int height, unsigned flags, const GLAttributes& attributes)
{
    // SDL keeps these attributes from one window to the next; the reset drops what an earlier
    // window asked for.
    SDL_GL_ResetAttributes();
    // colorBits is the sum of the three channels without alpha: 24 asks for 8 each, 16 for 5 each,
    // as the division drops the remainder.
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
    return reinterpret_cast<Window*>(
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, sdlFlags));
}

void destroyWindow(Window* window)
{
    if (window)
        SDL_DestroyWindow(sdl(window));
}

void getDrawableSize(Window* window, int* width, int* height)
{
    SDL_GL_GetDrawableSize(sdl(window), width, height);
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

void swapGLBuffers(Window* window)
{
    SDL_GL_SwapWindow(sdl(window));
}

bool setGLSwapInterval(int interval)
{
    // 0 swaps at once and 1 waits for the vertical retrace; a driver may refuse an interval, which
    // gives false.
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void* getGLProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

int getGLAttributeSamples()
{
    int samples = 0;
    // A failed query reads the same as a framebuffer without multisampling.
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) != 0)
        return 0;
    return samples;
}

const char* getLastError()
{
    return SDL_GetError();
}

} // namespace Vudad::Platform
