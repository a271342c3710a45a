#include "engine/core/reflection.h"
#include "engine/rendering/sampler_state_base.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSamplerStateBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
