#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/geometry_base.h"

namespace Vudad {
class PCluster;
namespace PRendering {
class PDynamicMeshInstance;
class PShaderStreamDefinition;
} // namespace PRendering
namespace PGeometry {
class PMesh;
class PDataBlockGL;
class PIndexDataBlockGL;
} // namespace PGeometry
} // namespace Vudad

// Meshes whose vertex data is rebuilt while they are drawn.
namespace Vudad::PGeometry {

// Interleaved vertex data held in memory: stride, element count, the streams and the bytes.
class PDynamicDataBlock : public PBase
{
public:
    uint32_t m_stride = 0;
    uint32_t m_elementCount = 0;
    PArray<PVertexStream, 4> m_streams;
    PArray<uint8_t, 1> m_data;
};

// Where a caller waits for an asynchronous segment: the word receives the value when it is done.
struct PSegmentCompletion
{
    uint32_t* m_word;
    uint32_t m_value;
};

// A mesh whose segments' vertex streams are produced for each draw. Per segment of m_mesh it
// lists the produced streams (a run of m_dynamicStreams) and how many elements and indices a
// draw has. The streams of a segment fall into groups: a stream at offset 0 starts one, the
// following streams at other offsets join it; each group becomes one vertex data block.
class alignas(16) PDynamicMesh : public PBase
{
public:
    class PDynamicSegmentDesc : public PBase
    {
    public:
        uint32_t m_startStreamIndex = 0;
        uint32_t m_streamCount = 0;
        uint32_t m_elementCount = 0; // vertices of each draw
        int32_t m_indexCount = 0;    // 0 none, n > 0: n 32-bit indices, n < 0: -n 16-bit indices
    };

    PDynamicMesh() = default;
    PDynamicMesh(const PDynamicMesh&) = default;
    PDynamicMesh& operator=(const PDynamicMesh&) = default;
    virtual ~PDynamicMesh() = default;

    // The instance for this mesh, made in the cluster unless one is given (returned as it is);
    // null when the cluster cannot provide it.
    virtual PRendering::PDynamicMeshInstance* createInstance(PCluster* cluster,
                                                             PRendering::PDynamicMeshInstance* existing) = 0;
    // Produces the segment's vertex data for one draw into the table's blocks (null entries are
    // not filled), and its indices into the index block when the draw has one; the job the
    // caller later waits for, or null when there is none.
    virtual void* processSegment(uint32_t segment, void* job, PDataBlockGL* const* blocks,
                                 PIndexDataBlockGL* indices) = 0;
    virtual void processSegmentAsync(uint32_t segment, void* job, PDataBlockGL* const* blocks, PIndexDataBlockGL* indices,
                                     PSegmentCompletion completion) = 0;
    virtual void waitForSegment(void* job) = 0;

    // The segment's description; null past the segments.
    const PDynamicSegmentDesc* getSegment(uint32_t segment) const;
    // The number of vertex data blocks a draw of the segment needs: its streams at offset 0.
    uint32_t getSegmentDataBlockCount(uint32_t segment) const;
    // Builds one vertex data block per group of the segment at consecutive sizeof(PDataBlockGL)
    // places of memory, viewing the group's streams. A group with a stream the shader reads gets
    // its stride, element count and data size (state 4) and its out entry; another group's entry
    // is null. The number of groups; out may be null.
    uint32_t buildSegmentDataBlocks(const PRendering::PShaderStreamDefinition* inputs, uint32_t inputCount,
                                    uint32_t segment, void* memory, PDataBlockGL** out) const;
    // The bytes a draw of the segment records: its vertex data blocks, together rounded up to 16,
    // then an index block when the segment has indices.
    uint32_t getSegmentRecordSize(uint32_t segment) const;
    // The segment's index block of a draw, constructed after its vertex data blocks in memory laid
    // out as getSegmentRecordSize counts: |m_indexCount| indices of 32 bits (type 8) for a
    // positive count, of 16 bits (type 12) for a negative one, in state 4. Null without indices.
    PIndexDataBlockGL* buildSegmentIndexBlock(uint32_t segment, void* memory) const;
    // The stride of the segment's block (stream group) of that number; 0 past its groups.
    uint32_t getSegmentBlockStride(uint32_t segment, uint32_t block) const;
    // Whether the segment's streams lie inside m_dynamicStreams and start a group.
    bool hasValidStreams(uint32_t segment) const;

    PMesh* m_mesh = nullptr;
    PArray<PVertexStream, 4> m_dynamicStreams;
    PArray<PDynamicSegmentDesc, 4> m_segments;
    int32_t m_busyCount = 0; // draws recorded and not yet executed
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDynamicDataBlock)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDynamicMesh)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDynamicMesh::PDynamicSegmentDesc)
