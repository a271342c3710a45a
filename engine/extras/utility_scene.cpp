/*
 * Registers the scene node's members through its class descriptor at start-up.
 */
#include "engine/extras/utility_scene.h"

#include "engine/extras/scene_node.h"

namespace Vudad::PScene {

PResult PUtilityScene::initialize()
{
    getClassDescriptor<PNode>()->registerMembers();
    return Result::Ok;
}

} // namespace Vudad::PScene
