/*
 * Fills dynamic meshes into a mapped pair of streaming buffers ahead of the draws that read them.
 * prepare walks the draw records and hands those needing data to place, which reserves space and
 * starts the mesh's fill job; retire waits for these jobs and unmaps the pair, so it must run
 * before the prepared draws execute. Job tokens and dropped records are kept in fixed arrays, and
 * a full array ends the walk early. The free functions at the end read vertex and instance counts
 * from the same record words.
 */
#include "engine/rendering/gl/draw_preparation.h"

#include "engine/core/log.h"
#include "engine/rendering/dynamic_geometry_interface.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/render_thread.h"

namespace Vudad::PRendering {

namespace {

using PGeometry::PDataBlockBase;
using PGeometry::PDataBlockGL;
using PGeometry::PDynamicMesh;
using PGeometry::PIndexDataBlockGL;

// What a draw record asks of the dynamic geometry (words 2, 3, 4, 8 and 14).
struct PDynamicDraw
{
    // Only the low 16 bits of word 8 are the segment index, so 0x00020005 selects segment 5. The
    // index block is kept only when it is dynamic, has a size and the segment has indices;
    // otherwise m_index stays null and the draw counts as having no dynamic indices.
    explicit PDynamicDraw(const PRenderCommand& record)
        : m_mesh(static_cast<PDynamicMesh*>(record.word(2).p)),
          m_records(static_cast<PDataBlockGL*>(record.word(3).p)),
          m_job(static_cast<PPreprocessRingBufferBlock*>(record.word(4).p)), m_segment(record.word(8).u & 0xFFFF)
    {
        const PDynamicGeometryInterface& dynamicGeometry = getDynamicGeometryInterface();
        m_recordCount = m_records ? dynamicGeometry.getSegmentDataBlockCount(*m_mesh, m_segment) : 0;
        auto* index = static_cast<PIndexDataBlockGL*>(record.word(14).p);
        if (index && index->m_dataSize && index->m_mapState == PDataBlockBase::kMapDynamic &&
            dynamicGeometry.getSegmentIndexCount(*m_mesh, m_segment))
            m_index = index;
    }

    bool needsData() const
    {
        if (m_index)
            return true;
        // An empty record or one that is not mapped dynamically needs nothing written, so one
        // record passing both tests is enough.
        for (uint32_t i = 0; i < m_recordCount; ++i)
            if (m_records[i].m_dataSize && m_records[i].m_mapState == PDataBlockBase::kMapDynamic)
                return true;
        return false;
    }

    uint64_t bytes() const
    {
        // Summed in 64 bits because several 32-bit sizes together could wrap. It serves the
        // warning about a dropped draw.
        uint64_t total = m_index ? m_index->m_dataSize : 0;
        for (uint32_t i = 0; i < m_recordCount; ++i)
            total += m_records[i].m_dataSize;
        return total;
    }

    // Whether a record's streams are fed one element per instance.
    static bool isPerInstance(const PDataBlockGL& block)
    {
        // One per-instance stream marks the whole record; streams without a data type are skipped.
        for (uint32_t s = 0; s < block.m_streams.getCount(); ++s) {
            const PGeometry::PRenderDataType* type = block.m_streams.m_els[s].m_renderDataType;
            if (type && type->m_perInstance)
                return true;
        }
        return false;
    }

    void releaseJob() const
    {
        if (m_job)
            m_job->release();
    }

    PDynamicMesh* m_mesh;
    PDataBlockGL* m_records;
    PPreprocessRingBufferBlock* m_job;
    uint32_t m_segment;
    uint32_t m_recordCount;
    PIndexDataBlockGL* m_index = nullptr;
};

bool isDynamicDraw(const PRenderCommand& record)
{
    return (record.m_opcode == OpcodeDrawMesh || record.m_opcode == OpcodeDrawMeshInstanced) && record.word(2).p;
}

// The stream records a job may fill; a segment has no more groups than GL has attributes.
constexpr uint32_t kMaxBlocksPerDraw = 64;

} // namespace

const PRenderCommand* PDrawPreparation::prepare(PRenderInterface& device, const PRenderCommand* from,
                                                const PRenderCommand* end)
{
    VUDAD_ASSERT_GL_THREAD();
    // The dropped list covers one walk, so the previous walk's records must have executed before
    // prepare runs again.
    m_droppedCount = 0;
    const PRenderCommand* record = from;
    for (; record != end; ++record) {
        if (!isDynamicDraw(*record))
            continue;
        const PDynamicDraw draw(*record);
        if (!draw.needsData()) {
            // No fill will be started for this draw, so its ring buffer block is given back here.
            draw.releaseJob();
            continue;
        }
        // Mapping waits for the first draw that needs data, so a run without dynamic geometry
        // leaves the pair untouched.
        if (!m_active) {
            device.mapStreamBuffers(m_pair);
            m_active = true;
            m_placedAny = false;
        }
        // Checked before placing, since place may append one entry. The record stays unprepared
        // with its job unreleased, and the next walk can start from it.
        if (m_count == kMaxEntries)
            break;
        if (!place(device, *record)) {
            // If something was already placed, the draw may still fit an empty pair, so the walk
            // stops and leaves it for later. It also stops when 32 draws have been dropped, as the
            // list has no room for another.
            if (m_placedAny || m_droppedCount == kMaxEntries)
                break;
            // An empty pair cannot hold it now, and never will: stopping here would stop every
            // later record too.
            printMessage(MessageWarning,
                         "Dynamic draw of %llu bytes does not fit the streaming buffers and is dropped\n",
                         static_cast<unsigned long long>(draw.bytes()));
            draw.releaseJob();
            m_dropped[m_droppedCount++] = record;
        }
    }
    m_preparedEnd = record;
    return record;
}

bool PDrawPreparation::place(PRenderInterface& device, const PRenderCommand& record)
{
    const PDynamicDraw draw(record);
    // A nonzero result from allocateStreamBlocks counts as failure. The block limit is tested
    // first because the blocks array on the stack has exactly that many slots.
    if (draw.m_recordCount > kMaxBlocksPerDraw ||
        device.allocateStreamBlocks(draw.m_records, draw.m_recordCount, draw.m_index))
        return false;
    m_placedAny = true;
    PDataBlockGL* blocks[kMaxBlocksPerDraw];
    // Empty records become null but keep their position, so sizes 64, 0, 32 give block, null,
    // block.
    for (uint32_t i = 0; i < draw.m_recordCount; ++i)
        blocks[i] = draw.m_records[i].m_dataSize ? &draw.m_records[i] : nullptr;
    void* job = draw.m_job ? draw.m_job->getData() : nullptr;
    // A null token leaves nothing to wait for, so no entry is stored, yet the draw still counts as
    // placed.
    if (void* token = getDynamicGeometryInterface().processSegment(*draw.m_mesh, draw.m_segment, job, blocks,
                                                                       draw.m_index))
        m_entries[m_count++] = {draw.m_mesh, token};
    return true;
}

const PRenderCommand* PDrawPreparation::retire(PRenderInterface& device)
{
    if (m_active) {
        // The jobs write into the mapped memory, so all of them must finish before the pair is
        // unmapped.
        for (uint32_t i = 0; i < m_count; ++i)
            getDynamicGeometryInterface().waitForSegment(*m_entries[i].m_mesh, m_entries[i].m_job);
        m_count = 0;
        device.unmapStreamBuffers(m_pair);
        m_active = false;
    }
    const PRenderCommand* end = m_preparedEnd;
    m_preparedEnd = nullptr;
    return end;
}

bool PDrawPreparation::isDropped(const PRenderCommand* record) const
{
    for (uint32_t i = 0; i < m_droppedCount; ++i)
        if (m_dropped[i] == record)
            return true;
    return false;
}

uint32_t dynamicDrawCount(const PRenderCommand& record)
{
    const PDynamicDraw draw(record);
    // Per-instance records are passed over because their element count is a number of instances,
    // not vertices.
    for (uint32_t i = 0; i < draw.m_recordCount; ++i)
        if (draw.m_records[i].m_elementCount && !PDynamicDraw::isPerInstance(draw.m_records[i]))
            return draw.m_records[i].m_elementCount;
    return record.word(15).u;
}

uint32_t drawInstanceCount(const PRenderCommand& record)
{
    if (record.word(16).u != kInstanceCountFromDynamicData)
        return record.word(16).u;
    if (record.word(2).p) {
        const PDynamicDraw draw(record);
        for (uint32_t i = 0; i < draw.m_recordCount; ++i)
            if (draw.m_records[i].m_dataSize && PDynamicDraw::isPerInstance(draw.m_records[i]))
                return draw.m_records[i].m_elementCount;
    }
    // Without a matching per-instance record the count is zero, so nothing is drawn.
    return 0;
}

} // namespace Vudad::PRendering
