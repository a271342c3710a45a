#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/matrix.h"

namespace Vudad {
class PCamera;
class PWorldMatrix;
namespace PGeometry {
class PMaterialSet;
class PMesh;
class PMeshSegment;
} // namespace PGeometry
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

class PDynamicMeshInstance : public PBase
{
public:
    virtual ~PDynamicMeshInstance() = default;
};

class PModifierNetworkDynamicMeshInstance : public PDynamicMeshInstance
{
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
