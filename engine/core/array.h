#pragma once

#include <cstdint>

#include "engine/core/element_storage.h"
#include "engine/platform/result.h"

namespace Vudad {

// A counted array whose storage is aligned to A (raised to alignof(T) where needed).
// Ownership: storage is owned unless bit 31 of m_count is set; borrowed storage (loaded
// cluster data) is never destroyed, freed or resized in place. Reset, resize and copy
// assignment always leave the array owning whatever it holds.
template <typename T, uint32_t A = 4>
class PArray
{
public:
    uint32_t m_count = 0; // bits 0-30 the count, bit 31 borrowed
    T* m_els = nullptr;   // null when the count is 0

    PArray() = default;
    PArray(const PArray& other) { *this = other; } // empty when the copy cannot be allocated
    ~PArray() { reset(); }

    // An owned copy; when it cannot be allocated the array keeps its old contents.
    PArray& operator=(const PArray& other)
    {
        uint32_t count = other.getCount();
        T* block = static_cast<T*>(ElementStorage::allocateCopy(other.m_els, count, count, ops()));
        if (block || count == 0)
            setStorage(block, count);
        return *this;
    }

    uint32_t getCount() const { return m_count & kArrayCountMask; }

    // Adopts storage with the count word exactly as given (the caller picks the ownership
    // bit); the old storage is released when owned and different from the new.
    void setStorage(T* storage, uint32_t countWord)
    {
        if (storage != m_els)
            ElementStorage::release(m_els, m_count, ops());
        m_els = storage;
        m_count = countWord;
    }

    // Points at storage the array will never free. A negative count changes nothing.
    PResult setExternalStorage(T* storage, int count)
    {
        if (count >= 0)
            setStorage(storage, uint32_t(count) | kArrayNotOwned);
        return Result::Ok;
    }

    // Keeps the first min(old, new) elements and default-constructs the rest. The same count word
    // returns at once, so a borrowed array of the same count becomes owned. Result::OutOfMemory
    // when the block cannot be allocated (the array unchanged); Result::InvalidArgument for a count
    // that does not fit in 31 bits.
    PResult resize(uint32_t count)
    {
        if (count == m_count)
            return Result::Ok;
        if (count > kArrayCountMask)
            return Result::InvalidArgument;
        uint32_t kept = count < getCount() ? count : getCount();
        T* block = static_cast<T*>(ElementStorage::allocateCopy(m_els, kept, count, ops()));
        if (!block && count != 0)
            return Result::OutOfMemory;
        setStorage(block, count);
        return Result::Ok;
    }

    // Destroys and frees owned contents; borrowed storage is only forgotten.
    void reset()
    {
        ElementStorage::release(m_els, m_count, ops());
        m_els = nullptr;
        m_count = 0;
    }

    // Element operations on raw blocks of this array's element type.
    static void constructElements(T* block, uint32_t count) { ElementStorage::constructElements(block, count, ops()); }
    static void copyElements(T* destination, const T* source, uint32_t count)
    {
        ElementStorage::copyElements(destination, source, count, ops());
    }
    static void deleteElements(T* block, uint32_t count) { ElementStorage::deleteElements(block, count, ops()); }

private:
    static constexpr const PElementOps& ops() { return kElementOps<T, A>; }
};

} // namespace Vudad
