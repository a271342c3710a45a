#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"
#include "engine/core/pstring.h"
#include "engine/core/sharray.h"
#include "engine/platform/result.h"
#include "engine/rendering/gl/data_block_gl.h"

namespace Vudad::PRendering {
class PMaterial;
}

// Meshes, their segments, materials, shapes and skeleton bounds.
namespace Vudad::PGeometry {

// A drawable piece of a mesh in this build's buffers. Copies are deep (the blocks borrow the
// source's GPU buffers); destruction gives back the index block, the vertex blocks and the bones.
class PMeshSegment : public PMeshSegmentGL
{
};

// An indexed list of materials; the set never grows through its methods. Copies copy the
// pointers, never the materials.
class PMaterialSet : public PBase
{
public:
    // 0, or Result::OutOfRange (nothing stored) for an index at or past the count.
    PResult setMaterial(uint32_t index, PRendering::PMaterial* material);
    // Null for an index at or past the count.
    PRendering::PMaterial* getMaterial(uint32_t index) const;

    PSharray<PRendering::PMaterial*> m_materials;
};

// A self-contained indexed vertex list: raw index bytes and raw vertex bytes with their formats
// (render data type numbers; 52 none).
class PShape : public PBase
{
public:
    uint32_t m_indexCount = 0;
    PArray<uint8_t, 4> m_indices;
    uint32_t m_vertexCount = 0;
    PArray<uint8_t, 4> m_vertexData;
    uint8_t m_vertexFormat = 52;
    uint8_t m_indexFormat = 52;
};

// The box of one joint: from m_min to m_min + m_size.
class PSkeletonJointBounds : public PBase
{
public:
    float m_min[3] = {};
    uint32_t m_hierarchyMatrixIndex = 0; // the joint's matrix in the mesh's hierarchy
    float m_size[3] = {};
    uint32_t m_pad = 0;
};

// The static mesh: segments drawn in order, a matrix hierarchy (names, parents, default pose),
// the skeleton matrices skinned segments use, per-joint bounds and the default materials.
// Arrays whose count word marks them borrowed (loaded cluster data) are never freed; copies
// own all their storage.
class PMesh : public PBase
{
public:
    PMesh() = default;
    PMesh(const PMesh&) = default;
    // Deep, member by member in order.
    PMesh& operator=(const PMesh&) = default;

    // The index of the first hierarchy matrix named exactly `name` (null names skipped);
    // -1 for a null name or none.
    int32_t findMatrix(const char* name) const;
    // Empties everything but the skeleton bounds.
    void clear();

    PArray<PMeshSegment, 4> m_meshSegments;
    PArray<PMatrix4, 4> m_skeletonMatrices;
    PArray<PSkeletonJointBounds, 4> m_skeletonBounds;
    PArray<PMatrix4, 4> m_defaultPose;
    PArray<PString, 4> m_matrixNames;
    PArray<int32_t, 4> m_matrixParents;
    PMaterialSet m_defaultMaterials;
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMeshSegment)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMesh)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMaterialSet)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PShape)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PSkeletonJointBounds)
