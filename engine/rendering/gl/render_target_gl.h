#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/render_target_base.h"

// A render target drawn through OpenGL framebuffers.
namespace Vudad::PRendering {

class PRenderTargetGL : public PRenderTargetBase
{
public:
    // The renderbuffer drawn into instead of the texture while multisampled, made when the target
    // is first attached; it lives as long as the process.
    uint32_t m_multisampleBuffer = 0;

protected:
    using PRenderTargetBase::PRenderTargetBase;
};

class PTexture2DGL;
class PTexture3DGL;
class PTextureCubeMapGL;

// The render target of this build: a target over a texture of each kind, single-sampled,
// resolving when unbound. The renderer draws only into 2D and cube-map targets.
class PRenderTarget : public PRenderTargetGL
{
public:
    explicit PRenderTarget(PTexture2DGL& texture);
    explicit PRenderTarget(PTexture3DGL& texture);
    explicit PRenderTarget(PTextureCubeMapGL& texture);
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTargetGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTarget)
