// The pin: the player on a guard it pounced on, its punches and its getting off.
//   pin        only a guard on its feet; counted a witness once; both stop, the player on the
//              guard's floored origin in the pinning pose (201), the guard knocked over facing
//              the other way (out of any solid first); a fall onto glass faster than the break
//              speed breaks it and both fall on, else the fall stops; both "Pinned", movement off
//   punch      the punching pose (16, resting on frame 0 when alarm 3 runs out); each punch below
//              the limit leaves the guard "Unconscious", the one at the limit kills it; a sound
//              of three, the guards around face it; the boss remarks and is attacked
//   leave      a never-punched guard is "Stunned" for 60 steps, a punched one knocked out; then
//              up 10 pixels for a jump, or standing "Down" on the left and bottom edges
//   pair step  a guard no longer "Pinned" lets the held side key walk off; no floor under the
//              front corner: both fall (the player thrown, 0.3 of its speed; the guard "Falling")
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/character.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

using namespace movement;

constexpr double kPinnedSpeedKept = 0.8;
constexpr double kPunchImageSpeed = 0.5;
constexpr double kPunchFrame = 1;
constexpr int32_t kPunchPoseSteps = 6;
constexpr double kPunchNoiseRadius = 200;
constexpr int32_t kPunchSoundCount = 3;
constexpr double kStunSteps = 60;
constexpr double kJumpOffLift = 10;
constexpr double kGlassReach = 2;
constexpr double kFallSpeedKept = 0.3;
constexpr char16_t kUp[] = u"Up";

Self pinnedGuard()
{
    return global(glb::pinned_guard).instance();
}

bool pinnedGuardExists()
{
    return gml::instance_exists(global(glb::pinned_guard).value());
}

// A guard counts as a witness once, however often it is pinned.
void countWitness(Self guard)
{
    if (guard.real(var::knockdown_counted) != 0)
        return;
    guard[var::knockdown_counted] = 1;
    with(obj::MissionResults, [](Self results) { results[var::witness_count] += 1; });
}

// A guard pinned inside a solid is moved out, and neither keeps moving.
void pinnedOutOfSolids(Self guard)
{
    with(guard.handle(), [](Self inside) {
        if (!solidAt(inside, inside.real(builtin::x), inside.real(builtin::y)))
            return;
        unstick_horizontally(inside);
        unstick_vertically(inside);
        inside[builtin::hspeed] = 0;
        with(obj::Player, [](Self player) { player[builtin::hspeed] = 0; });
    });
}

// The pinning pose reaches further than the guard's box: pinned by the room's side it would stand
// past the side, where no test frees him. The pair moves in by what it reaches past.
void intoTheRoom(Self self, Self guard)
{
    const double past = box_past_room_sides(self);
    self[builtin::x] = self.real(builtin::x) - past;
    guard[builtin::x] = guard.real(builtin::x) - past;
}

// A fall fast enough breaks the glass under the pin and both fall through it; true when it did.
bool pinBreaksGlass(Self self, Self guard)
{
    self[var::glass_below] = Value::none();
    if (self.real(builtin::vspeed) <= global(glb::glass_break_vspeed).real())
        return false;
    self[var::glass_below] =
        gml::instance_place(self.handle(), self.real(builtin::x), self.real(builtin::y) + kGlassReach,
                            object(obj::GlassParent));
    if (!gml::instance_exists(self[var::glass_below].value()))
        return false;
    with(self[var::glass_below].value(), [self](Self glass) { glass_ceiling_shatter(glass, self); });
    guard[builtin::vspeed] = self[builtin::vspeed];
    return true;
}

void bossPunched(Self self, Self guard, double limit)
{
    with(obj::BossCharacter, [](Self boss) { boss[var::remark] = u"Such a punchable face."; });
    achievement_award(self, Value::from_string(u"BrannockPunch"));
    if (guard.real(var::punch_count) == limit)
        achievement_award(self, Value::from_string(u"BrannockPunchDeath"));
    with(obj::BossCharacter, [](Self boss) { boss[var::boss_attacked] = 1; });
}

void pushOut(Self instance, double facing)
{
    if (facing == 1)
        push_out_right(instance);
    else
        push_out_left(instance);
}

// The floor under the pair's front corner is gone: both fall.
void pairFalls(Self self)
{
    const double facing = self.real(var::facing);
    global(glb::player_can_move) = 1;
    self[builtin::y] = self.real(builtin::bbox_bottom) + 1;
    pushOut(self, facing);
    player_break_glass_on_path(self, self.real(builtin::xprevious), self.real(builtin::yprevious),
                               self.real(builtin::x), self.real(builtin::y));
    anchoredChange(self, spr::PlayerPinFall, backEdge(facing));
    self[builtin::hspeed] = self.real(builtin::hspeed) * kFallSpeedKept;
    if (pinnedGuardExists()) {
        const Self guard = pinnedGuard();
        guard[builtin::sprite_index] = guard[var::spr_fall];
        guard[builtin::image_xscale] = facing == 1 ? -1 : 1;
        guard[builtin::y] = self[builtin::y];
        with(guard.handle(), [facing](Self falling) { pushOut(falling, facing); });
        guard[var::state] = character::Falling;
        guard[builtin::gravity] = global(glb::gravity_step);
        guard[var::on_feet] = 0;
        guard[builtin::hspeed] = self[builtin::hspeed];
    }
    self[builtin::gravity] = global(glb::gravity_step);
    setState(state::None);
}

} // namespace

void player_pin_guard(Self self)
{
    const Self guard = pinnedGuard();
    if (guard.real(var::on_feet) != 1)
        return;
    countWitness(guard);
    self.alarm(player_alarm::PunchWindow) = self[var::punch_click_steps];
    guard[builtin::hspeed] = 0;
    guard[builtin::vspeed] = 0;
    self[builtin::hspeed] = self.real(builtin::hspeed) * kPinnedSpeedKept;
    self[var::wanted_hspeed] = 0;
    self[var::decel] = self[var::pin_decel];
    self[builtin::sprite_index] = sprite(spr::Sprite201);
    self[builtin::image_speed] = self[var::pin_image_speed];
    guard[var::spr_after_stun] = guard[builtin::sprite_index];
    guard[builtin::sprite_index] = guard[var::spr_knocked];
    guard[builtin::image_speed] = self[var::pin_image_speed];
    guard[builtin::image_xscale] = -self.real(var::facing);
    pinnedOutOfSolids(guard);
    self[builtin::x] = std::floor(guard.real(builtin::x));
    self[builtin::y] = std::floor(guard.real(builtin::y));
    intoTheRoom(self, guard);
    if (!pinBreaksGlass(self, guard)) {
        self[builtin::vspeed] = 0;
        self[builtin::gravity] = 0;
    }
    // The pin keeps a part of his run, which slides the pair on: not past the room's side.
    holdInsideRoom(self);
    setState(state::Pinned);
    global(glb::player_can_move) = 0;
    guard[var::state] = character::Pinned;
    guard[var::on_feet] = 0;
}

void player_punch_pinned_guard(Self self)
{
    const Self guard = pinnedGuard();
    const double limit = first(obj::MissionResults).real(var::punch_limit);
    self[builtin::sprite_index] = sprite(spr::PlayerPunch);
    guard[builtin::sprite_index] = guard[var::spr_pinned];
    guard[builtin::image_speed] = kPunchImageSpeed;
    guard[builtin::image_index] = kPunchFrame;
    guard[var::on_feet] = 0;
    self[builtin::image_index] = kPunchFrame;
    self[builtin::image_speed] = kPunchImageSpeed;
    self.alarm(player_alarm::PunchPose) = kPunchPoseSteps;
    guard[var::punch_count] += 1;
    if (character_kind_is(guard, character::Boss))
        bossPunched(self, guard, limit);
    const double punches = guard.real(var::punch_count);
    // Past the limit the guard is dead already: the punch only shows and sounds.
    if (punches == limit)
        character_kill(self, guard.handle());
    else if (punches < limit)
        guard[var::state] = character::Unconscious;
    const uint32_t which = uint32_t(gml::floor(gml::random(kPunchSoundCount)));
    gml::sound_play(global(glb::punch_sounds)[which].value());
    entries().guards_face_noise(self, self.real(builtin::x), self.real(builtin::y), kPunchNoiseRadius);
    with(obj::TutorialHint469, [](Self hint) { hint[builtin::visible] = 0; });
}

void player_leave_pinned_guard(Self self, const Value& direction)
{
    self[var::leave_direction] = direction;
    if (!pinnedGuardExists())
        return;
    const Self guard = pinnedGuard();
    countWitness(guard);
    if (character_is(guard, character::Pinned)) {
        with(obj::Player, [](Self player) { player[var::speech_text] = u""; });
        guard[var::state] = character::Stunned;
        guard[var::stun_timer] = kStunSteps;
        guard[var::target_y] = guard[var::floor_y];
    } else {
        character_knock_out(self, guard.handle());
    }
    self[builtin::gravity] = global(glb::gravity_step);
    if (direction.as_string() == kUp) {
        self[builtin::y] = self.real(builtin::y) - kJumpOffLift;
        return;
    }
    set_sprite_anchored(self, sprite(spr::PlayerStand), Value::from_string(edge::Left),
                        Value::from_string(edge::Bottom));
    global(glb::player_can_move) = 1;
    setState(state::Down);
}

void player_pinned_pair_step(Self self)
{
    if (!stateIs(state::Pinned) || !pinnedGuardExists())
        return;
    if (!character_is(pinnedGuard(), character::Pinned)) {
        if (held(glb::key_right))
            player_leave_pinned_guard(self, Value::from_string(state::Right));
        else if (held(glb::key_left))
            player_leave_pinned_guard(self, Value::from_string(state::Left));
    }
    holdInsideRoom(self);
    const double cornerX = self.real(var::facing) == 1 ? self.real(builtin::bbox_right) : self.real(builtin::bbox_left);
    const Value below =
        gml::instance_position(cornerX, self.real(builtin::bbox_bottom) + 1, object(obj::SolidParent));
    if (!gml::instance_exists(below))
        pairFalls(self);
}

void player_punch_pose_alarm(Self self, Self)
{
    if (!pinnedGuardExists())
        return;
    self[builtin::sprite_index] = sprite(spr::PlayerPunch);
    self[builtin::image_index] = 0;
    self[builtin::image_speed] = 0;
}

} // namespace game
