/*
 * Describes the concrete sampler state class and its base to reflection.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/sampler_state.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSamplerState, Vudad::PRendering::PSamplerStateGL, Concrete)
VUDAD_CLASS_END()
