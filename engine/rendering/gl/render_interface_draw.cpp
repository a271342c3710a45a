/*
 * Turns engine primitive numbers and index blocks into GL draw calls, and places dynamic blocks in
 * the current streaming buffers. A draw first asks whether its target is one whose frame goes
 * unread; if so it reports success without touching GL. Instanced draws use a single GL call when
 * the instance streams can be prepared, and otherwise loop over the plain draws, feeding uniforms
 * before each one. Two callbacks switch the dropping on and off through state held in the device,
 * so they take effect for the draws that run after them.
 */
#include <algorithm>
#include <atomic>
#include <iterator>

#include "engine/core/render_context_lock.h"
#include "engine/rendering/render_thread.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/render_command.h"

// The draws of the render thread and the placement of dynamic geometry in the streaming pair.
namespace Vudad::PRendering {

using PGeometry::BlockBuffersExist;
using PGeometry::PDataBlockBase;
using PGeometry::PDataBlockGL;
using PGeometry::PIndexDataBlockGL;

namespace {

// The engine's primitive number indexes the table below. Number 5 maps to GL_POINTS just as 0
// does, so the mode alone cannot tell sprites from points and drawWithSprites has to test the
// number.
constexpr uint32_t kPointSprites = 5;
constexpr GLenum kPrimitiveModes[] = {GL_POINTS, GL_LINES, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_POINTS};

GLenum modeOf(uint32_t primitive)
{
    VUDAD_ASSERT_MSG(primitive < std::size(kPrimitiveModes), "a primitive the draws know");
    VUDAD_ASSERT_GL_THREAD();
    return kPrimitiveModes[primitive];
}

// An index type that is neither 32 nor 8 bits wide is drawn as 16 bits.
GLenum indexTypeOf(const PIndexDataBlockGL& block)
{
    switch (block.m_type) {
    case PIndexDataBlockGL::kIndexType32:
        return GL_UNSIGNED_INT;
    case PIndexDataBlockGL::kIndexType8:
        return GL_UNSIGNED_BYTE;
    default:
        return GL_UNSIGNED_SHORT;
    }
}

// While a buffer is on the element binding, GL reads the pointer argument of an indexed draw as a
// byte offset into that buffer, not as an address.
const void* offsetPointer(uint32_t offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

// glGetError also hands back an error left by an earlier GL call that nobody has read, so false
// does not prove that the latest draw failed.
bool noGLError()
{
    return gl().glGetError() == GL_NO_ERROR;
}

// Point sprites are points drawn with GL_POINT_SPRITE on for the one draw.
template <typename Draw> void drawWithSprites(uint32_t primitive, Draw draw)
{
    if (primitive == kPointSprites)
        gl().glEnable(GL_POINT_SPRITE);
    draw(modeOf(primitive));
    if (primitive == kPointSprites)
        gl().glDisable(GL_POINT_SPRITE);
}

// Widened before the addition so that a size near the 32-bit limit does not wrap to a small one:
// 20 gives 35, masked to 32, and 0xFFFFFFF8 gives 0x100000000 rather than 0.
uint64_t roundUpTo16(uint32_t size)
{
    return (uint64_t{size} + 15) & ~uint64_t{15};
}

// The block's buffer at index on the element binding, uncompared; the name, 0 when it has none.
uint32_t bindIndexBlock(PRenderInterface& device, PIndexDataBlockGL& block, uint32_t bufferIndex)
{
    const uint32_t name = block.buffer(bufferIndex).m_glName;
    device.bindElementBuffer(name);
    return name;
}

// One block in the streaming pair at the cursor; the caller writes it through m_mappedData.
template <typename Block> void placeStreamBlock(Block& block, uint32_t name, uint8_t* mapped, uint32_t& cursor)
{
    block.buffer(block.m_currentBufferIndex).m_glName = name;
    if (name)
        block.m_createdFlags |= BlockBuffersExist;
    block.bufferOffset() = cursor;
    // Without a mapping the block gets a null pointer and stays in the dynamic state, though its
    // name and offset are already set.
    block.m_mappedData = mapped ? mapped + cursor : nullptr;
    block.m_mapState = block.m_mappedData ? PDataBlockBase::kMapIdle : PDataBlockBase::kMapDynamic;
    // Advancing by the rounded size keeps the next block on a 16-byte boundary, provided the
    // cursor started on one. The caller has already checked the sum against the buffer size.
    cursor += static_cast<uint32_t>(roundUpTo16(block.m_dataSize));
}

} // namespace

// Runs as a callback and gets its device from the context. The target is kept only for comparison
// in drawsUnread and is not dereferenced here.
void PRenderInterface::dropUnreadFrameDraws(const PRenderCallbackContext* context)
{
    PRenderInterface& device = *static_cast<PRenderInterface*>(context->m_renderInterface);
    device.m_unreadFrame = true;
    device.m_unreadFrameTarget = static_cast<const PRenderTargetBase*>(context->m_argument);
}

void PRenderInterface::runAllDraws(const PRenderCallbackContext* context)
{
    PRenderInterface& device = *static_cast<PRenderInterface*>(context->m_renderInterface);
    device.m_unreadFrame = false;
    device.m_unreadFrameTarget = nullptr;
}

// Slot 0 decides when it holds a target. With slot 0 empty, the draw is dropped only if the other
// slots are empty too, so a pass that has just a depth target, for example, still runs. The back
// buffer case does not look at m_unreadFrameTarget.
bool PRenderInterface::drawsUnread() const
{
    if (!m_unreadFrame)
        return false;
    const PRenderTarget* colour = m_targetSlots[0].m_target;
    if (colour)
        return static_cast<const PRenderTargetBase*>(colour) == m_unreadFrameTarget;
    // No target at all is the back buffer.
    return std::none_of(std::begin(m_targetSlots), std::end(m_targetSlots),
                        [](const PTargetSlot& slot) { return slot.m_target != nullptr; });
}

bool PRenderInterface::drawArrays(uint32_t primitive, uint32_t first, uint32_t count)
{
    if (drawsUnread())
        return true;
    drawWithSprites(primitive, [&](GLenum mode) { gl().glDrawArrays(mode, first, count); });
    return noGLError();
}

// An index block without buffers binds 0 and draws nothing; the result is then only the error test.
bool PRenderInterface::drawIndexed(uint32_t primitive, uint32_t count, PIndexDataBlockGL& block, uint32_t bufferIndex)
{
    const GLenum mode = modeOf(primitive);
    // Tested before the unread frame, so a block that was not created reports false even when the
    // draw would have been dropped.
    if (!block.isCreated())
        return false;
    if (drawsUnread())
        return true;
    if (bindIndexBlock(*this, block, bufferIndex)) {
        const void* offset = offsetPointer(block.m_offsetInIndexBuffer);
        // Differing bounds tell the driver which vertices the indices can reach. Equal bounds,
        // such as 0 and 0, take the plain call.
        if (block.m_minimumIndex != block.m_maximumIndex)
            g_glExtensions.m_glDrawRangeElements(mode, block.m_minimumIndex, block.m_maximumIndex, count,
                                                 indexTypeOf(block), offset);
        else
            gl().glDrawElements(mode, count, indexTypeOf(block), offset);
    }
    return noGLError();
}

bool PRenderInterface::drawArraysInstanced(uint32_t primitive, uint32_t first, uint32_t count, uint32_t instances)
{
    if (drawsUnread())
        return true;
    // The argument says whether the GL entry point exists; a true result therefore also guards the
    // call through that pointer.
    if (prepareInstancedStreams(g_glExtensions.m_glDrawArraysInstancedARB != nullptr)) {
        drawWithSprites(primitive, [&](GLenum mode) {
            g_glExtensions.m_glDrawArraysInstancedARB(mode, first, count, instances);
        });
        return noGLError();
    }
    bool result = true;
    for (uint32_t i = 0; i < instances; ++i) {
        feedInstanceUniforms();
        // The draw stands left of && so that one failed instance does not stop the rest. With 0
        // instances the result stays true.
        result = drawArrays(primitive, first, count) && result;
    }
    return result;
}

bool PRenderInterface::drawIndexedInstanced(uint32_t primitive, uint32_t count, PIndexDataBlockGL& block,
                                            uint32_t bufferIndex, uint32_t instances)
{
    if (drawsUnread())
        return true;
    if (prepareInstancedStreams(g_glExtensions.m_glDrawElementsInstancedARB != nullptr)) {
        const GLenum mode = modeOf(primitive);
        if (!block.isCreated())
            return false;
        if (bindIndexBlock(*this, block, bufferIndex))
            g_glExtensions.m_glDrawElementsInstancedARB(mode, count, indexTypeOf(block),
                                                        offsetPointer(block.m_offsetInIndexBuffer), instances);
        return noGLError();
    }
    bool result = true;
    for (uint32_t i = 0; i < instances; ++i) {
        feedInstanceUniforms();
        result = drawIndexed(primitive, count, block, bufferIndex) && result;
    }
    return result;
}

// Places every block or none: the needs are summed in 64 bits and compared before a cursor moves,
// so OutOfMemory leaves blocks and cursors as they were. Blocks of 20 and 16 bytes need 32 + 16 =
// 48 bytes, and an exact fit is accepted. A block of size 0 is skipped and keeps its former name,
// offset and mapping.
PResult PRenderInterface::allocateStreamBlocks(PDataBlockGL* blocks, uint32_t count, PIndexDataBlockGL* indexBlock)
{
    VUDAD_ASSERT(blocks || count == 0);
    uint64_t vertexNeed = 0;
    for (uint32_t i = 0; i < count; ++i)
        vertexNeed += roundUpTo16(blocks[i].m_dataSize);
    const uint64_t indexNeed = indexBlock ? roundUpTo16(indexBlock->m_dataSize) : 0;
    if (m_dynamicVertexOffset + vertexNeed > m_dynamicVertexBufferSize ||
        m_dynamicIndexOffset + indexNeed > m_dynamicIndexBufferSize)
        return Result::OutOfMemory;
    for (uint32_t i = 0; i < count; ++i)
        if (blocks[i].m_dataSize)
            placeStreamBlock(blocks[i], m_streamVertexBuffers[m_currentStreamPair], m_mappedStreamVertexData,
                             m_dynamicVertexOffset);
    if (indexBlock && indexBlock->m_dataSize)
        placeStreamBlock(*indexBlock, m_streamIndexBuffers[m_currentStreamPair], m_mappedStreamIndexData,
                         m_dynamicIndexOffset);
    return Result::Ok;
}

} // namespace Vudad::PRendering
