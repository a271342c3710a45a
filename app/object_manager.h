#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "gml/instance_record.h"

// Every live GML instance of the running game, held through its record: ids are given here and
// instances found by id. Made by the loading thread, which installs it as the runtime's object
// manager. Records come from the runtime's record pool and go back to it. Main
// thread only.
class ObjectManager final : public gml::IObjectManager
{
public:
    // The id handed out last; the first instance gets the next one.
    static constexpr int32_t kIdsBefore = 120000;

    ObjectManager() = default;
    // Destroys every registered instance through its object and returns the records.
    ~ObjectManager() override;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // Takes a record, attaches it to the instance, gives a negative id the next id, fills the
    // record from the object's record and registers it. Null for a null instance, or when the
    // record pool is empty (logged); the instance is then left as it was.
    InstanceRecord* AddInstance(gml::GMLObjectInstance* instance, RoomInstance* room) override;
    InstanceRecord* FindInstance(int32_t id) override;
    // Takes the record out of the lists and the id map and returns it to the pool. Its instance
    // is left to its object.
    void RemoveInstance(InstanceRecord* record);

    int32_t nextId() const { return m_nextId; }

    // The frame's update and draw, and the destruction of deactivated instances: nothing to do
    // until the instances have their update and draw orders.
    void Draw() {}
    void Update(double elapsedSeconds) {}
    void ClearDeactivated() {}

private:
    // In object-index order; equal indices keep their order of arrival.
    std::list<InstanceRecord*> m_updateList;
    std::map<int32_t, InstanceRecord*> m_idMap;
    int32_t m_nextId = kIdsBefore;
};
