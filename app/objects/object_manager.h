#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "gml/instance_record.h"

class ByteStreamReader;
class ByteStreamWriter;

namespace shell {

class CollisionManager;
class TickManager;

// The tile layers of the current room, which the draw sweeps between the instances' depths.
class TileLayers
{
public:
    virtual ~TileLayers() = default;
    // Draws the layers whose depth d satisfies to <= d < from.
    virtual void DrawTiles(int32_t from, int32_t to) = 0;
};

// The rooms as the object manager reads them: the room new instances join, and whether a room
// change is pending, which stops the update. The room manager, above the objects, is the one.
class InstanceRooms
{
public:
    virtual ~InstanceRooms() = default;
    virtual RoomInstance* GetCurrentRoom() const = 0;
    virtual bool IsRoomChangePending() const = 0;
};

// Every live GML instance of the running game, held through its record: ids are given here,
// instances found by id, updated once per frame in object order and drawn in depth order, and
// moved in and out of rooms. Made by the loading thread, which installs it as the runtime's
// object manager. Records come from the runtime's record pool and go back to it. Main thread
// only.
//
// Events run during the passes may create, destroy, deactivate instances and change depths:
// the lists are walked by taking each node's successor after the call, and destroyed or
// deactivated records stay listed (skipped) until they are removed between passes.
class ObjectManager final : public gml::IObjectManager
{
public:
    using RecordList = std::list<InstanceRecord*>;

    // The id handed out last; the first instance gets the next one.
    static constexpr int32_t kIdsBefore = 120000;

    // The room manager answers the stop test and the current room; without one (tests of
    // instances alone) nothing stops and there is no current room.
    explicit ObjectManager(InstanceRooms* rooms = nullptr) : m_rooms(rooms) {}
    // Destroys the deactivated instances, then every registered one through its object, and
    // returns the records.
    ~ObjectManager() override;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    void SetTickManager(TickManager* ticks) { m_ticks = ticks; }
    // Instances of objects with a sprite or mask and collisions on get a body while they are
    // active; without a collision manager none does.
    void SetCollisionManager(CollisionManager* collisions) { m_collisions = collisions; }

    // Takes a record, attaches it to the instance, gives a negative id the next id, fills the
    // record from the object's record and registers it. Null for a null instance, or when the
    // record pool is empty or the last id was handed out (logged); the instance is then left as
    // it was.
    InstanceRecord* AddInstance(gml::GMLObjectInstance* instance, RoomInstance* room) override;
    InstanceRecord* FindInstance(int32_t id) override;
    // Takes the record out of the lists and the id map (the map's entry only when it is this
    // record), drops its sprite and returns it to the pool. Its instance is left to its object.
    void RemoveInstance(InstanceRecord* record) override;

    // Deactivation sets an instance aside: out of its object's lists, skipped by the passes,
    // still found by id.
    void DeactivateInstance(InstanceRecord* record);
    void ActivateInstance(InstanceRecord* record);
    // Destroys every deactivated instance without destroy event.
    void ClearDeactivated();
    RecordList CopyDeactivatedList() const { return m_deactivatedList; }

    // The room's non-persistent instances leave the live lists for the room's own list, stored.
    void StashRoomInstances(RoomInstance* room, RecordList& stored);
    // Destroys every live instance of the room, persistent or not, without destroy events.
    void DestroyRoomInstances(RoomInstance* room);
    // The room's own list comes back into the live lists and is emptied.
    void RestoreRoomInstances(RecordList& stored);
    // The deactivated instances destroyed, then every listed one through its object, without
    // events, and the records returned: a loaded game replaces them. Destroyed instances must
    // have been flushed first.
    void ReleaseAllInstances();
    // Empties the kept instances of every pooling object that has live instances.
    void ClearPooledObjects();

    // Begin step with alarms, ticks, step and end step over every live instance.
    void Update(double elapsedSeconds);
    // Calls visit(record) for each record of the update list that is neither destroyed nor
    // deactivated, in list order, while it answers true; false when a call ended the walk. The
    // calls may add, destroy and deactivate records.
    template <class Visit> bool ForEachActive(Visit&& visit)
    {
        for (auto at = m_updateList.begin(); at != m_updateList.end(); ++at) {
            if (IsActive(*at) && !visit(**at))
                return false;
        }
        return true;
    }
    static bool IsActive(const InstanceRecord* record)
    {
        return record && !record->destroyed && !record->deactivated;
    }
    // The instances in depth order, the room's tile layers swept in between, then the cursor.
    void Draw(TileLayers& tiles);
    // True once a restart or a room change was asked for, or the room is not the current one.
    bool ShouldStopUpdate() const;

    // The manager's part of a save game: the id handed out last, 4 bytes.
    void SaveState(ByteStreamWriter& out) const;
    Vudad::PResult LoadState(ByteStreamReader& in);

    // The instance destroyed through its object, its sprite dropped and the record returned:
    // for records that leave the game with no event.
    static void DestroyRecord(InstanceRecord* record);

    int32_t nextId() const { return m_nextId; }
    const RecordList& updateList() const { return m_updateList; }
    const RecordList& drawList() const { return m_drawList; }

private:
    void insertByObject(InstanceRecord* record);
    // Into the draw list by depth and the id map.
    void insertByDepth(InstanceRecord* record);
    void rebuildDrawListAndIds();
    // A body for the record when its object collides.
    void createBody(InstanceRecord* record);
    // One pass of the update; false when the stop test ended it.
    bool runPass(void (InstanceRecord::*run)());
    // Out of the lists, and out of the id map when the map's entry is this record.
    void unlist(InstanceRecord* record);
    // The sprite dropped and the block returned.
    static void freeRecord(InstanceRecord* record);

    RecordList m_updateList;
    RecordList m_drawList;
    RecordList m_deactivatedList;
    // Every instance found by id, deactivated ones too. Hashed: game code asks it for every
    // variable it reads or writes, and nothing walks it in order.
    std::unordered_map<int32_t, InstanceRecord*> m_idMap;
    int32_t m_nextId = kIdsBefore;
    InstanceRooms* m_rooms;
    TickManager* m_ticks = nullptr;
    CollisionManager* m_collisions = nullptr;
};

} // namespace shell
