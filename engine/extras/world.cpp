#include "engine/core/reflection.h"
#include "engine/extras/world.h"

VUDAD_CLASS_BEGIN(Vudad::PWorld, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()
