#pragma once

// The events of game objects as the runtime raises them, and the look-up that answers which
// function handles an event of an object.

namespace gml {
class GMLObjectInstance;
}

// An event of a game object, and a room's creation code: takes the acting instance (self) and
// the other instance, returns nothing.
using EventFunction = void (*)(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other);

// Event types (the first number of an event) as the runtime raises them.
namespace EventType {
enum : unsigned
{
    Create = 0,
    Destroy = 1,
    Alarm = 2,
    Step = 3,
    Collision = 4,
    KeyHeld = 5,
    Mouse = 6,
    Other = 7,
    Draw = 8,
    KeyPress = 9,
    KeyRelease = 10,
    Count = 11
};
}

// Sub-numbers of the step event and of the "other" events.
namespace EventSub {
enum : int
{
    NormalStep = 0,
    BeginStep = 1,
    EndStep = 2,
    OutsideRoom = 0,
    AnyKey = 1,
    RoomStart = 4,
    RoomEnd = 5,
    AnimationEnd = 7
};
}

namespace gml {

// The game's look-up of an event function (null when the object neither defines nor inherits
// the event), given with the game's exports (gml/services.h); without one no event runs.
using ObjectEventLookup = EventFunction (*)(int objectIndex, unsigned type, int sub);
EventFunction objectEvent(int objectIndex, unsigned type, int sub);

// The game's room codes: a room's creation code, and a placed instance's (by room and instance
// id); null for none. Given with the object events; without them no room code runs.
using RoomCodeLookup = EventFunction (*)(int room);
using InstanceCodeLookup = EventFunction (*)(int room, int instanceId);
EventFunction roomCreationCode(int room);
EventFunction instanceCreationCode(int room, int instanceId);

} // namespace gml
