#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gl/render_target_gl.h"

// The render target of this build and the binding through which the renderer draws into it.
namespace Vudad::PRendering {

class PTexture2DBase;
class PTexture3DBase;
class PTextureCubeMapBase;

// A target over a texture of each kind, single-sampled, resolving when unbound. The renderer
// draws only into 2D and cube-map targets.
class PRenderTarget : public PRenderTargetGL
{
public:
    explicit PRenderTarget(PTexture2DBase& texture);
    explicit PRenderTarget(PTexture3DBase& texture);
    explicit PRenderTarget(PTextureCubeMapBase& texture);
};

// Where the renderer draws: a target (null for the window's back buffer), the cube-map face
// (0 to 5) and the mip level. Copied by value into render commands. Native size 24 (a pointer
// and three words).
struct PRenderTargetBinding
{
    PRenderTargetBinding() = default;
    PRenderTargetBinding(PRenderTarget* target, uint32_t mipLevel) : m_renderTarget(target), m_mipLevel(mipLevel) {}

    PRenderTarget* m_renderTarget = nullptr;
    uint32_t m_face = 0;
    uint32_t m_mipLevel = 0;
    uint32_t m_reserved = 0;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PRenderTarget)
