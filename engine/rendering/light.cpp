#include "engine/core/reflection.h"
#include "engine/rendering/light.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PLight, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShadowCaster, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShadowCaster::PShadowSplit, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
