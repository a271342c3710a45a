#include "engine/rendering/gl/shader_pass_state_gl.h"

namespace Vudad::PRendering {

PShaderPassStateGL g_currentRenderState;

} // namespace Vudad::PRendering
