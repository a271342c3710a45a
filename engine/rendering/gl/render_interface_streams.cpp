/*
 * Turns captured stream entries into GL vertex array state, or, for per-instance data, into
 * records on a linked list. bindVertexStreamDeferred moves a record from the pool's free list to
 * its active list. prepareInstancedStreams then either binds the active records with a divisor and
 * returns true, or maps their buffers and returns false, in which case feedInstanceUniforms
 * supplies the data once for each instance. disableVertexStream undoes both paths and gives the
 * record back, so a parameter has to be disabled before its record can serve again. The steps
 * share m_deferredStreams and rely on running on the GL thread.
 */
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/shader_parameter_capture.h"

#include <iterator>

// Vertex streams of the bound pass: bound at once, or per instance held in the deferred pool
// until the instanced draw sets them up.
namespace Vudad::PRendering {

using PGeometry::PDataBlockGL;

namespace {

// GL component type of each run of four data type indices; the count is the place in the run
// plus one.
constexpr GLenum kRunTypes[] = {GL_FLOAT,         GL_HALF_FLOAT, GL_INT,   GL_UNSIGNED_SHORT,
                                GL_UNSIGNED_BYTE, GL_SHORT,      GL_UNSIGNED_BYTE, GL_INT,
                                GL_SHORT,         GL_BYTE,       GL_SHORT, GL_UNSIGNED_BYTE};

struct PVertexFormat
{
    GLenum type;
    GLint components;
};

// Code 5 falls in run 1 with remainder 1, so it gives two GL_HALF_FLOAT components. The twelve
// runs cover codes 0 to 47, and 48 to 50 are handled one by one below.
PVertexFormat vertexFormatOf(uint32_t dataType)
{
    constexpr uint32_t kRunEnd = std::size(kRunTypes) * 4;
    if (dataType < kRunEnd)
        return {kRunTypes[dataType / 4], static_cast<GLint>(dataType % 4 + 1)};
    switch (dataType) {
    case kRunEnd:
        return {GL_FLOAT, 12};
    case kRunEnd + 1:
        return {GL_FLOAT, 16};
    case kRunEnd + 2:
        return {GL_INT, 1};
    default: // 51, and codes without a vertex format
        return {GL_FLOAT, 0};
    }
}

const PDataBlockGL& blockOf(const PShaderParameterCaptureBufferStream& entry)
{
    VUDAD_ASSERT(entry.m_dataBlock && entry.m_streamElement);
    return static_cast<const PDataBlockGL&>(*entry.m_dataBlock);
}

// The block's buffer at the entry's index; 0 past its buffers or when it has none.
uint32_t bufferOf(const PShaderParameterCaptureBufferStream& entry)
{
    PDataBlockGL& block = const_cast<PDataBlockGL&>(blockOf(entry));
    if (!block.isCreated() || entry.m_bufferIndex >= block.getBufferCount())
        return 0;
    return block.buffer(entry.m_bufferIndex).m_glName;
}

// An element without a data type counts as per vertex.
bool isPerInstance(const PShaderParameterCaptureBufferStream& entry)
{
    const PGeometry::PRenderDataType* type = entry.m_streamElement->m_renderDataType;
    return type && type->m_perInstance;
}

// With a buffer bound, GL reads the pointer argument as a byte offset into that buffer, so the
// number is widened to pointer size and cast.
const void* offsetPointer(uint32_t offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

} // namespace

// The records start zeroed, so the loop can stop one short: the last m_next stays null and ends
// the free list.
PDeferredStreamPool::PDeferredStreamPool() : m_records{}, m_free(m_records)
{
    for (uint32_t i = 0; i + 1 < kRecordCount; ++i)
        m_records[i].m_next = &m_records[i + 1];
}

void PRenderInterface::bindVertexStream(CGparameter parameter, const PShaderParameterCaptureBufferStream& entry)
{
    VUDAD_ASSERT_GL_THREAD();
    const PDataBlockGL& block = blockOf(entry);
    const uint32_t buffer = bufferOf(entry);
    PVertexFormat format = vertexFormatOf(entry.m_streamElement->m_type);
    const CGresource resource = cgGetParameterResource(parameter);
    // A GL normal has three components, so the count from the data type is replaced, for instance
    // when the normal is stored as four packed bytes.
    if (resource == CG_NORMAL0)
        format.components = 3;
    const uint32_t offset = entry.m_streamElement->m_offset + (buffer ? block.bufferOffset() : 0);
    const auto stride = static_cast<GLsizei>(block.m_stride);
    // The buffer has to be bound before the pointer calls, because GL takes the current array
    // buffer into the array's state at that moment.
    bindArrayBuffer(buffer);
    // The secondary colour goes straight to GL and the rest goes through Cg. disableVertexStream
    // makes the same split, so the two must change together.
    if (resource == CG_COLOR1) {
        g_glExtensions.m_glSecondaryColorPointer(format.components, format.type, stride, offsetPointer(offset));
        gl().glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    } else {
        cgGLSetParameterPointer(parameter, format.components, format.type, stride, offsetPointer(offset));
        cgGLEnableClientState(parameter);
    }
}

// Takes the head of the free list and pushes it on the active list, which therefore runs from
// newest to oldest. For a per-instance stream no array state is set here; that waits for
// prepareInstancedStreams.
void PRenderInterface::bindVertexStreamDeferred(CGparameter parameter, const PShaderParameterCaptureBufferStream& entry)
{
    VUDAD_ASSERT_GL_THREAD();
    if (!isPerInstance(entry)) {
        bindVertexStream(parameter, entry);
        return;
    }
    PDeferredStreamPool& pool = m_deferredStreams;
    PDeferredStreamBinding* record = pool.m_free;
    VUDAD_ASSERT_MSG(record, "no more than 16 per-instance streams wait for a draw");
    pool.m_free = record->m_next;
    record->m_next = pool.m_active;
    pool.m_active = record;

    const PDataBlockGL& block = blockOf(entry);
    record->m_parameter = parameter;
    record->m_dataBlock = entry.m_dataBlock;
    record->m_streamElement = entry.m_streamElement;
    record->m_bufferIndex = entry.m_bufferIndex;
    // The buffer name, stride and offset kept in the record serve the mapped path. The hardware
    // path works them out again from the block when it binds.
    record->m_buffer = bufferOf(entry);
    record->m_mappedData = nullptr;
    record->m_cursor = nullptr;
    record->m_mapped = 0;
    record->m_divisorSet = 0;
    // Stays -1 without divisor support or for a resource outside CG_ATTR0 to CG_ATTR15, and one
    // such record rules out the hardware path for the whole draw. CG_ATTR3 gives 3.
    record->m_attributeIndex = -1;
    const CGresource resource = cgGetParameterResource(parameter);
    if (g_glExtensions.m_glVertexAttribDivisorARB && resource >= CG_ATTR0 && resource <= CG_ATTR15)
        record->m_attributeIndex = resource - CG_ATTR0;
    record->m_stride = block.m_stride;
    record->m_offset = block.bufferOffset() + entry.m_streamElement->m_offset;
}

// Walks the active list through a pointer to the link, so a match is cut out the same way at the
// head or further in. After a removal the link already leads to the next record and is not
// advanced. A stream that was bound at once has no record and goes on to the disabling at the end.
void PRenderInterface::disableVertexStream(CGparameter parameter)
{
    VUDAD_ASSERT_GL_THREAD();
    PDeferredStreamPool& pool = m_deferredStreams;
    bool disable = true;
    for (PDeferredStreamBinding** link = &pool.m_active; *link;) {
        PDeferredStreamBinding* record = *link;
        if (record->m_parameter != parameter) {
            link = &record->m_next;
            continue;
        }
        // m_mapped marks the record that made the mapping; those that share it leave the unmapping
        // to that one.
        if (record->m_buffer && record->m_mapped)
            unmapArrayBuffer(record->m_buffer);
        *link = record->m_next;
        // The list must be relinked before m_next is reused for the free list, or the rest of the
        // active list would be lost.
        record->m_next = pool.m_free;
        pool.m_free = record;
        // A stream fed per instance as a uniform was never enabled as an array.
        disable = record->m_divisorSet != 0;
        // The divisor belongs to the attribute index and would outlast this stream, so a later
        // per-vertex stream there would advance once per instance.
        if (record->m_divisorSet)
            g_glExtensions.m_glVertexAttribDivisorARB(static_cast<GLuint>(record->m_attributeIndex), 0);
    }
    if (!disable)
        return;
    if (cgGetParameterResource(parameter) == CG_COLOR1)
        gl().glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    else
        cgGLDisableClientState(parameter);
}

// The hardware path needs every waiting stream on a generic attribute. Otherwise each buffer is
// mapped once, records on one buffer sharing the mapping, and the draw feeds one element per
// instance.
bool PRenderInterface::prepareInstancedStreams(bool hardware)
{
    VUDAD_ASSERT_GL_THREAD();
    PDeferredStreamPool& pool = m_deferredStreams;
    bool everyOnAttribute = true;
    for (const PDeferredStreamBinding* record = pool.m_active; record; record = record->m_next)
        everyOnAttribute = everyOnAttribute && record->m_attributeIndex >= 0;
    // With no stream waiting the flag is still true, so a hardware draw returns true here without
    // binding anything.
    if (hardware && everyOnAttribute) {
        for (PDeferredStreamBinding* record = pool.m_active; record; record = record->m_next) {
            const PShaderParameterCaptureBufferStream entry = [&] {
                PShaderParameterCaptureBufferStream stream;
                stream.m_dataBlock = record->m_dataBlock;
                stream.m_streamElement = record->m_streamElement;
                stream.m_bufferIndex = record->m_bufferIndex;
                return stream;
            }();
            bindVertexStream(record->m_parameter, entry);
            g_glExtensions.m_glVertexAttribDivisorARB(static_cast<GLuint>(record->m_attributeIndex), 1);
            record->m_divisorSet = 1;
        }
        return true;
    }
    for (PDeferredStreamBinding* record = pool.m_active; record; record = record->m_next) {
        // A mapping from an earlier call is kept. The cursors are set again below, so a repeated
        // draw starts from the first instance.
        if (record->m_mappedData)
            continue;
        for (const PDeferredStreamBinding* other = pool.m_active; other; other = other->m_next) {
            if (other != record && other->m_buffer == record->m_buffer && other->m_mappedData) {
                record->m_mappedData = other->m_mappedData;
                break;
            }
        }
        if (!record->m_mappedData) {
            record->m_mappedData = static_cast<uint8_t*>(mapArrayBuffer(record->m_buffer, GL_READ_ONLY));
            record->m_mapped = 1;
        }
    }
    // Records that share a mapping still get their own cursor, since their offsets differ. Without
    // a mapping the cursor is null and feedInstanceUniforms skips the record.
    for (PDeferredStreamBinding* record = pool.m_active; record; record = record->m_next)
        record->m_cursor = record->m_mappedData ? record->m_mappedData + record->m_offset : nullptr;
    return false;
}

// One draw per instance, each waiting stream handing its next element to the vertex program as
// four floats.
void PRenderInterface::feedInstanceUniforms()
{
    for (PDeferredStreamBinding* record = m_deferredStreams.m_active; record; record = record->m_next) {
        if (!record->m_cursor)
            continue;
        // Reads sixteen bytes at the cursor whatever the element's own type is, then steps by the
        // block's stride to the next instance.
        cgGLSetParameter4fv(record->m_parameter, reinterpret_cast<const float*>(record->m_cursor));
        record->m_cursor += record->m_stride;
    }
}

} // namespace Vudad::PRendering
