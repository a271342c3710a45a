#pragma once

// What the device can do, read once when it starts.

namespace Vudad::PRendering {

extern float g_glMaxAnisotropy;     // 0 without anisotropic filtering
extern float g_glPointSizeRange[2]; // minimum, maximum
extern float g_glLineWidthRange[2]; // minimum, maximum

// On the current context.
void queryGLCapabilities();

} // namespace Vudad::PRendering
