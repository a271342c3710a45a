#include "engine/core/reflection.h"
#include "engine/extras/lod_group.h"

VUDAD_CLASS_BEGIN(Vudad::PLOD::PLODLevel, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PLOD::PLODGroup, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
