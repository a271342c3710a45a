// Guards in the dark: the lighting zones and light switches they touch, and the walk to the
// switch. Nothing happens in the editor or to a dead guard (the lit zone's speed reset aside).
//   dark zone (31)  not "Pinned" or "Fixing Gun": a new zone is the light target, alarm 6 at 60;
//                   slow and unlit; without a switch it picks the zone's nearer one the
//                   PathBlockers leave reachable (a tie keeps the first), else it competes for
//                   the zone: a claimer gone yields to the zone, an unclaimed zone to this guard,
//                   a claimer strictly farther from its switch to this guard
//   lit zone (57)   max_speed 4 always; 3 presses again; not "Pinned", seen: the zone is the light
//                   target; back from the dark into a light just made: patrols slowly; lit, no
//                   switch
//   LightSwitch     not "Pinned"; in a dark zone, at a switch it is not pressing: with presses
//                   left it stands beside the switch facing it, "Switching" for alarm 7's 30
//                   steps; without, having switched this zone, it gives up and patrols right;
//                   alarm 7 run out while touching: the press (3 at most), then "Moving"
//   alarm 6         the zone's claimer, on its feet, walks to its switch unless it switched the
//                   zone last
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"

namespace game {
namespace {

constexpr int32_t kToSwitchSteps = 60;
constexpr double kDarkSpeed = 1;
constexpr double kLitSpeed = 4;
constexpr double kDark = 0;
constexpr double kLit = 2;
constexpr double kPresses = 3;
constexpr int32_t kPressSteps = 30;
// A pressing guard stands this far short of the switch or alarm, on its own side.
constexpr double kPressStandOff = -12;
constexpr double kPressAnimation = 0.2;
constexpr double kRight = 1;
constexpr double kLeft = -1;

bool empty(const Var& value)
{
    return value.kind() == GMLVarKind::None;
}

bool names(const Var& value, Self instance)
{
    return Self::of(value.value()).id() == instance.id();
}

bool pathBlocked(Self self, const Var& lightSwitch)
{
    const Self target = Self::of(lightSwitch.value());
    return lineHit(self, self.real(builtin::x), self.real(builtin::y), target.real(builtin::x), target.real(builtin::y),
                   obj::PathBlocker, false)
        .exists();
}

double distanceTo(Self self, const Var& lightSwitch)
{
    return std::abs(self.real(builtin::x) - Self::of(lightSwitch.value()).real(builtin::x));
}

// The zone's nearer reachable switch, or none.
void pickSwitch(Self self, Self zone)
{
    if (empty(zone[var::zone_switch_second])) {
        self[var::light_switch] = zone[var::zone_switch_first];
        if (!empty(self[var::light_switch]) && pathBlocked(self, self[var::light_switch]))
            self[var::light_switch] = Value::none();
    } else {
        self[var::light_switch] = zone[var::zone_switch_first];
        self[var::light_switch_far] = zone[var::zone_switch_second];
        if (distanceTo(self, self[var::light_switch_far]) < distanceTo(self, self[var::light_switch])) {
            self[var::swap_scratch] = self[var::light_switch];
            self[var::light_switch] = self[var::light_switch_far];
            self[var::light_switch_far] = self[var::swap_scratch];
        }
        if (pathBlocked(self, self[var::light_switch]))
            self[var::light_switch] = pathBlocked(self, self[var::light_switch_far]) ? Value::none()
                                                                                      : self[var::light_switch_far].value();
    }
    if (!empty(self[var::light_switch]))
        self[var::switch_distance] = distanceTo(self, self[var::light_switch]);
}

void competeForZone(Self self, Self zone)
{
    if (!gml::instance_exists(zone[var::zone_claimer].value()))
        zone[var::zone_claimer] = zone;
    self[var::zone_claimer_seen] = zone[var::zone_claimer];
    const Self claimer = Self::of(self[var::zone_claimer_seen].value());
    if (claimer.id() == zone.id())
        zone[var::zone_claimer] = self;
    else if (claimer.real(var::switch_distance) > self.real(var::switch_distance))
        zone[var::zone_claimer] = self;
}

// Out of presses, the guard walks away to the right, but only from the zone it switched and on
// its own floor.
void giveUp(Self self, Self lightSwitch)
{
    const Value target = self[var::light_target].value();
    if (!gml::instance_exists(target) || !gml::instance_exists(self[var::last_light].value()) ||
        !names(self[var::last_light], Self::of(target)) || Self::of(target).object() != obj::LightingZone ||
        self.real(var::target_y) != self.real(var::floor_y))
        return;
    self[var::last_light] = Value::none();
    self[var::pressed_switch] = lightSwitch;
    self[var::state] = guard_state::Patrol;
    self[var::max_speed] = kDarkSpeed;
    self[builtin::image_xscale] = kRight;
    self[builtin::hspeed] = kRight;
}

} // namespace

void guard_start_press(Self self, Self device)
{
    self[builtin::hspeed] = 0;
    self[var::state] = guard_state::Switching;
    self.alarm(guard_alarm::SwitchWait) = kPressSteps;
    self[builtin::sprite_index] = self[var::spr_switch];
    self[builtin::image_index] = 0;
    self[builtin::x] = device.real(builtin::x) + self.real(builtin::image_xscale) * kPressStandOff;
    self[builtin::image_speed] = kPressAnimation;
}

bool guard_press_due(Self self)
{
    return self.alarm(guard_alarm::SwitchWait).real() == 0;
}

void guard_dark_zone_collision(Self self, Self zone)
{
    if (collisionsIdle(self) || stateIs(self, guard_state::Pinned) || stateIs(self, guard_state::FixingGun))
        return;
    if (!names(self[var::light_target], zone)) {
        self[var::light_target] = zone;
        self.alarm(guard_alarm::ToLightSwitch) = kToSwitchSteps;
    }
    self[var::light_level] = kDark;
    self[var::max_speed] = kDarkSpeed;
    if (empty(self[var::light_switch]))
        pickSwitch(self, zone);
    else
        competeForZone(self, zone);
}

void guard_lit_zone_collision(Self self, Self zone)
{
    self[var::max_speed] = kLitSpeed;
    if (collisionsIdle(self))
        return;
    self[var::switch_presses_left] = kPresses;
    if (stateIs(self, guard_state::Pinned) || self.real(builtin::visible) == 0)
        return;
    if (!names(self[var::light_target], zone))
        self[var::light_target] = zone;
    if (self.real(var::light_level) < kLit && zone.real(var::zone_fresh) == 1) {
        self[var::state] = guard_state::Patrol;
        self[var::max_speed] = kDarkSpeed;
        self[builtin::hspeed] = self.real(var::max_speed) * self.real(builtin::image_xscale);
    }
    self[var::light_level] = kLit;
    self[var::light_switch] = Value::none();
}

void guard_light_switch_collision(Self self, Self lightSwitch)
{
    if (collisionsIdle(self) || stateIs(self, guard_state::Pinned))
        return;
    const bool inDark = gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y),
                                           object(obj::LightingZone));
    if (inDark && !names(self[var::pressed_switch], lightSwitch)) {
        if (self.real(var::switch_presses_left) > 0) {
            self[var::pressed_switch] = lightSwitch;
            self[builtin::image_xscale] = self.real(builtin::x) < lightSwitch.real(builtin::x) ? kRight : kLeft;
            guard_start_press(self, lightSwitch);
            self[var::last_light] = self[var::light_target];
        } else {
            giveUp(self, lightSwitch);
        }
    }
    if (guard_press_due(self) && !stateIs(self, guard_state::Unconscious) && self.real(var::on_feet) != 0 &&
        !empty(self[var::pressed_switch])) {
        lightSwitch[var::activate_request] = 1;
        self[var::switch_presses_left] -= 1;
        self[var::pressed_switch] = Value::none();
        self[var::state] = guard_state::Moving;
    }
}

void guard_to_light_switch_alarm(Self self, Self)
{
    if (stateIs(self, guard_state::Pinned) || stateIs(self, guard_state::Dead) ||
        stateIs(self, guard_state::Unconscious) || self.real(var::on_feet) == 0)
        return;
    const Value zone = self[var::light_target].value();
    if (!gml::instance_exists(zone) || Self::of(Self::of(zone)[var::zone_claimer].value()).id() != self.id() ||
        names(self[var::last_light], Self::of(zone)))
        return;
    self[var::target_x] = Self::of(self[var::light_switch].value())[builtin::x];
    self[var::target_y] = self[var::floor_y];
    self[var::target_kind] = target_kind::LightSwitch;
    self[var::state] = guard_state::Moving;
}

} // namespace game
