#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/basic_types.h"
#include "engine/extras/dynamic_mesh.h"
#include "engine/extras/modifier_network.h"

namespace Vudad {
class PInstanceList;
}

// The dynamic mesh whose segments' streams modifier networks produce, and the per-instance
// state of those networks.
namespace Vudad::PDynamicGeometry {

// One mesh instance's state of a segment's network: a user-data object per modifier and the
// modifiers' persistent state. Both come from cluster data.
class PModifierNetworkInstance : public PBase
{
public:
    // Null for an index at or past the count.
    PBase* getModifierUserData(uint32_t modifier) const;

    PModifierNetwork* m_modifierNetwork = nullptr;
    PArray<PBase*, 4> m_modifierUserData;
    PArray<PUInt128, 16> m_persistentState;
};

// Stored with networks; nothing reads them.
class PModifierNetworkInstanceInput : public PRenderStreamInput
{
public:
    uint32_t m_elementSize = 0;
    PRenderStream m_renderStream;
};

class PModifierNetworkInstancePacketInput : public PBase
{
public:
    uint32_t m_source;
    uint32_t m_list;
};

// A segment's network and where its inputs and outputs lie in the mesh's binding arrays.
class PModifierNetworkDynamicMeshSegment : public PBase
{
public:
    PModifierNetwork* m_modifierNetwork = nullptr; // null: the segment has no job
    uint32_t m_segmentInputGroupStart = 0;
    uint32_t m_segmentOutputGroupStart = 0;
    uint32_t m_modifierOutputsAreConsumed = 0;
};

class PModifierNetworkDynamicMesh : public PGeometry::PDynamicMesh
{
public:
    PModifierNetworkDynamicMesh() = default;
    PModifierNetworkDynamicMesh(const PModifierNetworkDynamicMesh&) = default;
    PModifierNetworkDynamicMesh& operator=(const PModifierNetworkDynamicMesh&) = default;
    ~PModifierNetworkDynamicMesh() override;

    PRendering::PDynamicMeshInstance* createInstance(PCluster* cluster,
                                                     PRendering::PDynamicMeshInstance* existing) override;
    // Binds the segment's inputs, outputs (into the blocks the table names), element count and a
    // completion into the job and runs it; the job, or null without network (job untouched).
    // Its networks write no indices.
    void* processSegment(uint32_t segment, void* job, PGeometry::PDataBlockGL* const* blocks,
                         PGeometry::PIndexDataBlockGL* indices) override;
    void processSegmentAsync(uint32_t segment, void* job, PGeometry::PDataBlockGL* const* blocks,
                             PGeometry::PIndexDataBlockGL* indices,
                             PGeometry::PSegmentCompletion completion) override;
    // Polls the completion word every 1 ms until it holds its value, then clears the job's busy word.
    void waitForSegment(void* job) override;

    // The segment network's job size or initialisation; 0 without network.
    uint32_t getSegmentJobSize(uint32_t segment, PModifierNetworkJobContext& context) const;
    PResult initialiseSegmentJob(uint32_t segment, PModifierNetworkJobContext& context,
                                 PModifierNetworkJob* job) const;

    // The segment's network, null without one or past the bindings.
    const PModifierNetwork* getSegmentNetwork(uint32_t segment) const;
    // Checks every segment's binding against its network, its streams and the mesh; a segment
    // that fails loses its network (one level-3 line naming mesh and segment).
    void detachFaultySegments(const char* meshName);

    PArray<uint8_t*, 4> m_modifierNetworkInputs;
    PArray<PRenderStream, 4> m_modifierNetworkInputRenderStreams;
    PArray<int32_t, 4> m_modifierNetworkOutputs; // per output: a block number of the segment, negative none
    PArray<PModifierNetworkDynamicMeshSegment, 4> m_segmentInputs;

private:
    const char* findSegmentFault(uint32_t segment) const;
    PModifierNetworkJob* bindSegment(uint32_t segment, void* job, PGeometry::PDataBlockGL* const* blocks) const;
};

} // namespace Vudad::PDynamicGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInstanceInput)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInstancePacketInput)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkDynamicMeshSegment)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkDynamicMesh)
