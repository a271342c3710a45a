// Guard panic and turning: how a guard stops to look about, turns toward a noise, and goes back
// on patrol.
//   guard_panic        nothing for a pinned, unconscious or dead guard or a sniper; the boss
//                      kind guards again (sprite 799, on its feet); any other upright guard aims
//                      (a character without an aiming sprite keeps its own), stands, "Panic",
//                      two turns from alarm 2 at 20 steps
//   alarm 2            only in "Panic": a turn, and another after 15 + random(10) steps until
//                      four; then "Guarding" with alarm 4 at resume_patrol_delay
//   alarm 4            only for a guard on its feet, not pinned, unconscious or dead, not the boss
//                      or a sniper: standing at stall_x while "Moving", or "Guarding", it patrols
//                      at one pixel a step the way it faces; stall_x forgotten either way
//   guards_face_noise  every "Guarding" guard within 64 pixels of the noise's height, nearer
//                      than the radius, facing away and not a sniper turns about
//   return to guarding stopped, "Guarding", its target its own place, patrol again in 90 steps
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr int32_t kPanicStartSteps = 20;
constexpr double kPanicTurnsGiven = 2;
constexpr double kPanicTurnsDone = 4;
constexpr double kPanicTurnSteps = 15;
constexpr double kPanicTurnSpread = 10;
constexpr double kSameFloor = 64;
constexpr int32_t kGuardingSteps = 90;

bool lying(Self guard)
{
    return stateIs(guard, guard_state::Pinned) || stateIs(guard, guard_state::Unconscious) ||
           stateIs(guard, guard_state::Dead);
}

// Facing away from a noise at x: left of it looking left, or right of it looking right.
bool facesAwayFrom(Self guard, double x)
{
    const double at = guard.real(builtin::x);
    const double facing = guard.real(builtin::image_xscale);
    return (at < x && facing == -1) || (at > x && facing == 1);
}

} // namespace

void guard_panic(Self self)
{
    if (lying(self) || kindIs(self, guard_kind::Sniper))
        return;
    if (kindIs(self, guard_kind::Boss)) {
        self[var::state] = guard_state::Guarding;
        self[builtin::sprite_index] = sprite(spr::BossSurrender);
        self[builtin::hspeed] = 0;
        self[var::on_feet] = 1;
        return;
    }
    if (self.real(var::on_feet) != 1)
        return;
    // The player's bump panics any character it runs into: one that is no guard has no aiming
    // sprite to take, and keeps its own.
    if (self[var::spr_aim].kind() != GMLVarKind::None)
        self[builtin::sprite_index] = self[var::spr_aim];
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = 0;
    self[builtin::hspeed] = 0;
    self[var::state] = guard_state::Panic;
    self.alarm(guard_alarm::PanicTurn) = kPanicStartSteps;
    self[var::panic_turns] = kPanicTurnsGiven;
}

void guard_panic_turn_alarm(Self self, Self)
{
    if (!stateIs(self, guard_state::Panic))
        return;
    turnAbout(self);
    self[var::panic_turns] += 1;
    if (self.real(var::panic_turns) < kPanicTurnsDone) {
        self.alarm(guard_alarm::PanicTurn) = kPanicTurnSteps + gml::random(kPanicTurnSpread);
        return;
    }
    self[var::state] = guard_state::Guarding;
    self.alarm(guard_alarm::BackToPatrol) = self[var::resume_patrol_delay];
}

void guard_back_to_patrol_alarm(Self self, Self)
{
    if (lying(self) || self.real(var::on_feet) != 1 || kindIs(self, guard_kind::Boss) ||
        kindIs(self, guard_kind::Sniper))
        return;
    const bool stalled = stateIs(self, guard_state::Moving) && self.real(builtin::x) == self.real(var::stall_x);
    if (stalled || stateIs(self, guard_state::Guarding)) {
        self[var::gun_state] = u"Uncocked";
        self[var::state] = guard_state::Patrol;
        self[builtin::hspeed] = self[builtin::image_xscale];
    }
    self[var::stall_x] = -1.0;
}

void guard_return_to_guarding(Self self)
{
    self[builtin::hspeed] = 0;
    self[var::state] = guard_state::Guarding;
    self[var::target_kind] = u"None";
    self[var::target_x] = self[builtin::x];
    self[var::target_y] = self[var::floor_y];
    self.alarm(guard_alarm::BackToPatrol) = kGuardingSteps;
}

void guards_face_noise(Self self, double x, double y, double radius)
{
    for (self[var::loop_i] = 0; self.integer(var::loop_i) < count(obj::Guard); self[var::loop_i] += 1) {
        self[var::scan_guard] = nth(obj::Guard, self.integer(var::loop_i));
        const Self guard = self[var::scan_guard].instance();
        const double gx = guard.real(builtin::x), gy = guard.real(builtin::y);
        if (stateIs(guard, guard_state::Guarding) && gml::abs(gy - y) < kSameFloor &&
            !kindIs(guard, guard_kind::Sniper) && facesAwayFrom(guard, x) &&
            gml::point_distance(x, y, gx, gy) < radius)
            guard[builtin::image_xscale] *= -1;
    }
}

} // namespace game
