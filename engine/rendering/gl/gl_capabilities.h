#pragma once

// What the device can do, read once when it starts.

namespace Vudad::PRendering {

extern float g_glMaxAnisotropy;     // 0 without anisotropic filtering
extern float g_glPointSizeRange[2]; // minimum, maximum
extern float g_glLineWidthRange[2]; // minimum, maximum
extern int g_glMaxTextureSize;      // texels a side; before the device starts, what GL 4.5 guarantees

// On the current context.
void queryGLCapabilities();

// Down to the range's maximum first, then up to its minimum.
inline float clampToRange(float value, const float range[2])
{
    if (value > range[1])
        value = range[1];
    if (value < range[0])
        value = range[0];
    return value;
}

} // namespace Vudad::PRendering
