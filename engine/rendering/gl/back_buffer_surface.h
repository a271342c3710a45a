#pragma once

#include <cstdint>

#include "engine/rendering/texture_format.h"

namespace Vudad::PRendering {

// The window's colour or depth-stencil buffer as a render-target surface.
struct PBackBufferSurface
{
    uint32_t m_reserved[4] = {};
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    PTextureFormatBase* m_format = getTextureFormatRecord(TextureFormatId::Unknown);

    void setSizeAndFormat(uint32_t width, uint32_t height, PTextureFormatBase* format)
    {
        m_width = width;
        m_height = height;
        m_format = format;
    }
};

} // namespace Vudad::PRendering
