/*
 * Keeps two chains: chunks, linked through their headers, and free elements, linked through their
 * own first bytes. Growing carves a chunk and threads its elements onto the free chain, where
 * allocation pops and freeing pushes. Elements threaded in from an owner's memory belong to no
 * chunk, so releasing the pool forgets them without freeing that memory.
 */
#include "engine/core/free_list.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/memory.h"

namespace Vudad {

namespace {

struct PChunkHeader
{
    void* next;
    void* first;
    uint32_t count;
};

// Elements are only as aligned as the pool, so link words go through memcpy.
void setNextFree(void* element, void* next)
{
    std::memcpy(element, &next, sizeof(next));
}

PChunkHeader* header(void* chunk)
{
    return static_cast<PChunkHeader*>(chunk);
}

} // namespace

void* PFreeList::getNextFree(const void* element)
{
    void* next;
    std::memcpy(&next, element, sizeof(next));
    return next;
}

uint32_t PFreeList::getChunkHeaderSize() const
{
    // With 8-byte pointers the 24-byte header takes 32 bytes at alignment 16, so the first element
    // is aligned too.
    return roundUp(uint32_t(sizeof(PChunkHeader)), m_alignment);
}

void* PFreeList::allocate()
{
    if (!m_freeHead)
        grow(m_elementsPerChunk);
    void* element = m_freeHead;
    if (element)
        m_freeHead = getNextFree(element);
    return element;
}

void* PFreeList::free(void* element)
{
    if (element) {
        setNextFree(element, m_freeHead);
        m_freeHead = element;
    }
    return element;
}

bool PFreeList::grow(uint32_t count)
{
    if (count == 0)
        return false;
    size_t headerSize = getChunkHeaderSize();
    // Dividing the available size, rather than multiplying by count, keeps the check itself from
    // overflowing.
    if (count > (SIZE_MAX - headerSize) / m_elementSize)
        return false;
    size_t blockAlignment = m_alignment > alignof(PChunkHeader) ? m_alignment : alignof(PChunkHeader);
    void* chunk = engineAllocate(headerSize + size_t(count) * m_elementSize, blockAlignment);
    if (!chunk)
        return false;
    void* first = static_cast<char*>(chunk) + headerSize;
    new (chunk) PChunkHeader{m_chunks, first, count};
    m_chunks = chunk;
    addElements(first, count);
    return true;
}

PResult PFreeList::addElements(void* first, uint32_t count)
{
    if (count == 0)
        return Result::Ok;
    if (!first)
        return Result::NullPointer;
    char* element = static_cast<char*>(first);
    // Links each element but the last to its neighbour; the last then takes the old head. Three
    // elements of 16 bytes chain as 0, 16, 32, old head.
    for (uint32_t i = 1; i < count; ++i, element += m_elementSize)
        setNextFree(element, element + m_elementSize);
    setNextFree(element, m_freeHead);
    m_freeHead = first;
    return Result::Ok;
}

void PFreeList::releaseAll()
{
    while (m_chunks) {
        // The link lives inside the block, so it is read before the block is freed.
        void* next = header(m_chunks)->next;
        engineFree(m_chunks);
        m_chunks = next;
    }
    m_freeHead = nullptr;
}

PResult PFreeList::absorb(PFreeList& other)
{
    if (other.m_elementSize != m_elementSize)
        return Result::InvalidArgument;
    if (&other == this)
        return Result::Ok;
    while (other.m_chunks) {
        void* chunk = other.m_chunks;
        other.m_chunks = header(chunk)->next;
        header(chunk)->next = m_chunks;
        m_chunks = chunk;
    }
    // Pushing one by one puts the absorbed elements in front of this pool's own, in reverse order.
    while (other.m_freeHead) {
        void* element = other.m_freeHead;
        other.m_freeHead = getNextFree(element);
        free(element);
    }
    return Result::Ok;
}

void PFreeList::insertAfter(void* element, void* predecessor)
{
    if (!element)
        return;
    if (!predecessor) {
        free(element);
        return;
    }
    setNextFree(element, getNextFree(predecessor));
    setNextFree(predecessor, element);
}

} // namespace Vudad
