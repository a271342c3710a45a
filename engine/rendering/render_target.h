#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gl/render_target_gl.h"

// The render target of this build.
namespace Vudad::PRendering {

class PRenderTarget : public PRenderTargetGL
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTarget)
