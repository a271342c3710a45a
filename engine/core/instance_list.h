#pragma once

#include <cstdint>

#include "engine/core/free_list.h"
#include "engine/core/simple_double_list.h"
#include "engine/platform/result.h"

namespace Vudad {

class PBase;
class PCluster;
class PClassDescriptor;

// One contiguous block of equally sized slots holding objects of exactly one class;
// objects of subclasses live in lists of their own. An object pointer is the slot address
// plus the class's m_offsetToBaseInAllocatedBlock (the object's handle).
//
// Deleted slots are never reused. Each one's first pointer-sized word links to the next
// deleted slot, in ascending address order (the free chain of m_deletedSlots, whose chunk
// list stays empty), so objects of a class smaller than a native pointer (8 bytes) cannot
// be removed one by one.
//
// Lists are nodes of their cluster's pool: only the cluster makes and destroys them.
class PInstanceList : public PSimpleDoubleListElement<PInstanceList>
{
public:
    // Unlinked, no storage, owns storage 1, objects constructed 1.
    PInstanceList(PCluster* cluster, PClassDescriptor* descriptor);
    PInstanceList(const PInstanceList&) = delete;
    PInstanceList& operator=(const PInstanceList&) = delete;

    // Gives the list count slots in length bytes: the block, or a new allocation at the
    // class's alignment when the block is null and length is not 0. The list is cleared
    // first. False when the slots do not fit in length, a header class is given more than
    // one slot, or the allocation fails.
    bool setStorage(uint32_t count, uint32_t length, void* block);
    // Result::NullPointer for null; Result::InvalidArgument outside the slots; Result::WrongType
    // not at an object's start; Result::AlreadyExists already removed; Result::NotSupported for a
    // class too small to chain its slot. Otherwise destructs the object (when objects are
    // constructed), chains its slot and returns 0.
    PResult removeObject(PBase* object);
    // The object of slot index; null past the slots or for a removed slot.
    PBase* getObject(uint32_t index) const;
    // Where the object of a slot below the slot count lies, removed or not.
    PBase* getSlotObject(uint32_t index) const;
    // Destructs every live object (when objects are constructed) and frees owned storage;
    // the deleted chain stays, so storage is only ever given to a fresh list.
    void clear();

    bool isSlotDeleted(const void* slot) const;
    // True when the address lies in [storage, storage + slot count × class size).
    bool containsAddress(const void* address) const;
    uint32_t getSlotSize() const;
    // Where the free chain of deleted slots starts (null when none is deleted).
    void* getFirstDeletedSlot() const { return m_deletedSlots.getFreeHead(); }

    // The list whose world link this is.
    static PInstanceList* fromWorldLink(PDoubleLink* link);

    PFreeList m_deletedSlots;
    PDoubleLink m_worldLink; // in the owner world's per-class list
    PCluster* m_cluster;
    PClassDescriptor* m_class;
    PBase* m_firstObject = nullptr;
    unsigned char* m_storage = nullptr;
    uint32_t m_slotCount = 0;
    uint32_t m_liveCount = 0;
    uint32_t m_spareBytes = 0; // storage length after the slots (array data of loaded objects)
    // A loaded list's per-object extra data its class asked for, in the spare bytes; else null.
    unsigned char* m_instanceExtraData = nullptr;
    uint8_t m_ownsStorage = 1;
    uint8_t m_objectsConstructed = 1;
};

// The header of one allocation holding a loaded cluster's data: the data area starts
// kHeaderSize bytes into the block; after it come the instance-list nodes handed to the
// cluster's node pool. Allocation is a bump within the first m_capacity bytes of the data
// area; the rest belongs to the loader.
struct PLoadBlock
{
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kAlignment = 32;

    PLoadBlock* m_next;
    unsigned char* m_dataStart;
    uint32_t m_capacity;
    uint32_t m_used;

    // True when the address lies in the used part of the data area.
    bool containsAddress(const void* address) const;
};

// Visits every live object of a wanted class and of its subclasses across the lists of one
// cluster, list by list in list order and slot by slot in address order. Exhausted, it has
// no object.
//
// The steps carry the names other parts of the program use for them: the constructor
// starts on the cluster's first list and seeks; startList positions on the first live
// slot of the current list; seekMatchingList goes from the current list (included) to the
// first matching one; advanceToMatchingList goes on from the list after it; next steps
// to the following live object.
class PClusterObjectIterator
{
public:
    PClusterObjectIterator(const PCluster& cluster, const PClassDescriptor* wanted);

    PBase* getObject() const;
    PInstanceList* getList() const { return m_list; }
    void next();

    // True at the end, or for a list of the wanted class or a subclass with live objects.
    bool currentListMatches() const;
    void startList();
    void seekMatchingList();
    void advanceToMatchingList();

private:
    void stepToNextList();
    void skipDeletedSlots();
    void clearPosition();

    unsigned char* m_slot = nullptr;
    const void* m_nextDeleted = nullptr;
    uint32_t m_stride = 0;
    uint32_t m_remaining = 0;
    int32_t m_objectOffset = 0;
    const PDoubleLink* m_listHead;
    PInstanceList* m_list;
    const PClassDescriptor* m_wanted;
};

} // namespace Vudad
