// SoundEvent: a loud noise at a point, which guards hear.
//   create   every "Guarding" guard turns toward it, wherever it is; every sound detector is
//            asked to act; the mission counts one more noise
//   step     until placed: in a NoiseArea, it drops onto the area's floor (5 above its bottom),
//            marks the area "Suspicious" and picks one guard to send: among the guards standing
//            in a floor area and "Guarding", "Patrol" or "Switching", one in the noise's area,
//            or (when both areas have a stairwell and nothing blocks its way to its own) in the
//            area just above or below; the noise's floor first, then the nearest, ties to the
//            first found. The chosen guard goes unless it stands in the noise's area with a
//            PathBlocker between it and the noise. Outside every area it waits and tries again
//            on the next step.
// A noise is placed once: its own flag says so, as an area at y 0 would leave floor_y at 0.
#include "app/objects/instance_builtins.h"
#include "engine/core/log.h"
#include "game/guards/guards.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr double kDropAboveFloor = 5;
// An area's area_stair_x while no stairwell touches it.
constexpr double kNoStairwell = 1;

bool hasStairwell(Self area)
{
    return area.real(var::area_stair_x) != kNoStairwell;
}

bool inAnyArea(Self noise, Self guard)
{
    return gml::place_meeting(noise.handle(), guard.real(builtin::x), guard.real(builtin::y), object(obj::NoiseArea));
}

bool candidateState(Self guard)
{
    return stateIs(guard, guard_state::Guarding) || stateIs(guard, guard_state::Patrol) ||
           stateIs(guard, guard_state::Switching);
}

bool pathBlocked(Self self, double x1, double y1, double x2, double y2, bool precise)
{
    return gml::collision_line(self.instance(), x1, y1, x2, y2, gml::ObjectPointerTable[obj::PathBlocker], precise,
                               true) != nullptr;
}

// A guard in the area next to the noise's (above or below) is sent when that area has a
// stairwell and nothing blocks its way to it.
void considerNextFloor(Self self, Self guard, int32_t side)
{
    const Self area = self[side].instance();
    if (!area || !(area == guard[var::noise_area].instance()) || !hasStairwell(area))
        return;
    const double y = guard.real(builtin::y);
    if (!pathBlocked(self, guard.real(builtin::x), y, area.real(var::area_stair_x), y, false))
        sound_pick_responder(self);
}

void sendResponder(Self self)
{
    const Self responder = self[var::responder].instance();
    const double y = responder.real(builtin::y);
    const bool otherArea = !(responder[var::noise_area].instance() == self[var::noise_area].instance());
    if (!otherArea && pathBlocked(self, self.real(builtin::x), y, responder.real(builtin::x), y, true))
        return;
    responder[var::reaction] = reaction::Suspicious;
    const bool sameFloor = responder.real(var::floor_y) == self.real(var::floor_y);
    responder[var::target_x] = sameFloor ? self[builtin::x] : responder[var::route_x];
    responder[var::followed_sound] = self.id();
    responder[var::target_y] = self[var::floor_y];
    responder[var::target_kind] = target_kind::Sound;
    // Which noises send whom is what a level's puzzle turns on: the runs' logs say so.
    Vudad::printMessage(Vudad::MessageTrace, "A noise at %g, %g sends the guard at %g, %g\n", self.real(builtin::x),
                        self.real(builtin::y), responder.real(builtin::x), y);
}

void sound_event_create(Self self, Self)
{
    self[var::floor_y] = 0;
    self[var::noise_placed] = 0;
    const double x = self.real(builtin::x);
    for (self[var::loop_i] = 0; self.integer(var::loop_i) < count(obj::Guard); self[var::loop_i] += 1) {
        self[var::scan_instance] = nth(obj::Guard, self.integer(var::loop_i));
        const Self guard = self[var::scan_instance].instance();
        if (guard && stateIs(guard, guard_state::Guarding))
            guard[builtin::image_xscale] = x < guard.real(builtin::x) ? -1 : 1;
    }
    for (self[var::loop_i] = 0; self.integer(var::loop_i) < count(obj::SoundDetector); self[var::loop_i] += 1) {
        self[var::scan_instance] = nth(obj::SoundDetector, self.integer(var::loop_i));
        self[var::scan_instance].instance()[var::activate_request] = 1;
    }
    with(obj::MissionResults, [](Self results) { results[var::noise_count] += 1; });
}

void sound_event_step(Self self, Self)
{
    if (self.real(var::noise_placed) == 1)
        return;
    self[var::noise_area] =
        gml::instance_place(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::NoiseArea));
    const Self area = self[var::noise_area].instance();
    if (!area)
        return;
    self[var::area_height] = area.real(builtin::sprite_height) * area.real(builtin::image_yscale);
    const double areaX = area.real(builtin::x), areaY = area.real(builtin::y);
    const double height = self.real(var::area_height);
    self[var::area_above] = gml::instance_place(self.handle(), areaX, areaY - height, object(obj::NoiseArea));
    self[var::area_below] = gml::instance_place(self.handle(), areaX, areaY + height, object(obj::NoiseArea));
    self[var::floor_y] = areaY;
    self[builtin::y] = area.real(builtin::bbox_bottom) - kDropAboveFloor;
    self[var::noise_placed] = 1;
    area[var::reaction] = reaction::Suspicious;
    if (count(obj::Guard) == 0)
        return;
    self[var::responder] = Value::none();
    for (self[var::loop_i] = 0; self.integer(var::loop_i) < count(obj::Guard); self[var::loop_i] += 1) {
        self[var::scan_instance] = nth(obj::Guard, self.integer(var::loop_i));
        const Self guard = self[var::scan_instance].instance();
        if (!guard || !inAnyArea(self, guard) || !candidateState(guard))
            continue;
        if (guard[var::noise_area].instance() == area) {
            sound_pick_responder(self);
        } else if (hasStairwell(area)) {
            considerNextFloor(self, guard, var::area_above);
            considerNextFloor(self, guard, var::area_below);
        }
    }
    if (self[var::responder].instance())
        sendResponder(self);
}

constexpr ObjectEvent kSoundEventEvents[] = {
    {obj::SoundEvent, EventType::Create, 0, event<sound_event_create>},
    {obj::SoundEvent, EventType::Step, EventSub::NormalStep, event<sound_event_step>},
};

} // namespace

void sound_pick_responder(Self self)
{
    const Self candidate = self[var::scan_instance].instance();
    const Self responder = self[var::responder].instance();
    const double floorY = self.real(var::floor_y);
    const bool candidateOnFloor = candidate.real(var::floor_y) == floorY;
    if (!responder) {
        self[var::responder] = candidate;
        return;
    }
    const bool responderOnFloor = responder.real(var::floor_y) == floorY;
    if (!responderOnFloor && candidateOnFloor) {
        self[var::responder] = candidate;
        return;
    }
    if (responderOnFloor && !candidateOnFloor)
        return;
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    if (gml::point_distance(x, y, responder.real(builtin::x), responder.real(builtin::y)) >
        gml::point_distance(x, y, candidate.real(builtin::x), candidate.real(builtin::y)))
        self[var::responder] = candidate;
}

ObjectEventList soundEventEvents()
{
    return kSoundEventEvents;
}

} // namespace game
