// Room B: the mover, which view 0 follows, placed over the target; an alarm the mover sets in its
// create event; a spark the director makes in its second step and destroys from a `with` over
// the spark's object in its fourth; in its seventh the director goes back to room A. The mover's
// step writes its alarm as it reads it ("ALARM") and asks whether it meets the target, as game
// code does: that query brings the room's new bodies into the collision grid. Meeting the
// target, the mover jumps 64 pixels to the right, out of its reach.
#include "app/objects/instance_builtins.h"
#include "game/demo/demo_trace.h"
#include "game/demo/scenario.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/with_iteration.h"

namespace demo {
namespace {

constexpr int kAlarmSteps = 2;
// The director's steps that act.
constexpr int kSparkMade = 2;
constexpr int kSparkDestroyed = 4;
constexpr int kBackToA = 7;
constexpr double kJump = 64.0;

void createSpark()
{
    gml::instance_create(0.0, 0.0, gml::getOrCreateGMLObject(obj::DemoSpark));
}

void destroySparks(gml::GMLObjectInstance* director)
{
    gml::WithIterator it;
    gml::withBegin(it, gml::GMLVarHandle::from_object(gml::getOrCreateGMLObject(obj::DemoSpark)));
    while (gml::withHasCurrent(it)) {
        gml::GMLVarHandle current;
        gml::GMLObjectInstance* self = gml::withCurrent(it, current).as_instance();
        logSeen("WITH", self, director->id());
        gml::instance_destroy(self, director);
        gml::withNext(it);
    }
    gml::withEnd(it);
}

void directRoomB(gml::GMLObjectInstance* director, int step)
{
    switch (step) {
    case kSparkMade:
        createSpark();
        break;
    case kSparkDestroyed:
        destroySparks(director);
        break;
    case kBackToA:
        goToRoom(rm::DemoRoomA);
        break;
    default:
        break;
    }
}

void setUpMover(gml::GMLObjectInstance* self)
{
    self->instanceVar(gml::builtin::alarm)->element(0).assign_int(kAlarmSteps);
    gml::BuiltinGlobals::view_object.element(0).assign_instance(self);
}

void watchAlarm(gml::GMLObjectInstance* self)
{
    logSeen("ALARM", self, self->instanceVar(gml::builtin::alarm)->element(0).to_int());
    gml::place_meeting(gml::GMLVarHandle::from_instance(self), self->instanceVar(gml::builtin::x)->to_real(),
                       self->instanceVar(gml::builtin::y)->to_real(),
                       gml::GMLVarHandle::from_object(gml::getOrCreateGMLObject(obj::DemoTarget)));
}

void jumpAway(gml::GMLObjectInstance* self)
{
    gml::GMLVar x(self->instanceVar(gml::builtin::x)->to_real() + kJump);
    self->setBuiltin(gml::builtin::x, x);
}

constexpr ObjectEvent kRoomBEvents[] = {
    {obj::DemoMover, EventType::Create, 0, traced<EventType::Create, 0, setUpMover>},
    {obj::DemoMover, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {obj::DemoMover, EventType::Alarm, 0, traced<EventType::Alarm, 0>},
    {obj::DemoMover, EventType::Step, EventSub::NormalStep, traced<EventType::Step, EventSub::NormalStep, watchAlarm>},
    {obj::DemoMover, EventType::Collision, obj::DemoTarget, traced<EventType::Collision, obj::DemoTarget, jumpAway>},
    {obj::DemoTarget, EventType::Create, 0, traced<EventType::Create, 0>},
    {obj::DemoSpark, EventType::Create, 0, traced<EventType::Create, 0>},
    {obj::DemoSpark, EventType::Destroy, 0, traced<EventType::Destroy, 0>},
};

} // namespace

ScenarioRoom scenarioRoomB()
{
    return {rm::DemoRoomB, nullptr, directRoomB, nullptr, nullptr};
}

ObjectEventList scenarioRoomBEvents()
{
    return kRoomBEvents;
}

} // namespace demo
