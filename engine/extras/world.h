#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// A world of clusters, with per-class tables of the instance lists it holds.
namespace Vudad {

class alignas(4) PWorld : public PBase
{
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PWorld)
