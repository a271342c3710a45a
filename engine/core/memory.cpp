#include "engine/core/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Vudad {

namespace {

constexpr uintptr_t kWord = sizeof(void*);

uintptr_t systemPointerSlot(uintptr_t userBlock)
{
    return (userBlock - kWord) & ~(kWord - 1);
}

// The system block of malloc or calloc, with the user block aligned inside it and its system
// pointer kept just below.
void* placeBlock(void* (*system)(size_t), size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (size > SIZE_MAX - alignment - kWord)
        return nullptr;
    void* block = system(size + alignment + kWord);
    if (!block)
        return nullptr;
    uintptr_t user = (reinterpret_cast<uintptr_t>(block) + kWord + alignment - 1) & ~(uintptr_t(alignment) - 1);
    // memcpy: the slot is only pointer-aligned when malloc's own alignment is.
    std::memcpy(reinterpret_cast<void*>(systemPointerSlot(user)), &block, sizeof(block));
    return reinterpret_cast<void*>(user);
}

} // namespace

void* engineAllocate(size_t size, size_t alignment)
{
    return placeBlock([](size_t bytes) { return malloc(bytes); }, size, alignment);
}

void* engineAllocateZeroed(size_t size, size_t alignment)
{
    return placeBlock([](size_t bytes) { return calloc(bytes, 1); }, size, alignment);
}

void* engineNew(size_t size)
{
    return engineAllocate(size, 16);
}

void engineFree(void* block)
{
    if (!block)
        return;
    void* system;
    std::memcpy(&system, reinterpret_cast<void*>(systemPointerSlot(reinterpret_cast<uintptr_t>(block))),
                sizeof(system));
    free(system);
}

void engineDelete(void* block)
{
    engineFree(block);
}

} // namespace Vudad
