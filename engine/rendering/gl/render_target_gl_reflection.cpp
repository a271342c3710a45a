/*
 * Registers the abstract OpenGL render-target base with reflection, listing no members.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gl/render_target_gl.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PRenderTargetGL, Vudad::PRendering::PRenderTargetBase, Abstract)
VUDAD_CLASS_END()
