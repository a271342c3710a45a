// Guard targets and noise reactions: the alarm-0 pass that runs every second step, walking to a
// target, and the stages a heard noise goes through.
//   alarm 0          nothing more, and never again, in the editor or when dead; else again in 2
//                    steps; off its feet nothing more; "Fixing Gun" guards again (aim frame 0,
//                    alarm 4 at 30); controls locked: stands "Guarding" on its own floor; a
//                    pinned guard back up panics (not the boss); the reasoning while the player
//                    can be noticed, else the follow of a player slipped into a stairwell; a
//                    "Moving" guard (not the boss) walks; the reaction moves on
//   move to target   on the target's floor: arrived (a sound or position within 2 pixels, a light
//                    switch touched, anything else at once) stops, faces the target, panics at a
//                    sound and uses up the nearest noise (alarm 4 at 250); else blocked by a wall
//                    ahead or a drop on the walking side: "Guarding", alarm 4 at
//                    resume_patrol_delay; else a fifth of the way, at most max_speed. On another
//                    floor it heads for route_x, snapping onto it when the fifth is 0
//   react            not the boss or a sniper: "Suspicious React" sets off "Moving"; "Small
//                    React" (once not "Moving") faces noise_x and quiets the nearest area; a fresh
//                    "Small" or "Suspicious" starts its 20-step wait on alarm 3
//   alarm 3          not pinned or dead: "Suspicious Reacting" -> "Suspicious React", else
//                    "Small Reacting" -> "Small React"
#include <algorithm>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr int32_t kReasoningSteps = 2;
constexpr int32_t kGunFixedWaitSteps = 30;
constexpr int32_t kSoundReachedWaitSteps = 250;
constexpr int32_t kReactionSteps = 20;
constexpr double kArrivalReach = 2;
// A guard covers this part of the way left each step, up to max_speed.
constexpr double kApproachDivisor = 5;

bool reactionIs(Self guard, const char16_t* reaction)
{
    return guard.text(var::reaction) == reaction;
}

bool targetIs(Self guard, const char16_t* kind)
{
    return guard.text(var::target_kind) == kind;
}

void faceTowards(Self guard, double x)
{
    guard[builtin::image_xscale] = x > guard.real(builtin::x) ? 1 : -1;
}

// hspeed a fifth of the way to x, within max_speed, and the facing it gives.
void headFor(Self guard, double x)
{
    const double limit = guard.real(var::max_speed);
    guard[builtin::hspeed] = std::clamp((x - guard.real(builtin::x)) / kApproachDivisor, -limit, limit);
    const double hspeed = guard.real(builtin::hspeed);
    if (hspeed > 0)
        guard[builtin::image_xscale] = 1;
    else if (hspeed < 0)
        guard[builtin::image_xscale] = -1;
}

bool arrived(Self guard)
{
    if (targetIs(guard, target_kind::Sound) || targetIs(guard, target_kind::Position))
        return gml::abs(guard.real(builtin::x) - guard.real(var::target_x)) < kArrivalReach;
    if (targetIs(guard, target_kind::LightSwitch))
        return gml::place_meeting(guard.handle(), guard.real(builtin::x), guard.real(builtin::y),
                                  object(obj::LightSwitch));
    return true;
}

void settleAtTarget(Self self)
{
    self[builtin::hspeed] = 0;
    const bool sound = targetIs(self, target_kind::Sound);
    if (sound) {
        self[var::followed_sound] = Value::none();
        guard_panic(self);
    }
    faceTowards(self, self.real(var::target_x));
    if (sound) {
        if (count(obj::SoundEvent) > 0) {
            const Value nearest = gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                                        gml::ObjectPointerTable[obj::SoundEvent]);
            with(nearest, [](Self noise) { gml::destroyInstance(noise.handle()); });
            self[var::reaction] = reaction::No;
        }
        self.alarm(guard_alarm::BackToPatrol) = kSoundReachedWaitSteps;
    }
    self[var::target_kind] = target_kind::None;
}

// A wall one step ahead, or no floor one body width further on the side the guard walks to.
bool blockedOnTheWay(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    const double hspeed = self.real(builtin::hspeed);
    const double walkingSide = (hspeed > 0) - (hspeed < 0);
    const double width = gml::abs(self.real(builtin::bbox_left) - self.real(builtin::bbox_right));
    const Value solid = object(obj::SolidParent);
    return gml::place_meeting(self.handle(), x + hspeed, y, solid) ||
           !gml::place_meeting(self.handle(), x + hspeed + width * walkingSide, y + 1, solid);
}

} // namespace

void guard_move_to_target(Self self)
{
    if (self.real(var::target_y) != self.real(var::floor_y)) {
        self[var::stair_turn_done] = 0;
        headFor(self, self.real(var::route_x));
        if (self.real(builtin::hspeed) == 0)
            self[builtin::x] = self[var::route_x];
        return;
    }
    self[var::reached_sound] = arrived(self);
    if (self.real(var::reached_sound) == 1) {
        settleAtTarget(self);
    } else if (blockedOnTheWay(self)) {
        self[builtin::hspeed] = 0;
        self[var::state] = guard_state::Guarding;
        self.alarm(guard_alarm::BackToPatrol) = self[var::resume_patrol_delay];
        self[var::reaction] = reaction::No;
    } else {
        headFor(self, self.real(var::target_x));
    }
}

void guard_react(Self self)
{
    if (kindIs(self, guard_kind::Boss) || kindIs(self, guard_kind::Sniper))
        return;
    if (reactionIs(self, reaction::SuspiciousReact)) {
        self[var::reaction] = reaction::No;
        self[var::state] = guard_state::Moving;
    } else if (!stateIs(self, guard_state::Moving) && reactionIs(self, reaction::SmallReact)) {
        faceTowards(self, self.real(var::noise_x));
        self[var::reaction] = reaction::No;
        self[var::near_noise_area] = gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                                           gml::ObjectPointerTable[obj::NoiseArea]);
        with(self[var::near_noise_area].value(), [](Self area) { area[var::reaction] = reaction::No; });
    }
    if (reactionIs(self, reaction::Small)) {
        self.alarm(guard_alarm::ReactionStage) = kReactionSteps;
        self[var::reaction] = reaction::SmallReacting;
    } else if (reactionIs(self, reaction::Suspicious)) {
        self.alarm(guard_alarm::ReactionStage) = kReactionSteps;
        self[var::reaction] = reaction::SuspiciousReacting;
    }
}

void guard_reaction_stage_alarm(Self self, Self)
{
    if (stateIs(self, guard_state::Pinned) || stateIs(self, guard_state::Dead))
        return;
    if (reactionIs(self, reaction::SuspiciousReacting))
        self[var::reaction] = reaction::SuspiciousReact;
    else if (reactionIs(self, reaction::SmallReacting))
        self[var::reaction] = reaction::SmallReact;
}

void guard_reasoning_alarm(Self self, Self)
{
    if (global(glb::editor_mode).real() == 1 || stateIs(self, guard_state::Dead))
        return;
    self.alarm(guard_alarm::Reasoning) = kReasoningSteps;
    if (self.real(var::on_feet) == 0)
        return;
    if (stateIs(self, guard_state::FixingGun)) {
        self.alarm(guard_alarm::BackToPatrol) = kGunFixedWaitSteps;
        self[builtin::sprite_index] = self[var::spr_aim];
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = 0;
        self[var::state] = guard_state::Guarding;
    }
    if (global(glb::controls_locked).truthy()) {
        self[builtin::hspeed] = 0;
        self[var::target_y] = self[var::floor_y];
        self[var::state] = guard_state::Guarding;
        return;
    }
    if (stateIs(self, guard_state::Pinned) && !kindIs(self, guard_kind::Boss)) {
        self[var::state] = guard_state::Panic;
        guard_panic(self);
    }
    if (global(glb::player_present).real() == 1)
        guard_reason(self);
    else
        guard_follow_into_stairwell(self);
    if (stateIs(self, guard_state::Moving) && !kindIs(self, guard_kind::Boss))
        guard_move_to_target(self);
    guard_react(self);
}

} // namespace game
