/*
 * Registers instances through pooled records, kept in a list sorted by object index and a map from
 * id to record. AddInstance files a record in the list and, if its id is free there, in the map.
 * RemoveInstance undoes both before the block returns to the pool, so a later lookup cannot reach
 * a freed record.
 */
#include "app/object_manager.h"

#include <new>

#include "app/data/asset_records.h"
#include "engine/core/log.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/pools.h"

ObjectManager::~ObjectManager()
{
    for (InstanceRecord* record : m_updateList) {
        if (gml::GMLObjectInstance* instance = record->instance)
            instance->object()->destroyInstance(instance);
        // The record was built by placement new in a pool block, so its destructor is called by
        // hand before the block goes back.
        record->~InstanceRecord();
        gml::GMLPools::freeRecord(record);
    }
}

InstanceRecord* ObjectManager::AddInstance(gml::GMLObjectInstance* instance, RoomInstance* room)
{
    if (!instance)
        return nullptr;
    void* block = gml::GMLPools::allocRecord();
    if (!block) {
        Vudad::printMessage(Vudad::MessageError,
                            "ObjectManager: no instance record left, an instance of object %d is not made\n",
                            instance->objectIndex());
        return nullptr;
    }
    InstanceRecord* record = new (block) InstanceRecord;
    instance->attachRecord(record);
    // The counter is raised first, so the first id given is 120001; an id of 0 or more is kept.
    if (instance->id() < 0)
        instance->setId(++m_nextId);
    // A null room stands for the room manager's current room, and there is none before rooms run.
    record->Fill(gml::objectRecordOrBlank(instance->objectIndex()), room, instance);

    auto after = m_updateList.begin();
    // Passing equal indices too puts a newcomer last among its own: 5 added to 2, 5, 9 lands
    // between 5 and 9.
    while (after != m_updateList.end() && (*after)->objectIndex <= record->objectIndex)
        ++after;
    m_updateList.insert(after, record);
    m_idMap.emplace(record->id, record); // an id already listed keeps its record
    return record;
}

InstanceRecord* ObjectManager::FindInstance(int32_t id)
{
    if (id < 0)
        return nullptr;
    auto found = m_idMap.find(id);
    return found == m_idMap.end() ? nullptr : found->second;
}

void ObjectManager::RemoveInstance(InstanceRecord* record)
{
    m_updateList.remove(record);
    // The map may hold another record under the same id, and that entry must stay.
    if (auto listed = m_idMap.find(record->id); listed != m_idMap.end() && listed->second == record)
        m_idMap.erase(listed);
    record->~InstanceRecord();
    gml::GMLPools::freeRecord(record);
}
