#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/geometry_base.h"

// Vertex data, index data and mesh segments in OpenGL buffers.
namespace Vudad::PGeometry {

class alignas(4) PDataBlockBufferGL : public PBase
{
};

class PDataBlockGL : public PDataBlockBase
{
};

class alignas(4) PIndexDataBlockBufferGL : public PBase
{
};

class PIndexDataBlockGL : public PIndexDataBlockBase
{
};

class PMeshSegmentGL : public PMeshSegmentBase
{
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDataBlockBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDataBlockGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PIndexDataBlockBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PIndexDataBlockGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMeshSegmentGL)
