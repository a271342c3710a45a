#include "engine/platform/sdl/input_backend.h"

#include <cstring>

#include "engine/platform/sdl/sdl_input_backend.h"

namespace Vudad::Platform {

namespace {

InputBackend* g_installedBackend = nullptr;

} // namespace

bool InputGuid::operator==(const InputGuid& other) const
{
    return std::memcmp(this, &other, sizeof(InputGuid)) == 0;
}

InputBackend& inputBackend()
{
    return g_installedBackend ? *g_installedBackend : sdlInputBackend();
}

InputBackend* setInputBackend(InputBackend* backend)
{
    InputBackend* previous = &inputBackend();
    g_installedBackend = backend;
    return previous;
}

} // namespace Vudad::Platform
