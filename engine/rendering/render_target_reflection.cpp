/*
 * Describes PRenderTarget under PRenderTargetGL, without default constructor or members.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/render_target.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PRenderTarget,
                  Vudad::PRendering::PRenderTargetGL, WithoutDefaultConstructor)
VUDAD_CLASS_END()
