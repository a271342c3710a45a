/*
 * Turns a dynamic mesh's segment descriptions into the data blocks that one draw records. A
 * segment names a run of streams, which splits into groups wherever an offset is 0; each group
 * becomes a vertex block, and an index block may follow. The caller sizes the memory with
 * getSegmentRecordSize, then builds the vertex blocks and the index block into it. The sizing and
 * building methods must split groups and round sizes alike, or the blocks would overlap or
 * overrun.
 */
#include "engine/extras/dynamic_mesh.h"

#include <algorithm>
#include <new>

#include "engine/core/reflection.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/shader_base.h"
#include "engine/serialization/data_type_sizes.h"

namespace Vudad::PGeometry {

namespace {

// Types are matched by address, so a stream counts as read only if both sides point at the same
// type object.
bool shaderReads(const PRendering::PShaderStreamDefinition* inputs, uint32_t inputCount, const PRenderDataType* type)
{
    for (uint32_t i = 0; i < inputCount; ++i)
        if (inputs[i].m_renderType == type)
            return true;
    return false;
}

// Rounds up to a multiple of 16: 40 bytes become 48, and 48 stay 48. Sizing and index block
// placement share this so that they agree on where the index block starts.
uint32_t vertexRecordBytes(uint32_t blocks)
{
    return (blocks * uint32_t(sizeof(PDataBlockGL)) + 15) & ~15u;
}

} // namespace

const PDynamicMesh::PDynamicSegmentDesc* PDynamicMesh::getSegment(uint32_t segment) const
{
    return segment < m_segments.getCount() ? &m_segments.m_els[segment] : nullptr;
}

uint32_t PDynamicMesh::getSegmentDataBlockCount(uint32_t segment) const
{
    const PDynamicSegmentDesc* desc = getSegment(segment);
    if (!desc || !hasValidStreams(segment))
        return 0;
    uint32_t count = 0;
    // Offsets 0, 12, 0, 0, 8 count as three blocks: the streams at 12 and 8 join the group before
    // them.
    for (uint32_t i = 0; i < desc->m_streamCount; ++i)
        count += m_dynamicStreams.m_els[desc->m_startStreamIndex + i].m_offset == 0;
    return count;
}

uint32_t PDynamicMesh::getSegmentBlockStride(uint32_t segment, uint32_t block) const
{
    // Also covers a segment number past the end, which makes the direct indexing below valid.
    if (!hasValidStreams(segment))
        return 0;
    const PDynamicSegmentDesc& desc = m_segments.m_els[segment];
    const PVertexStream* streams = m_dynamicStreams.m_els + desc.m_startStreamIndex;
    uint32_t stride = 0;
    uint32_t group = 0;
    for (uint32_t i = 0; i < desc.m_streamCount; ++i) {
        // The first stream opens group 0 and closes none, hence the i > 0 test; a later offset of
        // 0 ends the current group.
        if (i > 0 && streams[i].m_offset == 0) {
            if (group == block)
                return stride;
            ++group;
        }
        // The stride is the end of the group's last listed stream. Offsets 0, 12, 0 with sizes 12,
        // 8, 16 give 20 for block 0, 16 for block 1 and 0 for block 2.
        stride = streams[i].m_offset + getRenderDataTypeSize(streams[i].m_type);
    }
    return group == block ? stride : 0;
}

bool PDynamicMesh::hasValidStreams(uint32_t segment) const
{
    const PDynamicSegmentDesc* desc = getSegment(segment);
    if (!desc)
        return false;
    // With no streams the start index is never followed, so its value does not matter.
    if (desc->m_streamCount == 0)
        return true;
    // Summed in 64 bits: a start of 4294967295 plus 2 streams would wrap to 1 in 32 bits and pass
    // the range test.
    const uint64_t end = uint64_t(desc->m_startStreamIndex) + desc->m_streamCount;
    // The range test comes first, since the first stream may be read only once it is known to lie
    // inside the array.
    return end <= m_dynamicStreams.getCount() && m_dynamicStreams.m_els[desc->m_startStreamIndex].m_offset == 0;
}

// Segments whose streams reach outside the array or do not start a group are refused when
// loaded (the segment's network is detached), so the two counts here always agree.
uint32_t PDynamicMesh::buildSegmentDataBlocks(const PRendering::PShaderStreamDefinition* inputs, uint32_t inputCount,
                                              uint32_t segment, void* memory, PDataBlockGL** out) const
{
    const PDynamicSegmentDesc* desc = getSegment(segment);
    if (!desc || !hasValidStreams(segment))
        return 0;
    PVertexStream* streams = m_dynamicStreams.m_els + desc->m_startStreamIndex;
    auto* place = static_cast<PDataBlockGL*>(memory);
    uint32_t groups = 0;
    for (uint32_t first = 0; first < desc->m_streamCount; ++groups) {
        uint32_t end = first + 1;
        while (end < desc->m_streamCount && streams[end].m_offset != 0)
            ++end;
        bool used = false;
        for (uint32_t i = first; i < end; ++i)
            used = used || shaderReads(inputs, inputCount, streams[i].m_renderDataType);
        // A block is constructed even for a group the shader ignores, so a block's place in memory
        // always equals its group number and matches the count used for sizing.
        auto* block = new (place + groups) PDataBlockGL();
        block->m_memoryType = 2;
        block->setStreams(streams + first, int32_t(end - first));
        if (out)
            out[groups] = nullptr;
        if (used) {
            const PVertexStream& last = streams[end - 1];
            // The same rule as getSegmentBlockStride, so both report one stride for a used group.
            block->m_stride = last.m_offset + getRenderDataTypeSize(last.m_type);
            block->m_elementCount = desc->m_elementCount;
            block->m_dataSize = block->m_stride * desc->m_elementCount;
            block->m_mapState = PDataBlockBase::kMapDynamic;
            block->m_mappedData = nullptr;
            if (out)
                out[groups] = block;
        }
        first = end;
    }
    return groups;
}

uint32_t PDynamicMesh::getSegmentRecordSize(uint32_t segment) const
{
    const PDynamicSegmentDesc* desc = getSegment(segment);
    if (!desc)
        return 0;
    // A negative index count is also non-zero and reserves an index block. Invalid streams
    // contribute no vertex blocks but do not remove it.
    return vertexRecordBytes(getSegmentDataBlockCount(segment)) +
           (desc->m_indexCount ? uint32_t(sizeof(PIndexDataBlockGL)) : 0);
}

PIndexDataBlockGL* PDynamicMesh::buildSegmentIndexBlock(uint32_t segment, void* memory) const
{
    const PDynamicSegmentDesc* desc = getSegment(segment);
    if (!desc || !desc->m_indexCount)
        return nullptr;
    // The vertex blocks' rounded size is the offset, so the memory must be the same start that was
    // given to buildSegmentDataBlocks.
    auto* block = new (static_cast<uint8_t*>(memory) + vertexRecordBytes(getSegmentDataBlockCount(segment)))
        PIndexDataBlockGL();
    const bool wide = desc->m_indexCount > 0;
    // Widened before negating, because -2147483648 has no positive 32-bit counterpart. A count of
    // 6 gives six indices in 24 bytes, and -6 gives six in 12 bytes.
    const uint64_t count = wide ? uint64_t(desc->m_indexCount) : uint64_t(-int64_t(desc->m_indexCount));
    block->m_elementCount = uint32_t(count);
    block->m_type = wide ? 8 : 12;
    // A count whose bytes pass 4 GB gets a size no streaming buffer holds, so its draw is dropped.
    block->m_dataSize = uint32_t(std::min<uint64_t>(count * (wide ? 4 : 2), UINT32_MAX));
    block->m_mapState = PDataBlockBase::kMapDynamic;
    block->m_mappedData = nullptr;
    return block;
}

} // namespace Vudad::PGeometry

// PDynamicMesh is registered as abstract because its production methods are pure virtual. Its
// m_busyCount is left out of the members, being a count of draws in flight rather than part of the
// mesh's description.
VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDynamicDataBlock, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_stride, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_elementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_streams, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_data, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDynamicMesh, Vudad::PBase, Abstract)
    VUDAD_MEMBER(m_dynamicStreams, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_segments, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_mesh, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDynamicMesh::PDynamicSegmentDesc, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_startStreamIndex, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_streamCount, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_elementCount, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_indexCount, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()
