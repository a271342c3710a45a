#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"
#include "engine/core/pstring.h"
#include "engine/core/sharray.h"
#include "engine/platform/result.h"

namespace Vudad {
class PCamera;
class PWorldMatrix;
namespace PGeometry {
class PDynamicMesh;
class PMaterialSet;
class PMesh;
class PMeshSegment;
class PMeshSegmentBase;
class PRenderDataType;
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

class PEffectVariant;
class PLight;
class PMeshInstanceBounds;
class PDynamicMeshInstance;
class PShader;

// The lights a segment is drawn with: slots 0 to count - 1 hold the lights the "NUM_LIGHTS"
// switch chose, in key order; slots past the count keep what they held.
class PMeshSegmentContext : public PBase
{
public:
    static constexpr uint32_t kLightSlots = 4;

    PLight* m_lights[kLightSlots] = {};
    uint32_t m_lightCount = 0;
};

// Which vertex stream of a segment feeds which shader stream input: matched by render data type
// and name (or input index), the stream taken from the segment's vertex data by type and set.
class PMeshInstanceSegmentStreamBinding : public PBase
{
public:
    PGeometry::PRenderDataType* m_renderDataType = nullptr;
    PString m_name;
    uint16_t m_nameHash = 0;
    uint8_t m_index = 0;
    uint8_t m_inputSet = 0;
};

// One segment's context of a mesh instance. The cached variant index and lights are reused by
// drawing while the segment's material belongs to the cached variant; nothing here sets them.
class PMeshInstanceSegmentContext : public PMeshSegmentContext
{
public:
    int32_t m_cachedVariantIndex = -1;
    PEffectVariant* m_cachedEffectVariant = nullptr;
    PSharray<PMeshInstanceSegmentStreamBinding*> m_streamBindings; // the bindings are not owned
};

// One drawable placement of a mesh: its transform, current pose, material set and one context
// per segment. Owns its pose and context storage (unless loaded), nothing it points to.
class PMeshInstance : public PBase
{
public:
    // The mesh's own materials, then setMesh; a failed setMesh leaves the arrays empty. Without a
    // mesh the instance stays empty until setMesh.
    explicit PMeshInstance(PGeometry::PMesh* mesh);

    // Sizes the contexts to the mesh's segments (fresh contexts only when the count changes) and
    // the pose to its default pose, copying it; takes the mesh and its own material set.
    // Result::OutOfMemory when storage cannot be had: the instance is then left unchanged.
    PResult setMesh(PGeometry::PMesh& mesh);

    // The bounds take this instance when the first component is above 0, else none; nothing
    // without a vector or bounds.
    void setVisibilityFromAnimation(const Vectormath::Scalar::Aos::Vector4* visibility);
    PWorldMatrix* getLocalToWorldMatrix() const { return m_localToWorldMatrix; }
    PGeometry::PMesh& getMesh() const { return *m_mesh; }
    PGeometry::PMaterialSet& getMaterialSet() const { return *m_materialSet; }
    PMeshInstanceBounds* getBounds() const { return m_bounds; }
    void setBounds(PMeshInstanceBounds* bounds) { m_bounds = bounds; }
    // Element index of the pose; the identity for an index at or past the pose count.
    const PMatrix4& getPoseTransform(uint32_t index) const;
    // Copies the matrix into element index of the pose; other indices are ignored.
    void setPoseTransform(uint32_t index, const PMatrix4& matrix);

    PGeometry::PMesh* m_mesh;
    PWorldMatrix* m_localToWorldMatrix = nullptr; // null: the identity
    PArray<PMatrix4> m_currentPose;
    PGeometry::PMaterialSet* m_materialSet = nullptr;
    PGeometry::PMeshSegment* m_instanceSegment = nullptr;
    PDynamicMeshInstance* m_dynamicMeshInstance = nullptr;
    PMeshInstanceBounds* m_bounds = nullptr;
    PLOD::PLODLevel* m_lodLevel = nullptr;
    PArray<PMeshInstanceSegmentContext> m_segmentContext;
};

// The mesh draw's working record for one segment, which the context switches and the parameter
// writers read.
struct PParameterContext
{
    const PCamera* m_camera = nullptr;
    const PMatrix4x3* m_cameraToWorld = nullptr;
    const PMatrix4x3* m_viewMatrix = nullptr;
    uint32_t m_lodEntryIndex = 0;
    PMeshInstance* m_meshInstance = nullptr;
    const PMatrix4* m_worldMatrices = nullptr; // the pose: the instance's matrix first
    PGeometry::PMeshSegment* m_instanceSegment = nullptr; // set for an instanced draw
    PGeometry::PMeshSegmentBase* m_meshSegment = nullptr;
    uint32_t m_segmentIndex = 0;
    PMatrix4 m_segmentWorldMatrix;
    PMatrix4 m_segmentWorldInverse;
    PEffectVariant* m_effectVariant = nullptr;
    PShader* m_shader = nullptr;
};

// Ties a world matrix to one matrix of a mesh instance's pose.
class PMeshInstanceAttachPoint : public PBase
{
public:
    PMeshInstanceAttachPoint(PWorldMatrix* destination, PMeshInstance* source)
        : m_destination(destination), m_source(source)
    {
    }

    PWorldMatrix* m_destination;
    PMeshInstance* m_source;
    uint32_t m_sourceMatrixIndex = 0;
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
    int32_t m_busyCount = 0; // draws recorded and not yet executed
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
