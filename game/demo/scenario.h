#pragma once

// The demo scenario: a director placed in each of its rooms does what that room's part of the
// scenario asks, and each room's own objects come with their events. A room's part is a file of
// its own that gives a ScenarioRoom (and its objects' event list); a later part adds its file,
// its entry in scenarioRooms() and its room in the demo data's room order.

#include <span>

#include "game/demo/demo_module.h"

namespace gml {
class GMLObjectInstance;
}

namespace demo {

// What the director does in one room; a null hook does nothing. The step hook is told which of
// the director's steps in this stay in the room it is, 1 for the first: the scenario is timed by
// the steps run, which screenshots in between take part in.
struct ScenarioRoom
{
    int room;
    void (*create)(gml::GMLObjectInstance* director);
    void (*step)(gml::GMLObjectInstance* director, int step);
    void (*draw)(gml::GMLObjectInstance* director);
    void (*keyPress)(gml::GMLObjectInstance* director, int key);
};

// The parts, in the scenario's order.
ScenarioRoom scenarioRoomA();
ScenarioRoom scenarioRoomB();
ScenarioRoom scenarioRoomC();
std::span<const ScenarioRoom> scenarioRooms();

// The director's events, and those of the objects of rooms A and B.
ObjectEventList scenarioDirectorEvents();
ObjectEventList scenarioRoomAEvents();
ObjectEventList scenarioRoomBEvents();

// A line of what an event saw, beside the trace: "<tag> <frame> <id> <value>".
void logSeen(const char* tag, gml::GMLObjectInstance* self, int value);

} // namespace demo
