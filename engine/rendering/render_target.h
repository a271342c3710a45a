#pragma once

#include <cstdint>

#include "engine/rendering/render_target_base.h"

// The binding through which the renderer draws into a render target.
namespace Vudad::PRendering {

// Where the renderer draws: a target, one of the back end's PRenderTargets (null for the window's
// back buffer), the cube-map face (0 to 5) and the mip level. Copied by value into render commands. Native size 24 (a pointer
// and three words).
struct PRenderTargetBinding
{
    PRenderTargetBinding() = default;
    PRenderTargetBinding(PRenderTargetBase* target, uint32_t mipLevel) : m_renderTarget(target), m_mipLevel(mipLevel) {}

    PRenderTargetBase* m_renderTarget = nullptr;
    uint32_t m_face = 0;
    uint32_t m_mipLevel = 0;
    uint32_t m_reserved = 0;
};

} // namespace Vudad::PRendering

