/*
 * Publishes the back end's hook table through one atomic pointer, so installing and reading it
 * need no lock.
 */
#include "engine/rendering/render_device.h"

#include <atomic>

namespace Vudad::PRendering {

namespace {

std::atomic<const PRenderDeviceHooks*> g_deviceHooks{nullptr};

} // namespace

void setRenderDeviceHooks(const PRenderDeviceHooks* hooks)
{
    g_deviceHooks = hooks;
}

const PRenderDeviceHooks* getRenderDeviceHooks()
{
    return g_deviceHooks;
}

} // namespace Vudad::PRendering
