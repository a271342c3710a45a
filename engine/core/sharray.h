#pragma once

#include <cstdint>

#include "engine/core/element_storage.h"
#include "engine/platform/result.h"

namespace Vudad {

// Slot logic of PSharray, shared by every element type. `slot` is the m_u bytes.
namespace SharrayStorage {

void* getStorage(uint32_t countWord, const unsigned char* slot);
void setStorage(uint32_t& countWord, unsigned char* slot, void* storage, uint32_t newCountWord, const PElementOps& ops);
PResult install(uint32_t& countWord, unsigned char* slot, const void* source, uint32_t kept, uint32_t count,
                const PElementOps& ops);
PResult resize(uint32_t& countWord, unsigned char* slot, uint32_t count, const PElementOps& ops);
PResult setExternalStorage(uint32_t& countWord, unsigned char* slot, void* storage, int count, const PElementOps& ops);
void reset(uint32_t& countWord, unsigned char* slot, const PElementOps& ops);

} // namespace SharrayStorage

// A counted array that keeps a single element inline: count 0 leaves the slot null,
// count 1 stores the element in m_u itself, two or more put the address of a heap block
// (alignment 4, or the element's own where larger) in m_u.
// Ownership as in PArray (bit 31 of m_count = borrowed); an owned inline element is
// destroyed with the array, a borrowed block is never freed.
template <typename T>
class PSharray
{
    static constexpr uint32_t kSlotSize = sizeof(T) > sizeof(void*) ? sizeof(T) : sizeof(void*);
    static constexpr uint32_t kSlotAlignment = alignof(T) > alignof(void*) ? alignof(T) : alignof(void*);

public:
    uint32_t m_count = 0;                          // bits 0-30 the count, bit 31 borrowed
    alignas(kSlotAlignment) unsigned char m_u[kSlotSize] = {}; // the element, or the block address

    PSharray() = default;
    PSharray(const PSharray& other) { *this = other; } // empty when the copy cannot be allocated
    ~PSharray() { reset(); }

    // An owned copy; when it cannot be allocated the array keeps its old contents.
    PSharray& operator=(const PSharray& other)
    {
        SharrayStorage::install(m_count, m_u, other.getStorage(), other.getCount(), other.getCount(), ops());
        return *this;
    }

    uint32_t getCount() const { return m_count & kArrayCountMask; }

    // The heap block (count above 1), the slot's own address (count 1) or null.
    T* getStorage() { return static_cast<T*>(SharrayStorage::getStorage(m_count, m_u)); }
    const T* getStorage() const { return static_cast<const T*>(SharrayStorage::getStorage(m_count, m_u)); }

    // Count 2 or more: a new owned block holding copies of the source elements, the array
    // untouched (null when it cannot be allocated). Count below 2: the array itself is
    // given the copy (its old contents released) and the slot's address is returned,
    // so a following setStorage(slot, count) finds nothing to free.
    T* allocateCopy(uint32_t count, const T* source)
    {
        uint32_t kept = source ? count : 0;
        if (count >= 2)
            return static_cast<T*>(ElementStorage::allocateCopy(source, kept, count, ops()));
        SharrayStorage::install(m_count, m_u, source, kept, count, ops());
        return reinterpret_cast<T*>(m_u);
    }

    // Adopts storage with the count word as given; the old storage is released when
    // owned and different from the new.
    void setStorage(T* storage, uint32_t countWord) { SharrayStorage::setStorage(m_count, m_u, storage, countWord, ops()); }

    // Count 1 copies the element into the slot (the slot itself stays in place); any other
    // count points at the caller's storage without owning it. 5 for a negative count.
    PResult setExternalStorage(T* storage, int count)
    {
        return SharrayStorage::setExternalStorage(m_count, m_u, storage, count, ops());
    }

    // Keeps the first min(old, new) elements, default-constructs the rest; the same count
    // word returns at once. 13 when a block cannot be allocated (the array unchanged).
    PResult resize(uint32_t count) { return SharrayStorage::resize(m_count, m_u, count, ops()); }

    // Releases owned contents; count 0, slot null.
    void reset() { SharrayStorage::reset(m_count, m_u, ops()); }

private:
    static constexpr const PElementOps& ops() { return kElementOps<T, 4>; }
};

} // namespace Vudad
