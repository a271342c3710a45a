#include "engine/rendering/renderer.h"

#include "engine/core/render_context_lock.h"
#include "engine/rendering/render_device.h"

namespace Vudad::PRendering {

namespace {

// Runs one device operation under the render-context lock; without a device there is nothing to do.
template <class Operation>
PResult onDevice(Operation operation)
{
    PRenderContextLock lock;
    const PRenderDeviceHooks* device = getRenderDeviceHooks();
    return device ? operation(*device) : Result::Ok;
}

} // namespace

PResult PRendererBase::submit()
{
    return Result::Ok;
}

void PRendererBase::release() {}

PResult PRenderer::initialize(void* memory, uint32_t mainSize, uint32_t secondSize)
{
    return memory ? Result::Ok : Result::NullPointer;
}

void PRenderer::finish() {}

PResult PRenderer::present()
{
    if (m_sceneOpen)
        return Result::SetOnce;
    ++m_presentedFrames;
    return onDevice([](const PRenderDeviceHooks& device) { return device.present(); });
}

PResult PRenderer::setViewport(int x, int y, int width, int height)
{
    m_viewport = {x, y, width, height};
    return onDevice([&](const PRenderDeviceHooks& device) { return device.setViewport(x, y, width, height); });
}

PResult PRenderer::setClearColor(float red, float green, float blue, float alpha)
{
    m_clearColor[0] = red;
    m_clearColor[1] = green;
    m_clearColor[2] = blue;
    m_clearColor[3] = alpha;
    return Result::Ok;
}

PResult PRenderer::beginScene(uint32_t clearFlags)
{
    if (m_sceneOpen)
        return Result::SetOnce;
    m_sceneOpen = true;
    if (!clearFlags)
        return Result::Ok;
    return onDevice([&](const PRenderDeviceHooks& device) { return device.clear(clearFlags, m_clearColor); });
}

PResult PRenderer::endScene()
{
    if (!m_sceneOpen)
        return Result::SetOnce;
    m_sceneOpen = false;
    return Result::Ok;
}

} // namespace Vudad::PRendering
