#pragma once

#include <cstdint>

#include "engine/core/result.h"

namespace Vudad::PRendering {

// What the renderer asks of the graphics back end, which installs these when its device starts.
// Each is called under the render-context lock.
struct PRenderDeviceHooks
{
    PResult (*setViewport)(int x, int y, int width, int height); // and the matching scissor
    PResult (*clear)(uint32_t clearFlags, const float color[4]);
    PResult (*present)();
};

// null: no device; the renderer then only keeps its state. The hooks must outlive their installation.
void setRenderDeviceHooks(const PRenderDeviceHooks* hooks);
const PRenderDeviceHooks* getRenderDeviceHooks();

} // namespace Vudad::PRendering
