/*
 * Hands out shared records for sprites, backgrounds and rooms, making each on the first request
 * for its index and keeping it in a table until clear. Handles are counted, while room records
 * belong to their table alone.
 */
#include "gml/resource_handles.h"

namespace gml {

namespace {

void giveUp(ResourceHandle* handle)
{
    handle->release();
}

void giveUp(IndexRecord* record)
{
    delete record;
}

template <class Table, class Make> auto* getOrMake(Table& table, int32_t index, Make make)
{
    // Tested first because at answers null for an empty slot as well. The cast gives this return
    // the same pointer type as the last one, which auto* needs.
    if (!table.contains(index))
        return decltype(make(index))(nullptr);
    if (!table.at(index))
        table.store(index, make(index));
    return table.at(index);
}

} // namespace

template <class Record, int32_t Size> void ResourceTable<Record, Size>::store(int32_t index, Record* record)
{
    VUDAD_ASSERT_MSG(contains(index) && !m_slots[index], "only an empty slot of the table is filled");
    m_slots[index] = record;
}

template <class Record, int32_t Size> void ResourceTable<Record, Size>::clear()
{
    for (Record*& slot : m_slots) {
        // A handle still referenced elsewhere outlives this and a later request makes a second one
        // for its index; a room record is deleted at once, so no pointer to it may be used
        // afterwards.
        if (slot)
            giveUp(slot);
        slot = nullptr;
    }
}

// The member definitions are visible only here, so every table type in use must be instantiated
// here.
template class ResourceTable<ResourceHandle, 844>;
template class ResourceTable<ResourceHandle, 304>;
template class ResourceTable<IndexRecord, 164>;

constinit SpriteTable SpriteHandleTable;
constinit BackgroundTable IndexHandleTable;
constinit RoomTable RoomRefTable;

ResourceHandle* NewSpriteHandle(int32_t index)
{
    ResourceHandle* handle = new ResourceHandle(index);
    // The count starts at 0; this first reference is the one a table slot takes over.
    handle->addRef();
    return handle;
}

ResourceHandle* GetSpriteHandle(int32_t index)
{
    return getOrMake(SpriteHandleTable, index, NewSpriteHandle);
}

ResourceHandle* GetBackgroundHandle(int32_t index)
{
    return getOrMake(IndexHandleTable, index, NewSpriteHandle);
}

IndexRecord* NewRoomRef(int32_t index)
{
    return new IndexRecord{index};
}

IndexRecord* GetRoomRef(int32_t index)
{
    return getOrMake(RoomRefTable, index, NewRoomRef);
}

} // namespace gml
