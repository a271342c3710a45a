// The room sweep of the game's data set: the probe, alone in the sweep room at the head of a sweep
// build's room order, keeps itself across room changes and enters every room of the data set in
// turn, by index, as the game enters a room, each for a fixed number of steps. A room that moves
// on by itself does not shorten the sweep: the next room is the one after the room the sweep
// entered last. The game's rooms hold no probe.
//
// Before it leaves a room the probe reports each noise area's and lighting zone's size beside the
// size of the SizedMarker standing inside the box the area's own picture gives it, the nearest to
// its corner when several do ("SIZED <room> <object> at <x>,<y>: <w>x<h>, marker <w>x<h>|none"):
// the sweep's check holds every area placed over a marker to that marker's size.
//
// The commentary is on throughout, as a player may switch it on, and act three on the client's side,
// whose final level keeps the second commentator's second kind: the screenshots show every kind of
// commentary figure.
//
// The boot room comes last: it goes on by itself to the resolution chooser, whose room code
// pauses the world (the probe too) until the player accepts a size, so the run ends there, by its
// input log's end. The chooser is therefore entered through the boot room alone.
#include <cstdio>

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

// The marker inside the area's unscaled box nearest to its corner; an empty view when none is.
Self markerInside(Self area)
{
    // The areas' pictures stand from their origin, so the box's corner keeps its place at any scale.
    const double left = area.real(builtin::bbox_left), top = area.real(builtin::bbox_top);
    // sprite_width and sprite_height stay the picture's whatever the scale.
    const double right = left + area.real(builtin::sprite_width);
    const double bottom = top + area.real(builtin::sprite_height);
    Self nearest;
    double best = 0;
    game::with(obj::SizedMarker, [&](Self marker) {
        const double x = marker.real(builtin::x), y = marker.real(builtin::y);
        if (x <= left || x >= right || y <= top || y >= bottom)
            return;
        const double distance = (x - left) * (x - left) + (y - top) * (y - top);
        if (!nearest || distance < best) {
            nearest = marker;
            best = distance;
        }
    });
    return nearest;
}

void reportAreaSizes(int32_t room)
{
    for (const int32_t kind : {obj::NoiseArea, obj::LightingZone, obj::LightingZone57})
        game::with(kind, [&](Self area) {
            const Self marker = markerInside(area);
            char markerSize[32] = "none";
            if (marker)
                std::snprintf(markerSize, sizeof markerSize, "%gx%g", marker.real(var::marker_width),
                              marker.real(var::marker_height));
            Vudad::printMessage(Vudad::MessageTrace, "SIZED %d %d at %g,%g: %gx%g, marker %s\n", room,
                                area.integer(builtin::object_index), area.real(builtin::x), area.real(builtin::y),
                                area.real(builtin::sprite_width) * area.real(builtin::image_xscale),
                                area.real(builtin::sprite_height) * area.real(builtin::image_yscale), markerSize);
        });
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
    const int32_t left = game::global(glb::sweep_room).integer();
    if (left != kBeforeTheFirstRoom)
        reportAreaSizes(left);
    int32_t next = left + 1;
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
    game::global(glb::commentary_on) = 1;
    game::global(glb::act_three_choice) = 1;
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
