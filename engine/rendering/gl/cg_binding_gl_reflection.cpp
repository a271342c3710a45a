/*
 * Defines class descriptors without member entries for the Cg parameter and binding types, with
 * PCgBindingGL as the base of the two derived bindings.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gl/cg_binding_gl.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgParameterGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgBindingGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgBindingVpGL, Vudad::PRendering::PCgBindingGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PCgBindingFpGL, Vudad::PRendering::PCgBindingGL, Concrete)
VUDAD_CLASS_END()
