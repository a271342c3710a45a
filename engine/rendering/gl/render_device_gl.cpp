#include "engine/rendering/gl/render_device_gl.h"

#include "engine/platform/gl_window.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/renderer.h"

namespace Vudad::PRendering {

namespace {

PResult setViewport(int x, int y, int width, int height)
{
    PRenderInterface::getInstance().setViewport({x, y, width, height});
    return Result::Ok;
}

PResult clear(uint32_t clearFlags, const float color[4])
{
    GLbitfield mask = 0;
    if (clearFlags & ClearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (clearFlags & ClearDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (clearFlags & ClearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    PRenderInterface::getInstance().m_clearColor = {color[0], color[1], color[2], color[3]};
    gl().glClearColor(color[0], color[1], color[2], color[3]);
    gl().glClear(mask);
    return Result::Ok;
}

// Swapping has no entry in the dispatch table yet, so it goes to the window layer directly.
PResult present()
{
    Platform::Window* window = PRenderInterface::getInstance().m_hwnd;
    if (!window)
        return Result::NotInitialized;
    Platform::swapGLBuffers(window);
    return Result::Ok;
}

} // namespace

const PRenderDeviceHooks& glRenderDeviceHooks()
{
    static const PRenderDeviceHooks hooks{setViewport, clear, present};
    return hooks;
}

} // namespace Vudad::PRendering
