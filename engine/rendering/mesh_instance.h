#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"
#include "engine/platform/result.h"

namespace Vudad {
class PCamera;
class PWorldMatrix;
namespace PGeometry {
class PDynamicMesh;
class PMaterialSet;
class PMesh;
class PMeshSegment;
} // namespace PGeometry
namespace PDynamicGeometry {
class PModifierNetworkInstance;
}
namespace PLOD {
class PLODLevel;
}
} // namespace Vudad

// Drawable instances of meshes and what the renderer keeps per drawn segment.
namespace Vudad::PRendering {

class PLight;
class PMeshInstanceBounds;
class PDynamicMeshInstance;

// The lights a segment is drawn with: slots 0 to count - 1 hold the lights the "NUM_LIGHTS"
// switch chose, in key order; slots past the count keep what they held.
class PMeshSegmentContext : public PBase
{
public:
    static constexpr uint32_t kLightSlots = 4;

    PLight* m_lights[kLightSlots] = {};
    uint32_t m_lightCount = 0;
};

class PMeshInstanceSegmentContext : public PMeshSegmentContext
{
};

class PMeshInstance : public PBase
{
public:
    PGeometry::PMesh* m_mesh = nullptr;
    PWorldMatrix* m_localToWorldMatrix = nullptr;
    PArray<PMatrix4> m_currentPose;
    PGeometry::PMaterialSet* m_materialSet = nullptr;
    PGeometry::PMeshSegment* m_instanceSegment = nullptr;
    PDynamicMeshInstance* m_dynamicMeshInstance = nullptr;
    PMeshInstanceBounds* m_bounds = nullptr;
    PLOD::PLODLevel* m_lodLevel = nullptr;
    PArray<PMeshInstanceSegmentContext> m_segmentContext;
};

// The mesh draw's working record for one segment, which the context switches read.
struct PParameterContext
{
    const PCamera* m_camera = nullptr;
    const PMatrix4x3* m_cameraToWorld = nullptr;
    const PMatrix4x3* m_viewMatrix = nullptr;
    uint32_t m_lodEntryIndex = 0;
    PMeshInstance* m_meshInstance = nullptr;
    const PMatrix4* m_worldMatrices = nullptr;
    PGeometry::PMeshSegment* m_instanceSegment = nullptr; // set for an instanced draw
};

class alignas(4) PMeshInstanceAttachPoint : public PBase
{
};

// The axis-aligned box of a mesh instance: from m_min to m_min + m_size.
class PMeshInstanceBounds : public PBase
{
public:
    // m_min = minimum, m_size = maximum - minimum; the pointers stay.
    void setFromCorners(const float minimum[3], const float maximum[3])
    {
        for (int i = 0; i < 3; ++i) {
            m_min[i] = minimum[i];
            m_size[i] = maximum[i] - minimum[i];
        }
    }

    float m_min[3] = {};
    PWorldMatrix* m_worldMatrix = nullptr;
    float m_size[3] = {};
    PMeshInstance* m_meshInstance = nullptr;
};

class alignas(4) PMeshInstanceSegmentStreamBinding : public PBase
{
};

// What dynamic geometry reads of one segment draw: the segment and its index, the mesh
// instance, and the draw's pose matrices (one per hierarchy matrix, 16-byte aligned, with the
// instance's local-to-world matrix just before the first).
struct PSegmentRenderContext
{
    uint32_t m_segmentIndex = 0;
    PMeshInstance* m_meshInstance = nullptr;
    const PMatrix4* m_poseMatrices = nullptr;
    PGeometry::PMeshSegment* m_segment = nullptr;
};

// The per-instance state of a dynamic mesh. The base has no per-draw job.
class PDynamicMeshInstance : public PBase
{
public:
    PDynamicMeshInstance() = default;
    explicit PDynamicMeshInstance(PGeometry::PDynamicMesh* mesh) : m_dynamicMesh(mesh) {}
    virtual ~PDynamicMeshInstance() = default;

    // The payload size of the segment draw's job; 0: no job.
    virtual uint32_t getJobSize(const PSegmentRenderContext&) { return 0; }
    virtual PResult initialiseJob(void* /*job*/, const PSegmentRenderContext&) { return Result::Ok; }

    PGeometry::PDynamicMesh* m_dynamicMesh = nullptr;
    uint32_t m_reserved = 0;
};

// A modifier-network dynamic mesh's instance: one network instance per segment (by segment
// index), which the segment's job reaches through its context.
class PModifierNetworkDynamicMeshInstance : public PDynamicMeshInstance
{
public:
    PModifierNetworkDynamicMeshInstance() = default;
    explicit PModifierNetworkDynamicMeshInstance(PGeometry::PDynamicMesh* mesh) : PDynamicMeshInstance(mesh) {}

    uint32_t getJobSize(const PSegmentRenderContext& context) override;
    PResult initialiseJob(void* job, const PSegmentRenderContext& context) override;

    // Null past the array.
    PDynamicGeometry::PModifierNetworkInstance* getNetworkInstance(uint32_t segment) const
    {
        return segment < m_modifierNetworkInstances.getCount() ? m_modifierNetworkInstances.m_els[segment] : nullptr;
    }

    PArray<PDynamicGeometry::PModifierNetworkInstance*, 4> m_modifierNetworkInstances;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceAttachPoint)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceBounds)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceSegmentStreamBinding)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshSegmentContext)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceSegmentContext)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PDynamicMeshInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PModifierNetworkDynamicMeshInstance)
