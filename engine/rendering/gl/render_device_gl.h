#pragma once

#include "engine/rendering/render_device.h"

namespace Vudad::PRendering {

// The renderer's device on the render interface: viewport, clear and presentation of the window.
const PRenderDeviceHooks& glRenderDeviceHooks();

} // namespace Vudad::PRendering
