#pragma once

#include <cstdint>

struct ObjectRecord;
// The shell's own records, which an instance record points at: the collision manager's body,
// the sprite manager's loaded sprite and the room manager's loaded room.
struct CollisionBody;
struct LoadedSprite;
class RoomInstance;

namespace gml {
class GMLObjectInstance;
}

// The engine side of one live instance: the built-in values that per-frame code reads as plain
// fields (each written by the instance's built-in setters, never recomputed), its collision
// body and sprite, and its object and room. One block of the runtime's record pool; it never
// owns its instance.
struct InstanceRecord
{
    CollisionBody* collisionBody = nullptr;
    LoadedSprite* sprite = nullptr; // kept in step with spriteIndex
    gml::GMLObjectInstance* instance = nullptr;
    int32_t id = -1;
    int32_t objectIndex = -1;
    int32_t parentIndex = -1;
    RoomInstance* room = nullptr;
    // No code of the loop reads them; the record's save form carries the last two.
    int32_t reserved0 = -1;
    int32_t reserved1 = -1;
    int32_t reserved2 = -1;
    double hspeed = 0.0;
    double vspeed = 0.0;
    double speed = 0.0;
    double direction = 0.0;
    int32_t solid = 0;
    int32_t depth = 0;
    double x = 0.0;
    double y = 0.0;
    // Fields without a first value are always written by attachRecord before use.
    double xprevious;
    double yprevious;
    double friction;
    double gravity = 0.0;
    double gravityDirection = 270.0;
    double imageAngle = 0.0;
    double imageXscale = 0.0;
    double imageYscale = 0.0;
    int32_t visible = 0;
    double imageIndex = 0.0;
    int32_t spriteIndex = 0;
    int32_t maskIndex = 0;
    double imageAlpha;
    int32_t persistent;
    uint8_t destroyed = 0;
    uint8_t deactivated = 0;

    // Object and parent index from the object's record, the room (the given one; the caller
    // resolves a null room to the current one), and, with an instance: its id, the instance,
    // and its persistent and visible built-ins from the record's words.
    void Fill(const ObjectRecord& object, RoomInstance* inRoom, gml::GMLObjectInstance* of);
    void SetRoom(RoomInstance* inRoom) { room = inRoom; }
    // Lists the collision body for re-testing once; a record without a body has nothing to test.
    void MarkCollisionDirty();
};

namespace gml {

// The application's object manager as the runtime reaches it: it registers every instance an
// object creates and finds live instances by id. The shell installs it before any instance is
// made; without it no instance can be created and no id is found.
class IObjectManager
{
public:
    virtual ~IObjectManager() = default;
    // Gives the instance its record (from the record pool) in the room (null: the current
    // room) and, when its id is negative, the next id. Null for a null instance, or when no
    // record block is left (logged).
    virtual InstanceRecord* AddInstance(GMLObjectInstance* instance, RoomInstance* room) = 0;
    // The record of the live instance with that id; null for a negative or unknown id.
    virtual InstanceRecord* FindInstance(int32_t id) = 0;
};

void installObjectManager(IObjectManager* manager); // null uninstalls
IObjectManager* objectManager();

// The record of the live instance with that id, or null (also without an object manager).
InstanceRecord* findInstanceRecord(int32_t id);
// The live instance with that id, or null.
GMLObjectInstance* findLiveInstance(int32_t id);

} // namespace gml
