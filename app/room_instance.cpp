/*
 * Builds a room's placed instances on entry and destroys the ones set aside when the room goes.
 */
#include "app/room_instance.h"

#include <vector>

#include "app/data/asset_records.h"
#include "app/object_manager.h"

RoomInstance::~RoomInstance()
{
    for (InstanceRecord* record : storedInstances)
        ObjectManager::DestroyRecord(record);
}

void RoomInstance::Populate(const RoomRecord& record)
{
    index = record.head.index;
    persistent = record.head.persistent > 0;
    std::vector<InstanceRecord*> placed;
    placed.reserve(record.instances.size());
    for (const RoomPlacedInstance& entry : record.instances) {
        if (InstanceRecord* made = createPlacedInstance(entry.object, entry, this))
            placed.push_back(made);
    }
    // Run in a second pass, so that a create event finds the other placed instances already made.
    for (InstanceRecord* made : placed)
        made->RunCreate();
}
