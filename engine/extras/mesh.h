#pragma once

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gl/data_block_gl.h"

// Meshes, their segments, materials, shapes and skeleton bounds.
namespace Vudad::PGeometry {

class PMeshSegment : public PMeshSegmentGL
{
};

class PMesh : public PBase
{
public:
    // Releases every array of the mesh; the mesh stays usable and empty.
    void clear() { m_meshSegments.reset(); }

    PArray<PMeshSegment> m_meshSegments;
};

class alignas(4) PMaterialSet : public PBase
{
};

class alignas(4) PShape : public PBase
{
};

class alignas(4) PSkeletonJointBounds : public PBase
{
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMeshSegment)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMesh)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMaterialSet)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PShape)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PSkeletonJointBounds)
