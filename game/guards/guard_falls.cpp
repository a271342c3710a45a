// Guard ledge falls, landings and glass breaking.
//   fall off ledge  a lying guard with no solid or glass under its origin slides over the box
//                   side that still has solid under it and falls; glass alone holds nothing up
//   land            lying pose with the bottom kept, moved up to the solid; the vertical speed
//                   kills (over 10, or a fall already fatal), knocks out (over 2), stuns (1 or
//                   more) or only stops; every landing ends with no speed and no gravity
//   break glass     the glass piece at the point, else the window, shattered with the guard as
//                   the breaker; a staggering guard earns "Enforcer" for each
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/guards/guards.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace game {
namespace {

constexpr double kFatalSpeed = 10;
constexpr double kKnockOutSpeed = 2;
constexpr double kStunSpeed = 1;
constexpr double kLandingNoiseRadius = 200;
constexpr int32_t kStunSteps = 60;
constexpr int32_t kKnockedOutPunches = 5;

bool meetsAt(Self self, double x, double y, int32_t kind)
{
    return gml::place_meeting(self.handle(), x, y, object(kind));
}

// Slides the guard onto the box side that has floor, falling from there.
bool slideOff(Self self, double side, const char16_t* kept)
{
    if (!meetsAt(self, side, self.real(builtin::y) + 1, obj::SolidParent))
        return false;
    self[builtin::x] = side;
    self[var::state] = guard_state::Falling;
    set_sprite_anchored(self, self[var::spr_fall].value(), Value::from_string(kept),
                        Value::from_string(edge::Bottom));
    self[builtin::gravity] = global(glb::gravity_step);
    return true;
}

void landingNoise(Self self)
{
    gml::sound_play(sound(snd::Punch4));
    guards_face_noise(self, self.real(builtin::x), self.real(builtin::y), kLandingNoiseRadius);
}

} // namespace

void guard_fall_off_ledge(Self self)
{
    const double x = self.real(builtin::x), below = self.real(builtin::y) + 1;
    if (gml::position_meeting(x, below, object(obj::SolidParent)) ||
        gml::position_meeting(x, below, object(obj::GlassParent)))
        return;
    if (!slideOff(self, self.real(builtin::bbox_left), edge::Right))
        slideOff(self, self.real(builtin::bbox_right), edge::Left);
}

void guard_land(Self self)
{
    save_bbox_bottom(self);
    self[builtin::sprite_index] = self[var::spr_pinned];
    restore_bbox_bottom(self);
    motion_step_until_solid(self);
    const double vspeed = self.real(builtin::vspeed);
    if (vspeed > kFatalSpeed || self.real(var::fatal_fall) == 1) {
        landingNoise(self);
        if (kindIs(self, guard_kind::Boss)) {
            achievement_award(self, Value::from_string(u"BrannockFall"));
            with(object(obj::BossCharacter), [](Self boss) { boss[var::boss_attacked] = 1; });
        }
        character_kill(self, self.handle());
        self[var::fatal_fall] = 1;
    } else if (vspeed > kKnockOutSpeed) {
        self[var::state] = guard_state::Unconscious;
        landingNoise(self);
        self[var::punch_count] = kKnockedOutPunches;
        character_knock_out(self, self.handle());
    } else if (vspeed >= kStunSpeed) {
        self[var::state] = guard_state::Stunned;
        self[var::stun_timer] = kStunSteps;
    }
    self[builtin::vspeed] = 0;
    self[builtin::gravity] = 0;
    self[builtin::hspeed] = 0;
}

void guard_break_glass_at(Self self, double x, double y)
{
    self[var::glass_at_point] = gml::instance_place(self.handle(), x, y, object(obj::GlassParent));
    if (!gml::instance_exists(self[var::glass_at_point].value()))
        self[var::glass_at_point] = gml::instance_place(self.handle(), x, y, object(obj::WindowParent));
    const Self glass = self[var::glass_at_point].instance();
    if (!glass)
        return;
    glass[var::glass_breaker] = self;
    if (stateIs(self, guard_state::Stagger))
        achievement_award(self, Value::from_string(u"Enforcer"));
    window_shatter(glass, self, glass[var::glass_breaker].value());
}

} // namespace game
