#pragma once

#include <cstdint>

#include "engine/platform/assertion.h"
#include "gml/payloads.h"

// The shared records through which values name sprites, backgrounds and rooms, and the
// per-index tables that hand out one record per index.

namespace gml {

// A reference-counted sprite or background index. Sprite and background values hold one
// reference each, a filled table slot one more; the last release deletes the record.
struct ResourceHandle
{
    int32_t refCount = 0;
    int32_t index;

    explicit ResourceHandle(int32_t resourceIndex) : index(resourceIndex) {}
    void addRef() { ++refCount; }
    void release()
    {
        VUDAD_ASSERT(refCount > 0);
        if (--refCount == 0)
            delete this;
    }
};

// Slots 0..Size-1 of records made on first use. A filled slot owns its record: a handle slot
// holds one reference, a room slot the record itself.
template <class Record, int32_t Size> class ResourceTable
{
public:
    static constexpr int32_t kSize = Size;

    bool contains(int32_t index) const { return index >= 0 && index < Size; }
    // The slot's record; null when empty or outside the table.
    Record* at(int32_t index) const { return contains(index) ? m_slots[index] : nullptr; }
    // Fills an empty slot of the table; the table takes over the caller's reference.
    void store(int32_t index, Record* record);
    // Gives up what every slot holds and empties it.
    void clear();

private:
    Record* m_slots[Size] = {};
};

using SpriteTable = ResourceTable<ResourceHandle, 844>;
using BackgroundTable = ResourceTable<ResourceHandle, 304>;
using RoomTable = ResourceTable<IndexRecord, 164>;

extern SpriteTable SpriteHandleTable;
extern BackgroundTable IndexHandleTable;
extern RoomTable RoomRefTable;

// A new handle of the index with one reference taken (count 1).
ResourceHandle* NewSpriteHandle(int32_t index);
// The table's handle of a sprite 0..843 or background 0..303, made on first use; null outside.
ResourceHandle* GetSpriteHandle(int32_t index);
ResourceHandle* GetBackgroundHandle(int32_t index);

IndexRecord* NewRoomRef(int32_t index);
// The one record of a room 0..163, made on first use; null outside. Room values share it.
IndexRecord* GetRoomRef(int32_t index);

} // namespace gml
