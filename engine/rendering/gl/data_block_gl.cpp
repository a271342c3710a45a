/*
 * Implements vertex and index blocks over GL buffer objects with one set of templates; small
 * overloads supply the binding and the mapping, where the two differ. A block writes its records
 * as a ring: mapNextBuffer waits for the record after the current one and maps it, and
 * unmapNextBuffer makes it current. m_createdFlags tells whose the GL names are: the block's own,
 * those of the block it was copied from, or its cluster's shared buffer. That decides whether
 * names are deleted and whether the block may be mapped, updated or destroyed by itself.
 */
#include "engine/rendering/gl/data_block_gl.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/render_context_lock.h"
#include "engine/rendering/render_thread.h"
#include "engine/core/thread.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"

namespace Vudad::PGeometry {

using PRendering::g_glExtensions;
using PRendering::PRenderInterface;
using PRendering::waitWhileBusy;

namespace {

// What differs between the two kinds of block: the binding their buffers go through and how a
// record is mapped. Everything else is one algorithm over either.
GLenum targetOf(const PDataBlockGL&)
{
    return GL_ARRAY_BUFFER;
}
GLenum targetOf(const PIndexDataBlockGL&)
{
    return GL_ELEMENT_ARRAY_BUFFER;
}
void bindFor(const PDataBlockGL&, uint32_t name)
{
    PRenderInterface::getInstance().bindArrayBuffer(name);
}
void bindFor(const PIndexDataBlockGL&, uint32_t name)
{
    PRenderInterface::getInstance().bindElementBuffer(name);
}

// Unsynchronised and invalidated where the driver can: no pending draw reads the record.
void* mapRecord(const PDataBlockGL& block, uint32_t name)
{
    PRenderInterface& device = PRenderInterface::getInstance();
    // An unsynchronised map skips the driver's own wait, so the wait on the busy count in
    // mapNextBufferOf is what keeps draws off the record. Whoever calls mapBuffer directly has to
    // know that the record is idle. Without the extension the whole buffer is mapped and the
    // driver may wait.
    if (g_glExtensions.m_glMapBufferRange)
        return device.mapArrayBufferRange(name, 0, block.m_dataSize,
                                          GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    return device.mapArrayBuffer(name, GL_WRITE_ONLY);
}
// Index records take the plain mapping on every driver, so the size is not needed here.
void* mapRecord(const PIndexDataBlockGL&, uint32_t name)
{
    return PRenderInterface::getInstance().mapElementBuffer(name, GL_WRITE_ONLY);
}

// Waits for the records one after another and does not look again at one that has already come
// idle.
template <typename Block> void waitUntilIdleOf(const Block& block)
{
    const auto* records = block.m_buffers.getStorage();
    for (uint32_t i = 0; i < block.m_buffers.getCount(); ++i)
        waitWhileBusy(records[i].m_busyCount);
}

template <typename Block> void createBuffersOf(Block& block)
{
    // The caller must already hold the context. Every record gets a buffer of its own of
    // m_dataSize bytes, with contents undefined until the first write.
    VUDAD_ASSERT_GL_THREAD();
    auto* records = block.m_buffers.getStorage();
    for (uint32_t i = 0; i < block.m_buffers.getCount(); ++i) {
        g_glExtensions.m_glGenBuffers(1, &records[i].m_glName);
        bindFor(block, records[i].m_glName);
        g_glExtensions.m_glBufferData(targetOf(block), block.m_dataSize, nullptr, GL_STREAM_DRAW);
    }
    // The names were just generated, so the block owns them, even if it held a copy's borrowed
    // names before.
    block.m_createdFlags = (block.m_createdFlags | BlockBuffersExist) & ~uint32_t{BlockBorrowsBuffers};
}

template <typename Block> void deleteBuffersOf(Block& block)
{
    VUDAD_ASSERT_GL_THREAD();
    // A borrowing block only forgets its names, because the source still uses and deletes them. An
    // owner deletes each buffer; in both cases the names end as 0, which GL reads as no buffer.
    const bool borrowed = block.m_createdFlags & BlockBorrowsBuffers;
    if (!borrowed)
        bindFor(block, 0);
    auto* records = block.m_buffers.getStorage();
    for (uint32_t i = 0; i < block.m_buffers.getCount(); ++i) {
        if (!borrowed)
            g_glExtensions.m_glDeleteBuffers(1, &records[i].m_glName);
        records[i].m_glName = 0;
    }
    block.m_createdFlags &= ~uint32_t{BlockBuffersExist | BlockBorrowsBuffers};
}

// A copy names the same buffers as its source; only the source may delete them.
uint32_t copiedCreatedFlags(uint32_t flags)
{
    // A copy of a copy borrows too, and a source without buffers passes its flags on unchanged.
    // The borrowed names are good only as long as the source keeps its buffers.
    return flags & BlockBuffersExist ? flags | BlockBorrowsBuffers : flags;
}

// Blocks in a shared buffer are left out because destroy would refuse them with a warning. A
// borrowing block does go through destroy, which just clears its names.
template <typename Block> void releaseOwnBuffers(Block& block)
{
    if (block.isCreated() && !(block.m_createdFlags & BlockInSharedBuffer))
        block.destroy();
}

// Field by field, the records included; the target's own buffers go first.
template <typename Block, typename Base> void assignBlock(Block& target, const Block& source)
{
    // Without this test, assigning a block to itself would destroy its buffers and then copy the
    // cleared names back.
    if (&target == &source)
        return;
    // Must come before the records are overwritten, since the target's names are stored nowhere
    // else.
    releaseOwnBuffers(target);
    static_cast<Base&>(target) = source;
    target.m_buffers = source.m_buffers;
    target.bufferOffset() = source.bufferOffset();
    target.m_createdFlags = copiedCreatedFlags(source.m_createdFlags);
    target.m_dataSize = source.m_dataSize;
    target.m_mappedData = source.m_mappedData;
}

// A block's slice of its cluster's buffer cannot be changed on its own.
template <typename Block> bool refuseShared(const Block& block, const char* operation)
{
    // Callers test this before touching GL and return Result::SetOnce: other blocks of the cluster
    // draw from the same buffer object.
    if (!(block.m_createdFlags & BlockInSharedBuffer))
        return false;
    printMessage(MessageWarning, "Cannot %s a data block that lives in its cluster's shared buffer.\n", operation);
    return true;
}

template <typename Block> PResult destroyOf(Block& block)
{
    if (refuseShared(block, "destroy"))
        return Result::SetOnce;
    // The wait comes before the lock, so the context is not held while draws finish, and before
    // the deletion, so none of them loses its buffer.
    block.waitUntilIdle();
    PRenderContextLock lock;
    block.deleteBuffers();
    return Result::Ok;
}

template <typename Block> PResult mapBufferOf(Block& block, uint32_t index, PBufferMapping* mapping)
{
    VUDAD_ASSERT(mapping);
    if (refuseShared(block, "map"))
        return Result::SetOnce;
    PRenderContextLock lock;
    auto* mapped = static_cast<uint8_t*>(mapRecord(block, block.buffer(index).m_glName));
    // The offset is added only to a real pointer; otherwise a failed map would come back as a
    // small address that is not null. m_size is filled in either way, so callers should go by the
    // result or by m_data.
    mapping->m_data = mapped ? mapped + block.bufferOffset() : nullptr;
    mapping->m_size = block.m_dataSize;
    return mapped ? Result::Ok : Result::UnknownError;
}

template <typename Block> PResult unmapBufferOf(Block& block, uint32_t index)
{
    if (refuseShared(block, "unmap"))
        return Result::SetOnce;
    PRenderContextLock lock;
    // Mapping belongs to the buffer object, so the array binding unmaps index buffers too.
    PRenderInterface::getInstance().unmapArrayBuffer(block.buffer(index).m_glName);
    return Result::Ok;
}

template <typename Block> uint32_t nextBufferIndexOf(const Block& block)
{
    const uint32_t next = block.m_currentBufferIndex + 1;
    // Three records are used in the order 0, 1, 2, 0; a block with a single record gets 0 each
    // time.
    return next == block.m_buffers.getCount() ? 0 : next;
}

template <typename Block> PResult mapNextBufferOf(Block& block, PBufferMapping* mapping)
{
    // Buffers are made on the first map, and again after setBufferCount or setLayout has destroyed
    // them.
    if (!block.isCreated())
        if (PResult result = block.create())
            return result;
    const uint32_t next = nextBufferIndexOf(block);
    // Only the record about to be written has to be idle; draws may go on reading the current one.
    // With a single record the two are the same, so each map waits for the draws of the last
    // contents.
    waitWhileBusy(block.buffer(next).m_busyCount);
    const PResult result = block.mapBuffer(next, mapping);
    if (result == Result::Ok)
        block.m_mapState = PDataBlockBase::kMapWriting;
    return result;
}

template <typename Block> PResult unmapNextBufferOf(Block& block)
{
    // Gives the record that mapNextBuffer mapped, because m_currentBufferIndex moves only after a
    // successful unmap. Nothing may change the index or the number of records in between.
    const uint32_t next = nextBufferIndexOf(block);
    const PResult result = block.unmapBuffer(next);
    // On failure the index and the state stay as they were, so the current record is still the
    // last one completed.
    if (result == Result::Ok) {
        block.m_currentBufferIndex = next;
        block.m_mapState = PDataBlockBase::kMapIdle;
    }
    return result;
}

// Orphans the old storage first, so draws still reading it never stall the upload.
template <typename Block> PResult updateBufferOf(Block& block, uint32_t index, const void* data, uint32_t size)
{
    VUDAD_ASSERT_GL_THREAD();
    if (refuseShared(block, "update"))
        return Result::SetOnce;
    // The record's buffer is still bound on return.
    bindFor(block, block.buffer(index).m_glName);
    g_glExtensions.m_glBufferData(targetOf(block), size, nullptr, GL_STREAM_DRAW);
    g_glExtensions.m_glBufferData(targetOf(block), size, data, GL_STREAM_DRAW);
    // From here on mapBuffer and createBuffers use the new size.
    block.m_dataSize = size;
    return Result::Ok;
}

// Only record 0 is pointed at the shared buffer, and the block must have that record. Setting
// BlockInSharedBuffer is what makes later map, update and destroy calls refuse.
template <typename Block> void shareBufferOf(Block& block, uint32_t glName, uint32_t offset)
{
    block.buffer(0).m_glName = glName;
    block.bufferOffset() = offset;
    block.m_createdFlags |= BlockBuffersExist | BlockInSharedBuffer;
}

template <typename Record> Record& recordAt(PSharray<Record>& records, uint32_t index)
{
    VUDAD_ASSERT_MSG(index < records.getCount(), "a buffer index within the block's records");
    return records.getStorage()[index];
}

} // namespace

// One record from the start lets buffer(0) and shareBuffer work before create; the GL buffer
// itself comes later.
PDataBlockGL::PDataBlockGL()
{
    m_buffers.resize(1);
}

// The copy names the same GL buffers and is marked as borrowing them, so destroying it leaves the
// source's buffers alone.
PDataBlockGL::PDataBlockGL(const PDataBlockGL& other)
    : PDataBlockBase(other), m_buffers(other.m_buffers), m_offsetInVertexBuffer(other.m_offsetInVertexBuffer),
      m_createdFlags(copiedCreatedFlags(other.m_createdFlags)), m_dataSize(other.m_dataSize),
      m_mappedData(other.m_mappedData)
{
}

PDataBlockGL& PDataBlockGL::operator=(const PDataBlockGL& other)
{
    assignBlock<PDataBlockGL, PDataBlockBase>(*this, other);
    return *this;
}

// Draws count themselves in the records, so these must not go away while one is still busy.
PDataBlockGL::~PDataBlockGL()
{
    waitUntilIdle();
}

PDataBlockBufferGL& PDataBlockGL::buffer(uint32_t index)
{
    return recordAt(m_buffers, index);
}

PResult PDataBlockGL::create()
{
    // createBuffers takes no lock itself, so it is taken here; code that already holds the context
    // can call createBuffers directly.
    PRenderContextLock lock;
    createBuffers();
    return Result::Ok;
}

PResult PDataBlockGL::destroy()
{
    return destroyOf(*this);
}

PResult PDataBlockGL::mapBuffer(uint32_t index, PBufferMapping* mapping)
{
    return mapBufferOf(*this, index, mapping);
}

PResult PDataBlockGL::unmapBuffer(uint32_t index)
{
    return unmapBufferOf(*this, index);
}

PResult PDataBlockGL::mapNextBuffer(PBufferMapping* mapping)
{
    return mapNextBufferOf(*this, mapping);
}

PResult PDataBlockGL::unmapNextBuffer()
{
    return unmapNextBufferOf(*this);
}

PResult PDataBlockGL::updateBuffer(uint32_t index, const void* data, uint32_t size)
{
    return updateBufferOf(*this, index, data, size);
}

void PDataBlockGL::waitUntilIdle() const
{
    waitUntilIdleOf(*this);
}

void PDataBlockGL::shareBuffer(uint32_t glName, uint32_t offset)
{
    shareBufferOf(*this, glName, offset);
}

void PDataBlockGL::createBuffers()
{
    createBuffersOf(*this);
}

void PDataBlockGL::deleteBuffers()
{
    deleteBuffersOf(*this);
}

PResult PDataBlockGL::setBufferCount(uint32_t count)
{
    // Counts of 0 and 1 both give a single record, which is mapped again and again instead of in
    // turn.
    if (count < 2)
        count = 1;
    // Existing buffers go even when the count stays the same, and the next create or map makes
    // them anew. A block in a shared buffer stops here with destroy's refusal.
    if (isCreated())
        if (PResult result = destroy())
            return result;
    if (count == m_buffers.getCount())
        return Result::Ok;
    // A block that was not created has skipped the wait in destroy, and resizing must not move a
    // record while its busy count is in use.
    waitUntilIdle();
    return m_buffers.resize(count);
}

PResult PDataBlockGL::setLayout(uint32_t stride, uint32_t elementCount, uint32_t streamCount)
{
    const uint32_t size = stride * elementCount;
    // A shared block may change its layout as long as the byte size stays: 300 elements of 16
    // bytes can become 150 of 32, both 4800 bytes.
    if (size != m_dataSize && refuseShared(*this, "resize"))
        return Result::SetOnce;
    const PResult result = setup(stride, elementCount, streamCount);
    if (size != m_dataSize) {
        // Created again at the new size by the next create or map.
        if (isCreated())
            destroy();
        m_dataSize = size;
    }
    return result;
}

PIndexDataBlockGL::PIndexDataBlockGL()
{
    m_buffers.resize(1);
}

PIndexDataBlockGL::PIndexDataBlockGL(const PIndexDataBlockGL& other)
    : PIndexDataBlockBase(other), m_buffers(other.m_buffers), m_offsetInIndexBuffer(other.m_offsetInIndexBuffer),
      m_createdFlags(copiedCreatedFlags(other.m_createdFlags)), m_dataSize(other.m_dataSize),
      m_mappedData(other.m_mappedData)
{
}

PIndexDataBlockGL& PIndexDataBlockGL::operator=(const PIndexDataBlockGL& other)
{
    assignBlock<PIndexDataBlockGL, PIndexDataBlockBase>(*this, other);
    return *this;
}

PIndexDataBlockGL::~PIndexDataBlockGL()
{
    waitUntilIdle();
}

PIndexDataBlockBufferGL& PIndexDataBlockGL::buffer(uint32_t index)
{
    return recordAt(m_buffers, index);
}

PResult PIndexDataBlockGL::create()
{
    PRenderContextLock lock;
    return createBuffers();
}

PResult PIndexDataBlockGL::createBuffers()
{
    // Without a record createBuffersOf would generate nothing and still flag the block as having
    // buffers. Growing the array can fail, which is why this version returns a result and the
    // vertex one does not.
    if (m_buffers.getCount() == 0)
        if (PResult result = m_buffers.resize(1))
            return result;
    createBuffersOf(*this);
    return Result::Ok;
}

PResult PIndexDataBlockGL::destroy()
{
    return destroyOf(*this);
}

PResult PIndexDataBlockGL::mapBuffer(uint32_t index, PBufferMapping* mapping)
{
    return mapBufferOf(*this, index, mapping);
}

PResult PIndexDataBlockGL::unmapBuffer(uint32_t index)
{
    return unmapBufferOf(*this, index);
}

PResult PIndexDataBlockGL::mapNextBuffer(PBufferMapping* mapping)
{
    return mapNextBufferOf(*this, mapping);
}

PResult PIndexDataBlockGL::unmapNextBuffer()
{
    return unmapNextBufferOf(*this);
}

PResult PIndexDataBlockGL::updateBuffer(uint32_t index, const void* data, uint32_t size)
{
    return updateBufferOf(*this, index, data, size);
}

void PIndexDataBlockGL::waitUntilIdle() const
{
    waitUntilIdleOf(*this);
}

void PIndexDataBlockGL::shareBuffer(uint32_t glName, uint32_t offset)
{
    shareBufferOf(*this, glName, offset);
}

void PIndexDataBlockGL::deleteBuffers()
{
    deleteBuffersOf(*this);
}

// Shared blocks are skipped and borrowed names only cleared, so this deletes just the buffers that
// the segment's blocks own.
void PMeshSegmentGL::releaseBuffers()
{
    releaseOwnBuffers(m_indexData);
    for (uint32_t i = 0; i < m_vertexData.getCount(); ++i)
        releaseOwnBuffers(m_vertexData.m_els[i]);
}

PMeshSegmentGL& PMeshSegmentGL::operator=(const PMeshSegmentGL& other)
{
    if (this != &other) {
        // Released first because assigning m_vertexData may replace its elements, and their GL
        // names would go with them.
        releaseBuffers();
        PMeshSegmentBase::operator=(other);
        m_vertexData = other.m_vertexData;
        // Like the vertex blocks' names, the index block's are borrowed after this, so the source
        // segment has to keep its buffers while this one draws.
        m_indexData = other.m_indexData;
    }
    return *this;
}

} // namespace Vudad::PGeometry

// Reflection sees a block's records, offset and size. m_createdFlags and m_mappedData are not
// listed and the record classes list no members, so ownership, GL names and busy counts are
// runtime state it does not describe.
VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDataBlockBufferGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDataBlockGL, Vudad::PGeometry::PDataBlockBase, Concrete)
    VUDAD_MEMBER(m_buffers, 0)
    VUDAD_MEMBER(m_offsetInVertexBuffer, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_dataSize, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PIndexDataBlockBufferGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PIndexDataBlockGL, Vudad::PGeometry::PIndexDataBlockBase, Concrete)
    VUDAD_MEMBER(m_buffers, 0)
    VUDAD_MEMBER(m_offsetInIndexBuffer, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_dataSize, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMeshSegmentGL, Vudad::PGeometry::PMeshSegmentBase, Concrete)
    VUDAD_MEMBER(m_vertexData, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_indexData, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
