// The room sweep of the game's data set: the probe, alone in the sweep room at the head of a sweep
// build's room order, keeps itself across room changes and enters every room of the data set in
// turn, by index, as the game enters a room, each for a fixed number of steps. A room that moves
// on by itself does not shorten the sweep: the next room is the one after the room the sweep
// entered last. The game's rooms hold no probe.
//
// The boot room comes last: it goes on by itself to the resolution chooser, whose room code
// pauses the world (the probe too) until the player accepts a size, so the run ends there, by its
// input log's end. The chooser is therefore entered through the boot room alone.
#include "app/application.h"
#include "app/rooms/room_manager.h"
#include "engine/core/log.h"
#include "game/demo/demo_module.h"
#include "game/frontend/frontend.h"
#include "game/tables/game.h"
#include "gml/globals.h"

namespace demo {
namespace {

using game::Self;
namespace builtin = gml::builtin;

constexpr int32_t kStepAlarm = 0;
constexpr double kSweepSteps = 120;
constexpr int32_t kBeforeTheFirstRoom = -1;

// Whether the sweep enters the room in its turn: a room of the data set, not the sweep's own, and
// not one entered through the boot.
bool enteredInTurn(int32_t room)
{
    return shell::RoomManager::GetRecord(room) && room != rm::GameSweep && room != rm::Boot &&
           room != rm::ResolutionChooser;
}

void enter(int32_t room)
{
    game::global(glb::sweep_room) = room;
    // The frame the room is asked for, for the run's screenshots.
    Vudad::printMessage(Vudad::MessageTrace, "SWEEP %d at frame %d\n", room,
                        shell::Application::GetInstance()->getFrameCount());
    frontend::room_goto_scaled(game::room(room));
}

// Sends the probe to the room after the one the sweep entered last; after the last, to the boot.
void enterTheNextRoom(Self probe)
{
    int32_t next = game::global(glb::sweep_room).integer() + 1;
    while (next < rm::kCapacity && !enteredInTurn(next))
        ++next;
    if (next == rm::kCapacity) {
        enter(rm::Boot);
        return;
    }
    enter(next);
    probe.alarm(kStepAlarm) = kSweepSteps;
}

} // namespace

void startRoomSweep()
{
    const Self probe = game::first(obj::ScenarioProbe);
    probe[builtin::persistent] = 1;
    game::global(glb::sweep_room) = kBeforeTheFirstRoom;
    enterTheNextRoom(probe);
}

bool sweeping(Self probe)
{
    return probe.truthy(builtin::persistent);
}

ObjectEventList roomSweepEvents()
{
    static constexpr ObjectEvent kEvents[] = {
        {obj::ScenarioProbe, EventType::Alarm, kStepAlarm, game::event<enterTheNextRoom>},
    };
    return kEvents;
}

} // namespace demo
