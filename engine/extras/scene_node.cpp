#include "engine/core/reflection.h"
#include "engine/extras/scene_node.h"

VUDAD_CLASS_BEGIN(Vudad::PScene::PNode, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
