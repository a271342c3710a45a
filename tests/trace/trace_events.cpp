// The trace build's event module, linked in place of the game's modules: every event of its
// objects writes "EV <frame> <id> <type>,<sub>" to the log, frames counted from the entry of the
// current room, and a few events act as the end-to-end checks of the frame order need. Its
// objects sit at indices the game never names and have no parents.
#include <span>

#include "app/application.h"
#include "app/room_manager.h"
#include "engine/core/log.h"
#include "game/tables/event_dispatch.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/resource_handles.h"

namespace {

// The objects of the trace data. Q's index is below P's, so Q's instances update first; R ends
// the run when it is made.
constexpr int kObjectR = 695;
constexpr int kObjectQ = 697;
constexpr int kObjectP = 698;
constexpr int kRoomLeft = 21;

// The frame of the current room, 1 for the frame that entered it.
int roomFrame()
{
    static int room = -1;
    static int entered = 0;
    Application* application = Application::GetInstance();
    const int now = application->getFrameCount();
    const int current = application->GetRoomManager()->GetCurrentRoomIndex();
    if (current != room) {
        room = current;
        entered = now;
    }
    return now - entered + 1;
}

void nothing(gml::GMLObjectInstance*) {}

void setAlarmZeroToTwo(gml::GMLObjectInstance* self)
{
    self->instanceVar(gml::builtin::alarm)->element(0).assign_int(2);
}

void leaveRoomInFrameTwo(gml::GMLObjectInstance*)
{
    if (roomFrame() == 2)
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(kRoomLeft));
}

void endTheGame(gml::GMLObjectInstance*)
{
    gml::BuiltinGlobals::game_end_request.assign_int(1);
}

void destroySelf(gml::GMLObjectInstance* self)
{
    gml::destroyInstance(gml::GMLVarHandle::from_instance(self));
}

template <unsigned Type, int Sub, void (*Then)(gml::GMLObjectInstance*) = nothing>
void traced(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    Vudad::printMessage(Vudad::MessageInfo, "EV %d %d %u,%d\n", roomFrame(), self->id(), Type, Sub);
    Then(self);
}

constexpr ObjectEvent kTraceEvents[] = {
    {kObjectR, EventType::Create, 0, traced<EventType::Create, 0, endTheGame>},
    {kObjectQ, EventType::Create, 0, traced<EventType::Create, 0, setAlarmZeroToTwo>},
    {kObjectQ, EventType::Alarm, 0, traced<EventType::Alarm, 0>},
    {kObjectQ, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {kObjectQ, EventType::Step, EventSub::NormalStep,
     traced<EventType::Step, EventSub::NormalStep, leaveRoomInFrameTwo>},
    {kObjectQ, EventType::Step, EventSub::EndStep, traced<EventType::Step, EventSub::EndStep>},
    {kObjectQ, EventType::Other, EventSub::OutsideRoom, traced<EventType::Other, EventSub::OutsideRoom>},
    {kObjectQ, EventType::Draw, 0, traced<EventType::Draw, 0>},
    {kObjectP, EventType::Create, 0, traced<EventType::Create, 0>},
    {kObjectP, EventType::Destroy, 0, traced<EventType::Destroy, 0>},
    {kObjectP, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {kObjectP, EventType::Step, EventSub::NormalStep, traced<EventType::Step, EventSub::NormalStep>},
    {kObjectP, EventType::Step, EventSub::EndStep, traced<EventType::Step, EventSub::EndStep, destroySelf>},
    {kObjectP, EventType::Other, EventSub::OutsideRoom, traced<EventType::Other, EventSub::OutsideRoom>},
    {kObjectP, EventType::Draw, 0, traced<EventType::Draw, 0>},
};

constexpr ObjectEventList kModules[] = {kTraceEvents};

} // namespace

std::span<const ObjectEventList> gameEventModules()
{
    return kModules;
}
