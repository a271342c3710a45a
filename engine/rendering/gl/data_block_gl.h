#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/sharray.h"
#include "engine/platform/result.h"
#include "engine/rendering/geometry_base.h"

// Vertex data, index data and mesh segments in OpenGL buffers.
//
// A block owns one or more buffer records: the CPU writes the record after the current one
// while draws already recorded still read the current one. A draw raises the current record's
// busy count when it is recorded and the render thread lowers it when it has executed.
namespace Vudad::PGeometry {

class alignas(4) PDataBlockBufferGL : public PBase
{
public:
    uint32_t m_glName = 0; // 0: none
    int32_t m_busyCount = 0; // changed only by interlocked additions
};

class alignas(4) PIndexDataBlockBufferGL : public PBase
{
public:
    uint32_t m_glName = 0;
    int32_t m_busyCount = 0;
};

// Where a mapped record can be written.
struct PBufferMapping
{
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

// Bits of a block's created flags.
enum PBlockCreatedFlags : uint32_t
{
    BlockBuffersExist = 1,
    // Record 0 names a buffer that the block's cluster shares among all its blocks: the block
    // may be drawn, but mapping, re-specifying or deleting it would reach every other block.
    BlockInSharedBuffer = 2,
    // The records name the buffers of the block this one was copied from: deleting the copy
    // forgets them, so each buffer is deleted once, by its own block.
    BlockBorrowsBuffers = 4,
};

class PDataBlockGL : public PDataBlockBase
{
public:
    PDataBlockGL();
    // Borrows the source's buffers (see BlockBorrowsBuffers).
    PDataBlockGL(const PDataBlockGL& other);
    // Gives back its own buffers first, then borrows the source's.
    PDataBlockGL& operator=(const PDataBlockGL& other);
    ~PDataBlockGL();

    bool isCreated() const { return m_createdFlags & BlockBuffersExist; }
    // Under the render-context lock; 0.
    PResult create();
    // Waits until no record is busy, then deletes the buffers under the lock; Result::Ok, or
    // Result::SetOnce for a block in its cluster's shared buffer.
    PResult destroy();
    // Under the lock; Result::Ok, Result::UnknownError when GL gives no pointer, Result::SetOnce
    // for a block in a shared buffer.
    PResult mapBuffer(uint32_t index, PBufferMapping* mapping);
    PResult unmapBuffer(uint32_t index);
    // The record after the current one, once no draw uses it; creates the buffers first when
    // missing. The matching unmap makes that record current.
    PResult mapNextBuffer(PBufferMapping* mapping);
    PResult unmapNextBuffer();
    // Render thread only: orphans record index's storage and fills it with size bytes; the
    // block's data size becomes size. 22 for a block in a shared buffer.
    PResult updateBuffer(uint32_t index, const void* data, uint32_t size);
    // At least one record; deletes the buffers of a created block even for the same count.
    // Result::Ok, or Result::OutOfMemory when the records cannot be allocated. The caller then
    // resets the current index.
    PResult setBufferCount(uint32_t count);
    // setup, then the buffers go when stride x count changes their size.
    PResult setLayout(uint32_t stride, uint32_t elementCount, uint32_t streamCount);
    void waitUntilIdle() const;
    // Makes the block a slice of a buffer shared with other blocks of its cluster.
    void shareBuffer(uint32_t glName, uint32_t offset);

    uint32_t getBufferCount() const { return m_buffers.getCount(); }
    PDataBlockBufferGL& buffer(uint32_t index);
    int32_t* busyCountOf(uint32_t index) { return &buffer(index).m_busyCount; }

    // No lock of their own.
    void createBuffers();
    void deleteBuffers();

    PSharray<PDataBlockBufferGL> m_buffers;
    uint32_t m_offsetInVertexBuffer = 0;
    uint32_t m_createdFlags = 0;
    uint32_t m_dataSize = 0; // of every buffer of the block
    // Where dynamic geometry writes the block inside the frame's streaming buffer, or null.
    uint8_t* m_mappedData = nullptr;

    uint32_t& bufferOffset() { return m_offsetInVertexBuffer; }
    uint32_t bufferOffset() const { return m_offsetInVertexBuffer; }
};

class PIndexDataBlockGL : public PIndexDataBlockBase
{
public:
    PIndexDataBlockGL();
    PIndexDataBlockGL(const PIndexDataBlockGL& other);
    PIndexDataBlockGL& operator=(const PIndexDataBlockGL& other);
    ~PIndexDataBlockGL();

    bool isCreated() const { return m_createdFlags & BlockBuffersExist; }
    PResult create(); // Result::OutOfMemory when the array cannot get its first record
    PResult destroy();
    PResult mapBuffer(uint32_t index, PBufferMapping* mapping);
    PResult unmapBuffer(uint32_t index);
    PResult mapNextBuffer(PBufferMapping* mapping);
    PResult unmapNextBuffer();
    PResult updateBuffer(uint32_t index, const void* data, uint32_t size);
    void waitUntilIdle() const;
    void shareBuffer(uint32_t glName, uint32_t offset);

    uint32_t getBufferCount() const { return m_buffers.getCount(); }
    PIndexDataBlockBufferGL& buffer(uint32_t index);
    int32_t* busyCountOf(uint32_t index) { return &buffer(index).m_busyCount; }

    PResult createBuffers();
    void deleteBuffers();

    PSharray<PIndexDataBlockBufferGL> m_buffers;
    uint32_t m_offsetInIndexBuffer = 0;
    uint32_t m_createdFlags = 0;
    uint32_t m_dataSize = 0;
    uint8_t* m_mappedData = nullptr;

    uint32_t& bufferOffset() { return m_offsetInIndexBuffer; }
    uint32_t bufferOffset() const { return m_offsetInIndexBuffer; }
};

class PMeshSegmentGL : public PMeshSegmentBase
{
public:
    PMeshSegmentGL() = default;
    // Every member in order; the copied blocks borrow the source's buffers.
    PMeshSegmentGL(const PMeshSegmentGL&) = default;
    PMeshSegmentGL& operator=(const PMeshSegmentGL& other);
    ~PMeshSegmentGL() { releaseBuffers(); }

    // The index block gives back its buffers, then the vertex blocks; a block in its cluster's
    // shared buffer keeps them, a copied block forgets the ones it borrowed.
    void releaseBuffers();

    PArray<PDataBlockGL, 4> m_vertexData;
    PIndexDataBlockGL m_indexData;
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDataBlockBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDataBlockGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PIndexDataBlockBufferGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PIndexDataBlockGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMeshSegmentGL)
