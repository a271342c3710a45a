#include "engine/core/reflection.h"
#include "engine/rendering/gl/sampler_state_gl.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSamplerStateGL, Vudad::PRendering::PSamplerStateBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSamplerState, Vudad::PRendering::PSamplerStateGL, Concrete)
VUDAD_CLASS_END()
