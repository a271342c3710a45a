#include "engine/core/reflection.h"
#include "engine/extras/camera.h"

VUDAD_CLASS_BEGIN(Vudad::PCamera, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PCameraProjection, Vudad::PCamera, Abstract)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PCameraPerspective, Vudad::PCameraProjection, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PCameraOrthographic, Vudad::PCameraProjection, Concrete)
VUDAD_CLASS_END()
