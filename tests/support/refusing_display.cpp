#include "tests/support/refusing_display.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

bool g_refusing = false;

} // namespace

namespace vtest {

RefusingDisplay::RefusingDisplay()
{
    g_refusing = true;
}

RefusingDisplay::~RefusingDisplay()
{
    g_refusing = false;
}

} // namespace vtest

// A link seam: the program's own definition stands before the shared library's, so every call
// from the engine comes here; SDL's own calls inside its library do not.
extern "C" int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags)
{
    if (g_refusing && flags != 0)
        return SDL_SetError("the display refuses the mode");
    using Switch = int (*)(SDL_Window*, Uint32);
    static const Switch sdlOwn = reinterpret_cast<Switch>(dlsym(RTLD_NEXT, "SDL_SetWindowFullscreen"));
    return sdlOwn(window, flags);
}
