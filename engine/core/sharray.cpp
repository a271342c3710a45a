#include "engine/core/sharray.h"

#include <cstring>

namespace Vudad::SharrayStorage {

namespace {

size_t slotSize(const PElementOps& ops)
{
    return ops.size > sizeof(void*) ? ops.size : sizeof(void*);
}

void writeSlotPointer(unsigned char* slot, void* storage, const PElementOps& ops)
{
    std::memset(slot, 0, slotSize(ops));
    std::memcpy(slot, &storage, sizeof(storage));
}

// Destroys the current contents when owned: the inline element in place, a block with
// its elements. The slot bytes are left for the caller.
void releaseCurrent(uint32_t countWord, unsigned char* slot, const PElementOps& ops)
{
    void* current = getStorage(countWord, slot);
    if (current == slot) {
        if ((countWord & kArrayNotOwned) == 0)
            ElementStorage::destroyElements(slot, 1, ops);
    } else {
        ElementStorage::release(current, countWord, ops);
    }
}

} // namespace

void* getStorage(uint32_t countWord, const unsigned char* slot)
{
    uint32_t count = countWord & kArrayCountMask;
    if (count == 0)
        return nullptr;
    if (count == 1)
        return const_cast<unsigned char*>(slot);
    void* block;
    std::memcpy(&block, slot, sizeof(block));
    return block;
}

// Adopting the slot itself takes whatever the slot holds as the element.
void setStorage(uint32_t& countWord, unsigned char* slot, void* storage, uint32_t newCountWord, const PElementOps& ops)
{
    if (storage != getStorage(countWord, slot))
        releaseCurrent(countWord, slot, ops);
    if (storage != slot)
        writeSlotPointer(slot, storage, ops);
    countWord = newCountWord;
}

// Makes the array own count elements: the first `kept` copied from source (which may lie
// in the current storage), the rest default-constructed.
PResult install(uint32_t& countWord, unsigned char* slot, const void* source, uint32_t kept, uint32_t count,
                const PElementOps& ops)
{
    if (count > kArrayCountMask)
        return Result::InvalidArgument;
    if (count >= 2) {
        void* block = ElementStorage::allocateCopy(source, kept, count, ops);
        if (!block)
            return Result::OutOfMemory;
        setStorage(countWord, slot, block, count, ops);
        return Result::Ok;
    }
    uint32_t oldCountWord = countWord;
    if (count == 1 && kept == 1 && source == slot && (oldCountWord & kArrayCountMask) <= 1) {
        countWord = 1; // the element already sits in the slot
        return Result::Ok;
    }
    // A block's address is taken out of the slot before the new element overwrites it,
    // and the block is released only after the copy, since the source may lie inside it.
    void* oldStorage = getStorage(oldCountWord, slot);
    if (oldStorage == slot)
        releaseCurrent(oldCountWord, slot, ops);
    std::memset(slot, 0, slotSize(ops));
    if (count == 1) {
        if (kept == 1)
            ElementStorage::copyElements(slot, source, 1, ops);
        else
            ElementStorage::constructElements(slot, 1, ops);
    }
    if (oldStorage != slot)
        ElementStorage::release(oldStorage, oldCountWord, ops);
    countWord = count;
    return Result::Ok;
}

PResult resize(uint32_t& countWord, unsigned char* slot, uint32_t count, const PElementOps& ops)
{
    if (count == countWord)
        return Result::Ok;
    uint32_t current = countWord & kArrayCountMask;
    return install(countWord, slot, getStorage(countWord, slot), count < current ? count : current, count, ops);
}

PResult setExternalStorage(uint32_t& countWord, unsigned char* slot, void* storage, int count, const PElementOps& ops)
{
    if (count < 0)
        return Result::InvalidArgument;
    if (count == 1)
        return install(countWord, slot, storage, storage ? 1 : 0, 1, ops);
    setStorage(countWord, slot, count != 0 ? storage : nullptr, uint32_t(count) | kArrayNotOwned, ops);
    return Result::Ok;
}

void reset(uint32_t& countWord, unsigned char* slot, const PElementOps& ops)
{
    releaseCurrent(countWord, slot, ops);
    std::memset(slot, 0, slotSize(ops));
    countWord = 0;
}

} // namespace Vudad::SharrayStorage
