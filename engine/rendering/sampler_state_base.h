#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// The platform-independent part of a sampler state.
namespace Vudad::PRendering {

class alignas(4) PSamplerStateBase : public PBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSamplerStateBase)
