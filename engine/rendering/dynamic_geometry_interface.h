#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::PGeometry {
class PDataBlockGL;
class PDynamicMesh;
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
    // Lays the segment's blocks out in memory (one per stream group); the number laid out, with
    // an out entry per group (null for a group the inputs do not read).
    uint32_t (*buildSegmentDataBlocks)(const PGeometry::PDynamicMesh& mesh, const PShaderStreamDefinition* inputs,
                                       uint32_t inputCount, uint32_t segment, void* memory,
                                       PGeometry::PDataBlockGL** out);
    // Fills the blocks of one draw (null entries are not filled); the job to wait for, or null.
    void* (*processSegment)(PGeometry::PDynamicMesh& mesh, uint32_t segment, void* job,
                            PGeometry::PDataBlockGL* const* blocks);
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
