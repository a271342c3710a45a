#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/vectormath.h"

namespace Vudad {
class PWorldMatrix;
}

// Occluder geometry and its placed instances. Data only: nothing tests occlusion yet.
namespace Vudad::POccluderGeometry {

// The counts and bounds of one occluder, followed in the same block by its payload: the planes
// in groups of four (one Matrix4 per group, a last partial group taking a whole one), then the
// vertices (Point3), then four bytes per edge.
class alignas(16) POccluderGeometryObject : public PBase
{
public:
    uint32_t m_planeCount = 0;
    uint32_t m_vertexCount = 0;
    uint32_t m_edgeCount = 0;
    uint32_t m_reserved = 0;
    Vectormath::Scalar::Aos::Vector3 m_minBounds;
    Vectormath::Scalar::Aos::Vector3 m_maxBounds;

    uint32_t getPlaneGroupCount() const { return (m_planeCount + 3) / 4; }
    // Where the runs start, from the object's start, and the whole size.
    uint32_t getVerticesOffset() const { return sizeof(POccluderGeometryObject) + 64 * getPlaneGroupCount(); }
    uint32_t getEdgesOffset() const { return getVerticesOffset() + 16 * m_vertexCount; }
    uint32_t getTotalSize() const { return getEdgesOffset() + 4 * m_edgeCount; }
};

static_assert(sizeof(POccluderGeometryObject) == 48);

// An occluder placed in the world. Owns neither.
class POccluderGeometryInstance : public PBase
{
public:
    POccluderGeometryObject* m_occluder = nullptr;
    PWorldMatrix* m_localToWorldMatrix = nullptr;

    PWorldMatrix* getLocalToWorldMatrix() const { return m_localToWorldMatrix; }
};

} // namespace Vudad::POccluderGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::POccluderGeometry::POccluderGeometryInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::POccluderGeometry::POccluderGeometryObject)
