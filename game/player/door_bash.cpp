// A swinging door meets whoever stands in its way, and the boss takes up its gun.
//   door bash   run as the door at each swing: an Enforcer staggers 5 pixels a step away from
//               the swing side (thud); any other guard is replaced by its body (knock-out
//               violence, no knock-out counted); the player (met by the door's box, or in the
//               boss's room within 15 pixels of the boss's door's corner) lies unconscious beside
//               the door on its floor until the door's alarm 1 gets it up. A locked player is
//               left alone, and silently. Nobody met: the door's open or close sound.
//   boss's gun  the boss hidden and still, its armed form in its place; the boss's alarm 3
//               lifts its order to hold fire after the delay
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/character.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"

namespace game {
namespace {

using namespace movement;

constexpr double kPushSpeed = 5;
constexpr double kThrowClear = 15;
constexpr double kCornerReach = 15;
constexpr int32_t kGetUpAlarm = 1;
constexpr int32_t kGetUpSteps = 120;
constexpr double kGunImageSpeed = 0.3;
constexpr int32_t kReasoningAlarm = 0;
constexpr int32_t kHoldFireAlarm = 3;

bool swungLeft(Self door)
{
    return door.integer(builtin::sprite_index) == door.integer(var::spr_open_left);
}

void staggerEnforcer(Self door, Self guard)
{
    gml::sound_play(sound(snd::Punch4));
    door[var::swung_left] = swungLeft(door);
    character_stagger(guard, door.real(var::swung_left) == 1 ? -kPushSpeed : kPushSpeed);
}

void knockOutGuard(Self door, Self guard)
{
    gml::sound_play(sound(snd::DoorBashGuard));
    achievement_award(door, Value::from_string(u"Doorbash"));
    if (gml::GMLObject* bodyObject = named_object(guard.integer(var::knockout_effect_object))) {
        door[var::bashed_body] =
            gml::instance_create(guard.real(builtin::x), guard.real(builtin::y), bodyObject);
        const Self body = door[var::bashed_body].instance();
        body[builtin::sprite_index] = guard[var::spr_pinned];
        if (!swungLeft(door))
            body[builtin::image_xscale] = -1;
    }
    if (character_kind_is(guard, character::Boss)) {
        with(obj::BossCharacter, [](Self boss) { boss[var::boss_attacked] = 1; });
        achievement_award(door, Value::from_string(u"BrannockDoorbash"));
    }
    with(obj::MissionResults, [](Self results) { results[var::violence] += results[var::knockout_violence]; });
    with(guard.handle(), [door](Self bashed) { gml::instance_destroy(bashed.instance(), door.instance()); });
}

// In the boss's room the boss's own door reaches the player at its corner, boxes apart or not.
bool bossDoorReaches(Self door)
{
    if (gml::BuiltinGlobals::room.to_int() != rm::ActThree2)
        return false;
    const Self boss = first(obj::BossCharacter);
    const Self bossDoor = boss[var::boss_door].instance();
    const Self player = first(obj::Player);
    return boss && bossDoor && bossDoor == door &&
           std::abs(player.real(builtin::x) - door.real(builtin::bbox_left)) < kCornerReach &&
           std::abs(player.real(builtin::y) - door.real(builtin::bbox_top)) < kCornerReach;
}

void knockOutPlayer(Self door, Self player)
{
    achievement_award(door, Value::from_string(u"DoorbashSelf"));
    player[builtin::sprite_index] = sprite(spr::PlayerKnockedByDoor);
    player[builtin::x] = swungLeft(door) ? door.real(builtin::bbox_left) - kThrowClear
                                         : door.real(builtin::bbox_right) + kThrowClear;
    if (!stateIs(state::Down))
        player[builtin::y] =
            player.real(builtin::y) + (door.real(builtin::bbox_bottom) - player.real(builtin::bbox_bottom));
    setState(state::Unconscious);
    player[builtin::image_speed] = 0;
    player[builtin::speed] = 0;
    player[builtin::gravity] = 0;
    door.alarm(kGetUpAlarm) = kGetUpSteps;
    gml::sound_play(sound(snd::DoorBashGuard));
}

} // namespace

void door_bash(Self self, Self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    self[var::bashed_guard] = gml::instance_place(self.handle(), x, y, object(obj::Guard));
    self[var::bashed_player] = gml::instance_place(self.handle(), x, y, object(obj::Player));
    const Self guard = self[var::bashed_guard].instance();
    if (guard) {
        if (character_kind_is(guard, character::Enforcer))
            staggerEnforcer(self, guard);
        else
            knockOutGuard(self, guard);
    }
    if (!gml::instance_exists(self[var::bashed_player].value()) && bossDoorReaches(self))
        self[var::bashed_player] = gml::instance_nearest(x, y, gml::ObjectPointerTable[obj::Player]);
    const Self player = self[var::bashed_player].instance();
    if (player && global(glb::controls_locked).real() == 0)
        knockOutPlayer(self, player);
    if (!guard && !player)
        gml::sound_play(sound(self.real(var::door_open) == 0 ? snd::DoorHitClosed : snd::DoorHitOpen));
}

void boss_draw_gun(Self, double delay)
{
    const Self boss = first(obj::BossCharacter);
    // The scenes call it with the boss in the room; without one there is nobody to arm.
    if (!boss)
        return;
    with(obj::BossCharacter, [](Self still) {
        still[builtin::hspeed] = 0;
        still[builtin::visible] = 0;
    });
    const Self gunman = Self::of(gml::instance_create(boss.real(builtin::x), boss.real(builtin::y),
                                                      gml::ObjectPointerTable[obj::BossGunman]));
    gunman[builtin::sprite_index] = sprite(spr::Sprite781);
    gunman[builtin::image_speed] = kGunImageSpeed;
    gunman[builtin::image_index] = 0;
    gunman[builtin::image_xscale] = boss[builtin::image_xscale];
    gunman.alarm(kReasoningAlarm) = 1;
    with(obj::BossCharacter, [delay](Self armed) { armed.alarm(kHoldFireAlarm) = delay; });
}

} // namespace game
