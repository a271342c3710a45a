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

class PTexture2DBase;
class PTexture3DBase;
class PTextureCubeMapBase;

// The render target of this build: a target over a texture of each kind, single-sampled,
// resolving when unbound. The renderer draws only into 2D and cube-map targets.
class PRenderTarget : public PRenderTargetGL
{
public:
    explicit PRenderTarget(PTexture2DBase& texture);
    explicit PRenderTarget(PTexture3DBase& texture);
    explicit PRenderTarget(PTextureCubeMapBase& texture);
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTargetGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTarget)
