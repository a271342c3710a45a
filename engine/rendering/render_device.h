#pragma once

#include <cstdint>

#include "engine/rendering/render_command.h"

namespace Vudad::PRendering {

// The render thread's one road to the graphics back end, which installs it when its device starts
// and removes it when the device goes.
struct PRenderDeviceHooks
{
    // On the render thread under the render-context lock.
    void (*executeBatch)(const PRenderCommand* first, const PRenderCommand* end);
    // The colour back-buffer surface's size; main thread (the surfaces change only there).
    void (*getBackBufferSize)(uint32_t* width, uint32_t* height);
};

// null: no device. The hooks must outlive their installation.
void setRenderDeviceHooks(const PRenderDeviceHooks* hooks);
const PRenderDeviceHooks* getRenderDeviceHooks();

} // namespace Vudad::PRendering
