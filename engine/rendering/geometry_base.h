#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// The platform-independent parts of vertex data, index data and mesh segments.
namespace Vudad::PGeometry {

class alignas(4) PVertexStream : public PBase
{
};

class alignas(4) PDataBlockBase : public PBase
{
};

class alignas(4) PIndexDataBlockBase : public PBase
{
};

class alignas(2) PSkinBoneRemap : public PBase
{
};

class alignas(4) PMeshSegmentBase : public PBase
{
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PVertexStream)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDataBlockBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PIndexDataBlockBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PSkinBoneRemap)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMeshSegmentBase)
