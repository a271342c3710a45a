#pragma once

#include <cstdint>

#include "engine/platform/result.h"
#include "engine/rendering/extras_interface.h"

namespace Vudad::PGeometry {
class PDataBlockGL;
class PDynamicMesh;
class PIndexDataBlockGL;
} // namespace Vudad::PGeometry

namespace Vudad::PRendering {

class PModifierNetworkDynamicMeshInstance;
class PShaderStreamDefinition;
struct PSegmentRenderContext;

// The operations of dynamic meshes (scene extras, above rendering) that drawing needs. The
// framework hands the extras' table over before the engine starts.
struct PDynamicGeometryInterface
{
    // Vertex data blocks a draw of the segment needs.
    uint32_t (*getSegmentDataBlockCount)(const PGeometry::PDynamicMesh& mesh, uint32_t segment);
    // Indices of each draw of the segment: 0 none, n > 0 n 32-bit ones, n < 0 -n 16-bit ones.
    int32_t (*getSegmentIndexCount)(const PGeometry::PDynamicMesh& mesh, uint32_t segment);
    // Bytes of the segment's draw records: its vertex data blocks, together rounded up to 16,
    // and an index block when the segment has indices.
    uint32_t (*getSegmentRecordSize)(const PGeometry::PDynamicMesh& mesh, uint32_t segment);
    // Lays the segment's draw records out in that many bytes of memory: a vertex data block per
    // stream group (one the inputs do not read gets no data), then at the next multiple of 16
    // the index block when the segment has indices (null otherwise).
    PSegmentBlocks (*buildSegmentRecords)(const PGeometry::PDynamicMesh& mesh, const PShaderStreamDefinition* inputs,
                                          uint32_t inputCount, uint32_t segment, void* memory);
    // The mesh's busy word, raised by each recorded draw and lowered as the draw executes.
    int32_t* (*busyCount)(PGeometry::PDynamicMesh& mesh);
    // Fills the blocks of one draw (null entries are not filled) and its index block, when it has
    // one; the job to wait for, or null.
    void* (*processSegment)(PGeometry::PDynamicMesh& mesh, uint32_t segment, void* job,
                            PGeometry::PDataBlockGL* const* blocks, PGeometry::PIndexDataBlockGL* indices);
    void (*waitForSegment)(PGeometry::PDynamicMesh& mesh, void* job);
    // The job of a modifier-network mesh's segment draw: its payload size (0: none), and filling it.
    uint32_t (*getSegmentJobSize)(PModifierNetworkDynamicMeshInstance& instance, const PSegmentRenderContext& context);
    PResult (*initialiseSegmentJob)(PModifierNetworkDynamicMeshInstance& instance, void* job,
                                    const PSegmentRenderContext& context);
};

void setDynamicGeometryInterface(const PDynamicGeometryInterface& operations);
// Asserted to have been handed over.
const PDynamicGeometryInterface& getDynamicGeometryInterface();

} // namespace Vudad::PRendering
