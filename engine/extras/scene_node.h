#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// The nodes of a scene hierarchy.
namespace Vudad::PScene {

class PNode : public PBase
{
public:
    virtual ~PNode() = default;
};

} // namespace Vudad::PScene

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PScene::PNode)
