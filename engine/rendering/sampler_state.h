#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gl/sampler_state_gl.h"

// The sampler state of this build.
namespace Vudad::PRendering {

class PSamplerState : public PSamplerStateGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSamplerState)
