#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/sharray.h"
#include "engine/platform/result.h"
#include "engine/rendering/gpu_buffer_base.h"

#include <cstdint>

// Constant and structured buffers on OpenGL. They hold no GL object here: their parameters reach
// Cg straight from the buffers' memory. The name array keeps its one name inline.
namespace Vudad::PRendering {

class PConstantBufferGL : public PConstantBufferBase
{
public:
    PConstantBufferGL() { m_bufferNames.resize(1); }
    ~PConstantBufferGL() { m_created = 0; }

    // Marks the buffer not created; no GL call. 0.
    PResult destroyBuffer()
    {
        m_created = 0;
        return Result::Ok;
    }

    PSharray<uint32_t> m_bufferNames;
    uint32_t m_created = 0;
};

class PStructuredBufferGL : public PStructuredBufferBase
{
public:
    PStructuredBufferGL() { m_bufferNames.resize(1); }
    ~PStructuredBufferGL() { m_created = 0; }

    PSharray<uint32_t> m_bufferNames;
    uint32_t m_created = 0;
};

// The constant and structured buffers of this build.
class PConstantBuffer : public PConstantBufferGL
{
};

class PStructuredBuffer : public PStructuredBufferGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PConstantBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PStructuredBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PConstantBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PStructuredBuffer)
