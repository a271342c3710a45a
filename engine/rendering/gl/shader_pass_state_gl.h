#pragma once

#include <cstdint>

namespace Vudad::PRendering {

// Fixed-function render state. Only the depth-test members exist so far.
struct PShaderPassStateGL
{
    uint8_t m_depthTestFunc = 1; // GL comparison enum minus GL_NEVER
    uint32_t m_flags = 0x18F;    // all colour channels written, depth test and depth write on
};

enum PShaderPassStateFlags : uint32_t
{
    PassStateDepthTest = 0x80
};

// The state the render thread's state commands have set; what a pass's own state is undone to.
extern PShaderPassStateGL g_currentRenderState;

} // namespace Vudad::PRendering
