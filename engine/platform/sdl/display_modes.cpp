#include "engine/platform/sdl/display_modes.h"

#include <SDL.h>

namespace Vudad::Platform {

namespace {

constexpr int kPrimaryDisplay = 0;

SDL_Window* sdl(Window* window)
{
    return reinterpret_cast<SDL_Window*>(window);
}

} // namespace

bool getDisplayMode(int index, DisplayModeInfo* mode)
{
    SDL_DisplayMode sdlMode;
    if (index < 0 || index >= SDL_GetNumDisplayModes(kPrimaryDisplay) ||
        SDL_GetDisplayMode(kPrimaryDisplay, index, &sdlMode) != 0)
        return false;
    // Bits as a display reports them: a 32-bit mode holds 24 colour bits in 4 bytes.
    *mode = {sdlMode.w, sdlMode.h, static_cast<int>(SDL_BYTESPERPIXEL(sdlMode.format)) * 8};
    return true;
}

bool getScreenSize(int* width, int* height)
{
    SDL_DisplayMode mode;
    const bool known = SDL_GetCurrentDisplayMode(kPrimaryDisplay, &mode) == 0;
    *width = known ? mode.w : 0;
    *height = known ? mode.h : 0;
    return known;
}

Rect getWorkArea()
{
    SDL_Rect area{0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(kPrimaryDisplay, &area);
    return {area.x, area.y, area.x + area.w, area.y + area.h};
}

bool enterFullscreenMode(Window* window, int width, int height)
{
    const SDL_DisplayMode mode{0, width, height, 0, nullptr};
    // Without a window manager nothing acts on the full-screen request: the window is first made
    // to cover the mode the display will take (its own when none holds the size), which a window
    // manager keeps.
    SDL_DisplayMode taken;
    SDL_Rect bounds;
    const bool known = SDL_GetClosestDisplayMode(kPrimaryDisplay, &mode, &taken) != nullptr ||
                       SDL_GetDesktopDisplayMode(kPrimaryDisplay, &taken) == 0;
    // The display refuses only at the switch, after the window changed: a refusal puts it back.
    const SDL_bool bordered =
        (SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl(window), &x, &y);
    SDL_GetWindowSize(sdl(window), &w, &h);
    if (known && SDL_GetDisplayBounds(kPrimaryDisplay, &bounds) == 0) {
        SDL_SetWindowBordered(sdl(window), SDL_FALSE);
        SDL_SetWindowSize(sdl(window), taken.w, taken.h);
        SDL_SetWindowPosition(sdl(window), bounds.x, bounds.y);
    }
    if (SDL_SetWindowDisplayMode(sdl(window), &mode) == 0 &&
        SDL_SetWindowFullscreen(sdl(window), SDL_WINDOW_FULLSCREEN) == 0)
        return true;
    SDL_SetWindowBordered(sdl(window), bordered);
    SDL_SetWindowSize(sdl(window), w, h);
    SDL_SetWindowPosition(sdl(window), x, y);
    return false;
}

void leaveFullscreenMode(Window* window)
{
    SDL_SetWindowFullscreen(sdl(window), 0);
}

} // namespace Vudad::Platform
