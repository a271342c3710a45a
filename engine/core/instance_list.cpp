/*
 * Manages a block of equal slots holding objects of one class, and walks a cluster's blocks object
 * by object. Removing an object turns its slot into a link of an address-ordered chain that runs
 * through the block itself. Lookup, clearing and iteration depend on that order: they follow the
 * chain alongside the slots and so tell removed from live without a flag per slot. The iterator
 * passes over lists that do not match and rests on a live object or at the end.
 */
#include "engine/core/instance_list.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/class_descriptor.h"
#include "engine/core/cluster.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"

namespace Vudad {

namespace {

uintptr_t addressOf(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

} // namespace

PInstanceList* PInstanceList::fromWorldLink(PDoubleLink* link)
{
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
    return reinterpret_cast<PInstanceList*>(reinterpret_cast<char*>(link) - offsetof(PInstanceList, m_worldLink));
    _Pragma("GCC diagnostic pop")
}

// With 0 elements per chunk the pool allocates nothing by itself; it only threads links through
// slots that lie in m_storage.
PInstanceList::PInstanceList(PCluster* cluster, PClassDescriptor* descriptor)
    : m_deletedSlots(descriptor->getSize(), 0, descriptor->getAlignment(), descriptor->getName()),
      m_cluster(cluster),
      m_class(descriptor)
{
}

uint32_t PInstanceList::getSlotSize() const
{
    return m_class->getSize();
}

bool PInstanceList::setStorage(uint32_t count, uint32_t length, void* block)
{
    if (uint64_t(count) * getSlotSize() > length)
        return false;
    if (count > 1 && (m_class->getFlags() & ClassFlags::Header))
        return false;
    void* storage = block;
    if (!storage && length != 0) {
        storage = engineAllocate(length, m_class->getAlignment());
        if (!storage)
            return false;
    }
    // The new block is secured before the old one goes, so a failed allocation leaves the list as
    // it was. clear must run before m_ownsStorage changes, since the flag still describes the old
    // block.
    clear();
    m_storage = static_cast<unsigned char*>(storage);
    m_firstObject = m_storage ? reinterpret_cast<PBase*>(m_storage + m_class->m_offsetToBaseInAllocatedBlock) : nullptr;
    m_slotCount = count;
    // No constructor runs here, yet all slots count as live: they need objects before clear or
    // removeObject destructs them. With 3 slots of 40 bytes in a length of 128, 8 bytes are spare.
    m_liveCount = count;
    m_spareBytes = length - count * getSlotSize();
    m_ownsStorage = block == nullptr;
    return true;
}

bool PInstanceList::containsAddress(const void* address) const
{
    uintptr_t start = addressOf(m_storage);
    return m_storage && addressOf(address) >= start && addressOf(address) - start < uint64_t(m_slotCount) * getSlotSize();
}

bool PInstanceList::isSlotDeleted(const void* slot) const
{
    // The chain is in address order, so the walk stops at the first slot past it.
    for (const void* deleted = getFirstDeletedSlot(); deleted && addressOf(deleted) <= addressOf(slot);
         deleted = PFreeList::getNextFree(deleted)) {
        if (deleted == slot)
            return true;
    }
    return false;
}

PResult PInstanceList::removeObject(PBase* object)
{
    if (!object)
        return Result::NullPointer;
    // With storage at 1000, slots of 48 bytes and an object offset of 16, object 1064 gives slot
    // 1048, which is 48 past the start and so the second slot.
    auto* slot = reinterpret_cast<unsigned char*>(object) - m_class->m_offsetToBaseInAllocatedBlock;
    if (!containsAddress(slot))
        return Result::InvalidArgument;
    if ((slot - m_storage) % getSlotSize() != 0)
        return Result::WrongType;
    if (isSlotDeleted(slot))
        return Result::AlreadyExists;
    // Tested before the destructor runs, so a refused object stays intact.
    if (getSlotSize() < sizeof(void*)) {
        printMessage(MessageWarning, "Class '%s' is smaller than a slot link and its objects cannot be removed\n",
                     m_class->getName());
        return Result::NotSupported;
    }
    // Destruction comes first because the chain link then overwrites the slot's first bytes.
    if (m_objectsConstructed)
        m_class->destructInPlace(object);

    // Finds the last removed slot below this one, so that linking after it keeps the chain
    // ascending; null puts the slot at the head.
    void* predecessor = nullptr;
    for (void* deleted = getFirstDeletedSlot(); deleted && addressOf(deleted) < addressOf(slot);
         deleted = PFreeList::getNextFree(deleted))
        predecessor = deleted;
    m_deletedSlots.insertAfter(slot, predecessor);
    --m_liveCount;
    return Result::Ok;
}

PBase* PInstanceList::getSlotObject(uint32_t index) const
{
    return reinterpret_cast<PBase*>(m_storage + uint64_t(index) * getSlotSize() + m_class->m_offsetToBaseInAllocatedBlock);
}

PBase* PInstanceList::getObject(uint32_t index) const
{
    if (index >= m_slotCount || isSlotDeleted(m_storage + uint64_t(index) * getSlotSize()))
        return nullptr;
    return getSlotObject(index);
}

void PInstanceList::clear()
{
    if (m_objectsConstructed) {
        // The chain ascends as the loop does, so one pointer is enough: it advances whenever the
        // loop meets a removed slot, whose object must not be destructed again.
        const void* nextDeleted = getFirstDeletedSlot();
        for (uint32_t i = 0; i < m_slotCount; ++i) {
            unsigned char* slot = m_storage + uint64_t(i) * getSlotSize();
            if (slot == nextDeleted) {
                nextDeleted = PFreeList::getNextFree(nextDeleted);
                continue;
            }
            m_class->destructInPlace(getSlotObject(i));
        }
    }
    if (m_ownsStorage)
        engineFree(m_storage);
    m_storage = nullptr;
    m_firstObject = nullptr;
    m_instanceExtraData = nullptr;
    m_slotCount = 0;
    m_liveCount = 0;
}

bool PLoadBlock::containsAddress(const void* address) const
{
    uintptr_t start = addressOf(m_dataStart);
    return addressOf(address) >= start && addressOf(address) - start < m_used;
}

PClusterObjectIterator::PClusterObjectIterator(const PCluster& cluster, const PClassDescriptor* wanted)
    : m_listHead(nullptr), m_list(cluster.getInstanceLists().getFirst()), m_wanted(wanted)
{
    // The lists form a ring, and the link before the first one is the ring's head, where
    // stepToNextList recognises the end.
    if (m_list)
        m_listHead = m_list->getPrevious();
    seekMatchingList();
}

PBase* PClusterObjectIterator::getObject() const
{
    if (!m_list || m_remaining == 0)
        return nullptr;
    return reinterpret_cast<PBase*>(m_slot + m_objectOffset);
}

bool PClusterObjectIterator::currentListMatches() const
{
    // The end counts as a match so that the seek loop stops there; a null wanted class matches no
    // list and runs to it.
    if (!m_list)
        return true;
    return m_wanted && m_list->m_class->isTypeOf(*m_wanted) && m_list->m_liveCount != 0;
}

void PClusterObjectIterator::skipDeletedSlots()
{
    while (m_remaining != 0 && m_slot == m_nextDeleted) {
        m_nextDeleted = PFreeList::getNextFree(m_nextDeleted);
        m_slot += m_stride;
        --m_remaining;
    }
}

void PClusterObjectIterator::clearPosition()
{
    m_list = nullptr;
    m_slot = nullptr;
    m_nextDeleted = nullptr;
    m_stride = 0;
    m_remaining = 0;
    m_objectOffset = 0;
}

void PClusterObjectIterator::startList()
{
    m_slot = m_list->m_storage;
    m_nextDeleted = m_list->getFirstDeletedSlot();
    m_stride = m_list->getSlotSize();
    m_remaining = m_list->m_slotCount;
    m_objectOffset = m_list->m_class->m_offsetToBaseInAllocatedBlock;
    skipDeletedSlots();
}

void PClusterObjectIterator::stepToNextList()
{
    PDoubleLink* next = m_list->getNext();
    m_list = next == m_listHead ? nullptr : static_cast<PInstanceList*>(static_cast<PSimpleDoubleListElement<PInstanceList>*>(next));
}

void PClusterObjectIterator::seekMatchingList()
{
    while (!currentListMatches())
        stepToNextList();
    if (m_list)
        startList();
    else
        clearPosition();
}

void PClusterObjectIterator::advanceToMatchingList()
{
    if (!m_list)
        return;
    stepToNextList();
    seekMatchingList();
}

void PClusterObjectIterator::next()
{
    if (m_remaining == 0)
        return;
    --m_remaining;
    m_slot += m_stride;
    skipDeletedSlots();
    // Checked after the skip, since the rest of a list may consist of removed slots.
    if (m_remaining == 0)
        advanceToMatchingList();
}

} // namespace Vudad
