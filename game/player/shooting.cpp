// The gun: the aim line and the shot along it.
//   aim line   from the player toward the mouse, room_width + room_height long, or ending on the
//              first pixel of the first AimBlocker on it (walked a pixel at a time once the line
//              test found one)
//   shot       "No bullets." for 60 steps on every press without bullets; with bullets and the
//              cooldown over: the gunshot heard by the guards, a bullet spent, the police called;
//              the first character on the line killed (the unarmed boss too, while he is shown),
//              its body left facing as it was (shot from behind when it faced the player's way)
//              and the line ended there; a visible
//              commentary character on the line shows its pinned look; every window on the line
//              broken; the cooldown started
// The press computes the aim line itself before firing: the draw computes it only while the
// aim is shown and no cooldown runs, so while the gun is still being drawn, or in the
// cooldown's last step, it would be a stale line (the room's origin, or the last victim).
// The windows are tested at most as many times as there were windows when the shot began: a
// window that outlived its breaking would otherwise be broken again for ever.
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/character.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

using movement::mouseX;
using movement::mouseY;

constexpr char16_t kNoBullets[] = u"No bullets.";
constexpr double kNoBulletsSteps = 60;
constexpr double kNoBulletsStyle = 5;
constexpr char16_t kBossShot[] = u"BrannockShot";
// The body a shot leaves is kept in the variable the vault door slab keeps its caught body in.
constexpr int32_t kShotBody = var::slab_body;

// The first instance of the object on the segment from the player to the aim line's end.
Self onTheLine(Self self, int32_t object)
{
    return Self(gml::collision_line(self.instance(), self.real(builtin::x), self.real(builtin::y),
                                    self.real(var::aim_end_x), self.real(var::aim_end_y),
                                    gml::ObjectPointerTable[object], true, true));
}

bool aimBlockerAt(Self self, double x, double y)
{
    return gml::collision_point(self.instance(), x, y, gml::ObjectPointerTable[obj::AimBlocker], true, true) !=
           nullptr;
}

void shotBody(Self self, Self victim)
{
    gml::GMLObject* bodyObject = named_object(victim.integer(var::shot_effect_object));
    // A character whose body object names nothing leaves no body.
    if (!bodyObject)
        return;
    const Self body =
        Self::of(gml::instance_create(victim.real(builtin::x), victim.real(builtin::y), bodyObject));
    self[kShotBody] = body;
    body[builtin::image_xscale] = victim[builtin::image_xscale];
    const bool sameWay = (self.real(var::facing) == 1) == (victim.real(builtin::image_xscale) == 1);
    body[builtin::sprite_index] = body[sameWay ? var::spr_shot_behind : var::spr_shot_front];
}

double distanceFrom(Self self, Self other)
{
    return gml::point_distance(self.real(builtin::x), self.real(builtin::y), other.real(builtin::x),
                               other.real(builtin::y));
}

// The unarmed boss stands outside the characters, yet he is a man in plain view with a body to
// leave: while he is shown, a bullet stops at him as at a character, at whichever of the two it
// meets first. Hidden, he has given way to his armed form, which the line meets as a character.
Self firstVictim(Self self)
{
    const Self character = onTheLine(self, obj::CharacterParent);
    const Self boss = onTheLine(self, obj::BossCharacter);
    if (!boss || !boss.truthy(builtin::visible))
        return character;
    return character && distanceFrom(self, character) < distanceFrom(self, boss) ? character : boss;
}

void hitTheFirstCharacter(Self self)
{
    self[var::shot_victim] = firstVictim(self);
    const Self victim = self[var::shot_victim].instance();
    if (!victim)
        return;
    if (character_kind_is(victim, character::Boss)) {
        achievement_award(self, Value::from_string(kBossShot));
        with(obj::BossCharacter, [](Self boss) { boss[var::boss_attacked] = 1; });
    }
    character_kill(self, victim.handle());
    shotBody(self, victim);
    self[var::aim_end_x] = victim[builtin::x];
    self[var::aim_end_y] = victim[builtin::y];
    gml::instance_destroy(victim.instance(), self.instance());
}

void commentaryReacts(Self self)
{
    self[var::shot_commentary] = onTheLine(self, obj::CommentaryCharacter);
    const Self commentary = self[var::shot_commentary].instance();
    if (commentary && commentary.truthy(builtin::visible))
        commentary[builtin::sprite_index] = commentary[var::spr_pinned];
}

void breakTheWindows(Self self)
{
    const int32_t windows = count(obj::Window);
    for (int32_t pass = 0; pass < windows; ++pass) {
        self[var::shot_window] = onTheLine(self, obj::Window);
        const Self window = self[var::shot_window].instance();
        if (!window)
            return;
        window_shatter_by_player(window, self);
    }
}

void fire(Self self)
{
    player_aim_line(self);
    gml::sound_play(sound(snd::GunShot));
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), gml::ObjectPointerTable[obj::SoundEvent]);
    global(glb::bullets) -= 1;
    police_countdown_start(self);
    hitTheFirstCharacter(self);
    commentaryReacts(self);
    breakTheWindows(self);
    self.alarm(player_alarm::ShotCooldown) = self[var::shot_cooldown];
}

} // namespace

void player_aim_line(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    const double width = gml::BuiltinGlobals::room_width.to_real();
    const double height = gml::BuiltinGlobals::room_height.to_real();
    self[var::aim_direction] = gml::point_direction(x, y, mouseX(), mouseY());
    const double direction = self.real(var::aim_direction);
    self[var::aim_end_x] = x + gml::lengthdir_x(width + height, direction);
    self[var::aim_end_y] = y + gml::lengthdir_y(width + height, direction);
    self[var::aim_blocker] = onTheLine(self, obj::AimBlocker);
    if (!self[var::aim_blocker].instance())
        return;
    self[var::aim_step_x] = gml::lengthdir_x(1, direction);
    self[var::aim_step_y] = gml::lengthdir_y(1, direction);
    const double diagonal = std::sqrt(width * width + height * height);
    Var step = self[var::loop_i];
    step = 0;
    do {
        step += 1;
    } while (!aimBlockerAt(self, x + step.real() * self.real(var::aim_step_x),
                           y + step.real() * self.real(var::aim_step_y)) &&
             step.real() <= diagonal);
    self[var::aim_end_x] = x + self.real(var::aim_step_x) * step.real();
    self[var::aim_end_y] = y + self.real(var::aim_step_y) * step.real();
}

void player_shoot(Self self)
{
    const double bullets = global(glb::bullets).real();
    if (bullets == 0)
        entries().message_box_show(Value::from_string(kNoBullets), Value::from_real(kNoBulletsSteps),
                                   Value::from_real(kNoBulletsStyle));
    if (self.alarm(player_alarm::ShotCooldown).real() < 1 && bullets > 0)
        fire(self);
}

} // namespace game
