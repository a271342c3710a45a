#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/render_target_base.h"

// A render target drawn through OpenGL framebuffers.
namespace Vudad::PRendering {

class PRenderTargetGL : public PRenderTargetBase
{
protected:
    using PRenderTargetBase::PRenderTargetBase;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTargetGL)
