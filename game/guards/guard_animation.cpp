// Guard animation: the sprite and frame from the guard's state, speed and place, the ends of its
// one-shot animations, the gun-cocking sound of the gun-fixing animations and the end of a
// stagger. An animation has ended once image_index passed its last frame.
//   pinned        held on its first frame while the Player pins this guard; once not, on its
//                 last frame, and a guard lying over a ledge slides off
//   ends          knocked over under the Player: pinned pose; a stagger: stands, on its feet,
//                 panics; the gun fixed: stops
//   scan end      stands on frame 0
//   gun sounds    fixing: sound 11 at frame 12 and on to 13; the other fixing pose at its kind's
//                 frame (Enforcer 12, Pro 10, Guard 30) and on by one
//   chain         "Moving"/"Patrol": stand below 0.5, walk below 4, run from 4, the frame from
//                 the distance (x, or room_width - x going left) over the frame spacing, right
//                 and bottom edges kept; "Guarding": stand, edges kept; switch or aim ended:
//                 rest on frame 0; "Stagger": slows by decel; "Eyes on hostile" more than 60
//                 pixels from the Player (not the boss's pose 781): aims on frame 0
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr double kWalkFrom = 0.5;
constexpr double kRunFrom = 4;
constexpr double kFixGunSoundFrame = 12;
constexpr double kFixGunSoundNext = 13;
constexpr double kFarFromPlayer = 60;

struct AltSoundFrame
{
    const char16_t* kind;
    double frame;
};
constexpr AltSoundFrame kAltSoundFrames[] = {
    {guard_kind::Enforcer, 12}, {guard_kind::Pro, 10}, {guard_kind::Guard, 30}};

bool shows(Self self, int32_t spriteVariable)
{
    return self.integer(builtin::sprite_index) == self.integer(spriteVariable);
}

bool ended(Self self)
{
    return self.real(builtin::image_index) > self.real(builtin::image_number) - 1;
}

// A key frame counts once image_index has reached it: frames advance by fractions that never
// sum to the whole number exactly.
bool atFrame(Self self, double frame)
{
    return gml::floor(self.real(builtin::image_index)) == frame;
}

void rest(Self self, int32_t spriteVariable)
{
    if (spriteVariable >= 0)
        self[builtin::sprite_index] = self[spriteVariable];
    self[builtin::image_index] = 0;
    self[builtin::image_speed] = 0;
}

constexpr int32_t kSameSprite = -1;

bool pinnedByThePlayer(Self self)
{
    return global(glb::player_state).text() == state::Pinned && global(glb::pinned_guard).instance() == self;
}

void pinnedPose(Self self)
{
    if (!shows(self, var::spr_pinned))
        return;
    if (pinnedByThePlayer(self)) {
        if (self.real(builtin::image_index) > self.real(builtin::image_number) - 2)
            rest(self, kSameSprite);
        return;
    }
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = self.real(builtin::image_number) - 1;
    guard_fall_off_ledge(self);
}

void animationEnds(Self self)
{
    if (!ended(self))
        return;
    if (shows(self, var::spr_knocked) &&
        gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::Player)))
        self[builtin::sprite_index] = self[var::spr_pinned];
    if (stateIs(self, guard_state::Stagger)) {
        self[builtin::hspeed] = 0;
        self[builtin::image_speed] = 0;
        self[builtin::sprite_index] = self[var::spr_stand];
        self[var::on_feet] = 1;
        guard_panic(self);
    }
    if (shows(self, var::spr_fix_gun))
        self[builtin::image_speed] = 0;
}

void gunSounds(Self self)
{
    if (shows(self, var::spr_fix_gun) && atFrame(self, kFixGunSoundFrame)) {
        gml::sound_play(sound(snd::GunCock));
        self[builtin::image_index] = kFixGunSoundNext;
    }
    if (!shows(self, var::spr_fix_gun_alt))
        return;
    for (const AltSoundFrame& alt : kAltSoundFrames) {
        if (kindIs(self, alt.kind) && atFrame(self, alt.frame)) {
            gml::sound_play(sound(snd::GunCock));
            self[builtin::image_index] += 1;
        }
    }
}

// The pose's sprite with the right and bottom edges of the box kept where they were.
void showKeepingFeet(Self self, int32_t spriteVariable)
{
    save_bbox_right(self);
    save_bbox_bottom(self);
    self[builtin::sprite_index] = self[spriteVariable];
    restore_bbox_right(self);
    restore_bbox_bottom(self);
}

// The walking and running frames follow the distance covered, the same way in both directions.
void walkOrRun(Self self)
{
    const double x = self.real(builtin::x);
    self[var::anim_distance] =
        self.real(builtin::hspeed) < 0 ? gml::BuiltinGlobals::room_width.to_real() - x : x;
    const double speed = gml::abs(self.real(builtin::hspeed));
    if (speed < kWalkFrom) {
        showKeepingFeet(self, var::spr_stand);
        return;
    }
    const bool running = speed >= kRunFrom;
    showKeepingFeet(self, running ? var::spr_run : var::spr_walk);
    const double spacing = self.real(running ? var::run_frame_px : var::walk_frame_px);
    self[var::anim_step] = gml::floor(self.real(var::anim_distance) / spacing);
    const double step = self.real(var::anim_step), frames = self.real(builtin::image_number);
    self[builtin::image_index] = step - gml::floor(step / frames) * frames;
}

void poseChain(Self self)
{
    if (stateIs(self, guard_state::Moving) || stateIs(self, guard_state::Patrol)) {
        walkOrRun(self);
    } else if (stateIs(self, guard_state::Guarding)) {
        showKeepingFeet(self, var::spr_stand);
    } else if (shows(self, var::spr_switch)) {
        if (ended(self))
            rest(self, var::spr_stand);
    } else if (shows(self, var::spr_aim)) {
        if (ended(self))
            rest(self, kSameSprite);
    } else if (stateIs(self, guard_state::Stagger)) {
        accelerate_to_hspeed(self, 0);
    } else if (stateIs(self, guard_state::EyesOnHostile) &&
               gml::abs(first(obj::Player).real(builtin::x) - self.real(builtin::x)) > kFarFromPlayer &&
               self.integer(builtin::sprite_index) != spr::Sprite781) {
        rest(self, var::spr_aim);
    }
}

} // namespace

void guard_animation(Self self)
{
    pinnedPose(self);
    animationEnds(self);
    if (shows(self, var::spr_scan) && ended(self))
        rest(self, var::spr_stand);
    gunSounds(self);
    poseChain(self);
}

} // namespace game
