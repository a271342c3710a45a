#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Occluder geometry and its placed instances.
namespace Vudad::POccluderGeometry {

class alignas(4) POccluderGeometryInstance : public PBase
{
};

class alignas(16) POccluderGeometryObject : public PBase
{
};

} // namespace Vudad::POccluderGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::POccluderGeometry::POccluderGeometryInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::POccluderGeometry::POccluderGeometryObject)
