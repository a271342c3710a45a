/*
 * Describes PRenderTargetBase as an abstract class under PBase, listing no members.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/render_target_base.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PRenderTargetBase, Vudad::PBase, Abstract)
VUDAD_CLASS_END()
