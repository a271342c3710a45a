#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad {

// A pool of fixed-size elements carved from chunks (one engine block each: a header
// {next chunk, first element, count} padded to the alignment, then the elements).
// A free element's first pointer-sized word links to the next free one. The pool owns
// its chunks; memory goes back only through releaseAll (also run by the destructor) or
// by absorb moving the chunks to another pool. Not locked: one thread at a time.
class PFreeList
{
public:
    // Element size and alignment are rounded up to multiples of 4, the alignment to a
    // power of two; the element size also to hold a link word and to keep every element
    // aligned. Takes no memory.
    constexpr PFreeList(uint32_t elementSize, uint32_t elementsPerChunk, uint32_t alignment, const char* name)
        : m_elementSize(roundElementSize(elementSize, roundAlignment(alignment))),
          m_elementsPerChunk(elementsPerChunk),
          m_alignment(roundAlignment(alignment)),
          m_name(name)
    {
    }
    ~PFreeList() { releaseAll(); }
    PFreeList(const PFreeList&) = delete;
    PFreeList& operator=(const PFreeList&) = delete;

    // The head free element; when there is none the pool grows by one chunk first.
    // Null when it still has none (a pool of 0 elements per chunk never grows by itself).
    void* allocate();
    // Puts an element back at the head and returns it; null is ignored. Membership is not checked.
    void* free(void* element);
    // One chunk of count elements, handed out next in ascending address order. False for
    // 0 or when the block cannot be allocated.
    bool grow(uint32_t count);
    // Threads count contiguous elements in front of the free list. 1 for a null first element.
    PResult addElements(void* first, uint32_t count);
    // Frees every chunk, newest first, and empties the free list; elements in use die with them.
    void releaseAll();
    // Takes over every chunk and free element of the other pool, which is left empty.
    // Result::InvalidArgument when the element sizes differ (nothing moves).
    PResult absorb(PFreeList& other);
    // Links element after predecessor in the free chain (null predecessor: at the head),
    // so an owner can keep the chain in address order.
    void insertAfter(void* element, void* predecessor);

    void* getFreeHead() const { return m_freeHead; }
    static void* getNextFree(const void* element); // the link word of a free element
    void* getChunkList() const { return m_chunks; }
    uint32_t getElementSize() const { return m_elementSize; }
    uint32_t getElementsPerChunk() const { return m_elementsPerChunk; }
    uint32_t getAlignment() const { return m_alignment; }
    const char* getName() const { return m_name; }
    // Bytes before the first element of a chunk: the header rounded up to the alignment.
    uint32_t getChunkHeaderSize() const;

private:
    static constexpr uint32_t roundAlignment(uint32_t alignment)
    {
        uint32_t rounded = 4;
        while (rounded < alignment)
            rounded *= 2;
        return rounded;
    }
    static constexpr uint32_t roundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }
    static constexpr uint32_t roundElementSize(uint32_t size, uint32_t alignment)
    {
        uint32_t linkSize = uint32_t(sizeof(void*));
        return roundUp(roundUp(size > linkSize ? size : linkSize, 4), alignment);
    }

    void* m_freeHead = nullptr;
    uint32_t m_elementSize;
    uint32_t m_elementsPerChunk;
    uint32_t m_alignment;
    const char* m_name;
    void* m_chunks = nullptr; // newest chunk first
};

} // namespace Vudad
