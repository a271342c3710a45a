#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gml/events.h"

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
