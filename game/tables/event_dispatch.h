#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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
    RoomStart = 4,
    RoomEnd = 5,
    AnimationEnd = 7
};
}

// One event that an object defines itself: create and draw have sub 0.
struct ObjectEvent
{
    int object;
    unsigned type;
    int sub;
    EventFunction function;
};

// The events of one game module, in the module's own order.
using ObjectEventList = std::span<const ObjectEvent>;

// Which function answers an event of an object, with inheritance resolved once when the tables
// are built: create, normal step and draw sit in flat tables of 700 objects, holding the
// nearest ancestor's function where an object has none; every other event is answered from the
// object's own events first and then from its ancestors', nearest first. An object none of
// whose ancestors (itself included) defines such an event has no dispatcher and answers null
// for all of them.
class ObjectEventTables
{
public:
    static constexpr int kObjectCount = 700;

    // `parents` holds the parent index of every object (-1 for none), the same parents the
    // object records carry. Each (object, type, sub) may be listed once in all the modules.
    ObjectEventTables(std::span<const ObjectEventList> modules,
                      std::span<const int16_t, kObjectCount> parents);

    // The function for the event, or null: for an object outside 0..699, a type above 10,
    // or an event that neither the object nor an ancestor defines.
    EventFunction find(int object, unsigned type, int sub) const;

private:
    struct Dispatched
    {
        uint64_t key;
        EventFunction function;
    };
    static uint64_t keyOf(unsigned type, int sub) { return uint64_t(type) << 32 | uint32_t(sub); }

    std::array<EventFunction, kObjectCount> m_create{};
    std::array<EventFunction, kObjectCount> m_step{};
    std::array<EventFunction, kObjectCount> m_draw{};
    // Each object's resolved dispatched events, sorted by key: [m_first[o], m_first[o + 1]).
    std::vector<Dispatched> m_dispatched;
    std::array<uint32_t, kObjectCount + 1> m_first{};
};

// The game's event look-up: the tables built on first use from the game modules' event lists
// and the object parents of the game's name list. Called by every runner of events.
EventFunction GetObjectEvent(int objectIndex, unsigned type, int sub);
