/*
 * Makes full-screen switches fail on demand and reads a window's state back from SDL.
 * RefusingDisplay only sets a flag; the replacement SDL_SetWindowFullscreen tests it on each call
 * and otherwise hands the call on to SDL's own function.
 */
#include "tests/support/refusing_display.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

bool g_refusing = false;

} // namespace

namespace vtest {

RefusingDisplay::RefusingDisplay()
{
    // A flag, not a count, so keep one object at a time: the first to go ends the refusal.
    g_refusing = true;
}

RefusingDisplay::~RefusingDisplay()
{
    g_refusing = false;
}

std::ostream& operator<<(std::ostream& out, const WindowState& state)
{
    return out << (state.bordered ? "bordered " : "borderless ") << (state.shown ? "shown " : "hidden ")
               << (state.fullScreen ? "full screen " : "windowed ") << state.width << "x" << state.height
               << " at " << state.x << "," << state.y;
}

WindowState stateOf(Vudad::Platform::Window* window)
{
    SDL_Window* sdlWindow = reinterpret_cast<SDL_Window*>(window);
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    WindowState state{(flags & SDL_WINDOW_BORDERLESS) == 0,
                      (flags & SDL_WINDOW_SHOWN) != 0,
                      (flags & SDL_WINDOW_FULLSCREEN) != 0,
                      0,
                      0,
                      0,
                      0};
    SDL_GetWindowPosition(sdlWindow, &state.x, &state.y);
    SDL_GetWindowSize(sdlWindow, &state.width, &state.height);
    return state;
}

} // namespace vtest

// A link seam: the program's own definition stands before the shared library's, so every call
// from the engine comes here; SDL's own calls inside its library do not.
extern "C" int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags)
{
    // Zero flags ask for a plain window again, which is let through even while refusing.
    if (g_refusing && flags != 0)
        return SDL_SetError("the display refuses the mode");
    using Switch = int (*)(SDL_Window*, Uint32);
    // RTLD_NEXT looks past this definition; finding it again would recurse without end.
    static const Switch sdlOwn = reinterpret_cast<Switch>(dlsym(RTLD_NEXT, "SDL_SetWindowFullscreen"));
    return sdlOwn(window, flags);
}
