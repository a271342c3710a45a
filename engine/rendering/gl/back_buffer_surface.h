#pragma once

#include <cstdint>

namespace Vudad::PRendering {

// The window's colour or depth-stencil buffer as a render-target surface. Until the texture
// format records exist the format is held by its name.
struct PBackBufferSurface
{
    uint32_t m_reserved[4] = {};
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    const char* m_format = "UNKNOWN";

    void setSizeAndFormat(uint32_t width, uint32_t height, const char* format)
    {
        m_width = width;
        m_height = height;
        m_format = format;
    }
};

} // namespace Vudad::PRendering
