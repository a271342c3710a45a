#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Level-of-detail groups and their levels.
namespace Vudad::PLOD {

class alignas(4) PLODLevel : public PBase
{
};

class alignas(4) PLODGroup : public PBase
{
};

} // namespace Vudad::PLOD

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PLOD::PLODLevel)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PLOD::PLODGroup)
