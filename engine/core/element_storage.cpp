/*
 * Builds, copies, destroys and frees blocks of elements whose type is known only through a
 * PElementOps, falling back to plain byte work where a callback is null.
 */
#include "engine/core/element_storage.h"

#include <cstring>

#include "engine/core/memory.h"

namespace Vudad::ElementStorage {

void constructElements(void* block, uint32_t count, const PElementOps& ops)
{
    if (count == 0)
        return;
    if (ops.construct)
        ops.construct(block, count);
    else
        std::memset(block, 0, size_t(count) * ops.size);
}

void copyElements(void* destination, const void* source, uint32_t count, const PElementOps& ops)
{
    if (count == 0)
        return;
    if (ops.copy)
        ops.copy(destination, source, count);
    else
        std::memmove(destination, source, size_t(count) * ops.size);
}

void destroyElements(void* block, uint32_t count, const PElementOps& ops)
{
    if (ops.destroy && count != 0)
        ops.destroy(block, count);
}

void deleteElements(void* block, uint32_t count, const PElementOps& ops)
{
    if (!block)
        return;
    destroyElements(block, count, ops);
    engineFree(block);
}

void release(void* storage, uint32_t countWord, const PElementOps& ops)
{
    // A word of 0x80000003 means three borrowed elements, which stay untouched; 0x00000003
    // destroys three and frees the block.
    if ((countWord & kArrayNotOwned) == 0)
        deleteElements(storage, countWord & kArrayCountMask, ops);
}

void* allocateCopy(const void* source, uint32_t kept, uint32_t count, const PElementOps& ops)
{
    if (count == 0)
        return nullptr;
    void* block = engineAllocate(size_t(count) * ops.size, ops.alignment);
    if (!block)
        return nullptr;
    // kept must not exceed count, or count - kept wraps. Keeping 2 of 5 elements of 8 bytes,
    // construction starts at byte 16 and makes 3.
    copyElements(block, source, kept, ops);
    constructElements(static_cast<char*>(block) + size_t(kept) * ops.size, count - kept, ops);
    return block;
}

} // namespace Vudad::ElementStorage
