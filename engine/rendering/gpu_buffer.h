#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gl/gpu_buffer_gl.h"

// The constant and structured buffers of this build.
namespace Vudad::PRendering {

class PConstantBuffer : public PConstantBufferGL
{
};

class PStructuredBuffer : public PStructuredBufferGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PConstantBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PStructuredBuffer)
