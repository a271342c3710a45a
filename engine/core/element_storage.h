#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

namespace Vudad {

// Count word of PArray and PSharray: the low 31 bits count the elements; the top bit
// marks storage the container borrows (cluster data) and must never free or destroy.
constexpr uint32_t kArrayCountMask = 0x7fffffff;
constexpr uint32_t kArrayNotOwned = 0x80000000;

// What the containers need to know about an element type. The loops live in one
// non-template place; a null callback means the trivial behaviour (zero fill, byte copy,
// nothing to destroy), so plain element types instantiate no code at all.
struct PElementOps
{
    uint32_t size;
    uint32_t alignment; // of the storage block
    void (*construct)(void* block, uint32_t count);
    void (*copy)(void* destination, const void* source, uint32_t count);
    void (*destroy)(void* block, uint32_t count);
};

template <typename T>
struct PElementCallbacks
{
    static void construct(void* block, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            new (static_cast<T*>(block) + i) T();
    }
    static void copy(void* destination, const void* source, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            new (static_cast<T*>(destination) + i) T(static_cast<const T*>(source)[i]);
    }
    static void destroy(void* block, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            static_cast<T*>(block)[i].~T();
    }
};

// The storage alignment is the container's alignment A, raised to the element's own
// where a native pointer inside it needs more than A.
template <typename T, uint32_t A>
inline constexpr PElementOps kElementOps = {
    sizeof(T),
    A > alignof(T) ? A : uint32_t(alignof(T)),
    std::is_trivially_default_constructible_v<T> ? nullptr : &PElementCallbacks<T>::construct,
    std::is_trivially_copy_constructible_v<T> ? nullptr : &PElementCallbacks<T>::copy,
    std::is_trivially_destructible_v<T> ? nullptr : &PElementCallbacks<T>::destroy,
};

namespace ElementStorage {

void constructElements(void* block, uint32_t count, const PElementOps& ops);
void copyElements(void* destination, const void* source, uint32_t count, const PElementOps& ops);
void destroyElements(void* block, uint32_t count, const PElementOps& ops);

// Destroys count elements, then frees the block; a null block does nothing.
void deleteElements(void* block, uint32_t count, const PElementOps& ops);

// Destroys and frees storage described by a count word, unless it is borrowed or null.
void release(void* storage, uint32_t countWord, const PElementOps& ops);

// A new block of count elements: the first `kept` copied from source, the rest
// default-constructed. Null when count is 0 or the block cannot be allocated.
void* allocateCopy(const void* source, uint32_t kept, uint32_t count, const PElementOps& ops);

} // namespace ElementStorage

} // namespace Vudad
