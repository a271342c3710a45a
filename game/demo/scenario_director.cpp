// The director: one object placed in every room of the scenario, whose events hand over to the
// current room's part. Its key events take G and H.
#include "game/demo/demo_trace.h"
#include "game/demo/scenario.h"
#include "names/objects.h"
#include "engine/core/log.h"
#include "gml/instance.h"

namespace demo {
namespace {

const ScenarioRoom* currentPart()
{
    for (const ScenarioRoom& part : scenarioRooms())
        if (inRoom(part.room))
            return &part;
    return nullptr;
}

template <auto Hook> void handOver(gml::GMLObjectInstance* self)
{
    if (const ScenarioRoom* part = currentPart(); part && part->*Hook)
        (part->*Hook)(self);
}

// The director's steps since it last entered a room; a room left and entered again counts anew.
void countStep(gml::GMLObjectInstance* self)
{
    static int room = -1;
    static int steps = 0;
    const ScenarioRoom* part = currentPart();
    if (!part)
        return;
    if (part->room != room) {
        room = part->room;
        steps = 0;
    }
    ++steps;
    if (part->step)
        part->step(self, steps);
}

template <int Key> void keyPressed(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    traceEvent(self, EventType::KeyPress, Key);
    if (const ScenarioRoom* part = currentPart(); part && part->keyPress)
        part->keyPress(self, Key);
}

constexpr ObjectEvent kDirectorEvents[] = {
    {obj::DemoDirector, EventType::Create, 0, traced<EventType::Create, 0, handOver<&ScenarioRoom::create>>},
    {obj::DemoDirector, EventType::Step, EventSub::NormalStep,
     traced<EventType::Step, EventSub::NormalStep, countStep>},
    {obj::DemoDirector, EventType::Draw, 0, traced<EventType::Draw, 0, handOver<&ScenarioRoom::draw>>},
    {obj::DemoDirector, EventType::Other, EventSub::RoomStart, traced<EventType::Other, EventSub::RoomStart>},
    {obj::DemoDirector, EventType::Other, EventSub::RoomEnd, traced<EventType::Other, EventSub::RoomEnd>},
    {obj::DemoDirector, EventType::Other, EventSub::AnimationEnd, traced<EventType::Other, EventSub::AnimationEnd>},
    {obj::DemoDirector, EventType::KeyPress, 'G', keyPressed<'G'>},
    {obj::DemoDirector, EventType::KeyPress, 'H', keyPressed<'H'>},
};

} // namespace

std::span<const ScenarioRoom> scenarioRooms()
{
    static const ScenarioRoom rooms[] = {scenarioRoomA(), scenarioRoomB(), scenarioRoomC()};
    return rooms;
}

ObjectEventList scenarioDirectorEvents()
{
    return kDirectorEvents;
}

void logSeen(const char* tag, gml::GMLObjectInstance* self, int value)
{
    Vudad::printMessage(Vudad::MessageTrace, "%s %d %d %d\n", tag, roomFrame(), self->id(), value);
}

} // namespace demo
