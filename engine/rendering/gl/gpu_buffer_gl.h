#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gpu_buffer_base.h"

// Constant and structured buffers held in OpenGL buffers.
namespace Vudad::PRendering {

class PConstantBufferGL : public PConstantBufferBase
{
};

class PStructuredBufferGL : public PStructuredBufferBase
{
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
