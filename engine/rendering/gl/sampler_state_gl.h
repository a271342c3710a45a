#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/sampler_state_base.h"

// A sampler state backed by an OpenGL sampler object.
namespace Vudad::PRendering {

class PSamplerStateGL : public PSamplerStateBase
{
};

// The sampler state of this build.
class PSamplerState : public PSamplerStateGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSamplerStateGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSamplerState)
