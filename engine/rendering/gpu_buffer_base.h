#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// The platform-independent parts of constant and structured buffers.
namespace Vudad::PRendering {

class alignas(4) PConstantBufferBase : public PBase
{
};

class alignas(4) PStructuredBufferBase : public PBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PConstantBufferBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PStructuredBufferBase)
