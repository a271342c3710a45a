/*
 * Hands out the installed input backend, or SDL's while none is installed, and compares device
 * GUIDs.
 */
#include "engine/platform/sdl/input_backend.h"

#include <cstring>

#include "engine/platform/sdl/sdl_input_backend.h"
#include "engine/platform/thread.h"

namespace Vudad::Platform {

namespace {

InputBackend* g_installedBackend = nullptr;

} // namespace

bool InputGuid::operator==(const InputGuid& other) const
{
    // The fields take 4 + 2 + 2 + 8 = 16 bytes, so no padding is compared.
    return std::memcmp(this, &other, sizeof(InputGuid)) == 0;
}

InputBackend& inputBackend()
{
    VUDAD_ASSERT_MAIN_THREAD();
    return g_installedBackend ? *g_installedBackend : sdlInputBackend();
}

InputBackend* setInputBackend(InputBackend* backend)
{
    VUDAD_ASSERT_MAIN_THREAD();
    // Never null: with none installed this is SDL's, which the caller can pass back later.
    InputBackend* previous = &inputBackend();
    g_installedBackend = backend;
    return previous;
}

} // namespace Vudad::Platform
