// Guard shooting: a guard's shot at the Player, and the shot its gun fires when set off through a
// link.
//   at the Player  a gun linked to another device (not a Sniper's) only triggers it; else sound
//                  10, the windows on the line broken, and the hit roll: a first draw under
//                  accuracy - |vspeed x 5| + the closeness bonus (up to 10 within half the sight
//                  range), then, only if it passes, a second above 20 when VODIVARUDO is owned.
//                  A hit knocks the Player down (alarm 0 at 180): on a floor the body takes its
//                  shot-down pose (206 shot from behind, else 205) lying on the floor under the
//                  Player's box, whatever his pose; elsewhere it falls pushed away from the guard,
//                  from under the ceiling he hung under, its box's top on his; a pinned guard
//                  is let go into "Panic" unless the punches killed it. A miss: alarm 0 at 60,
//                  accuracy + 5
//   remote shot    none while alarm 10 runs; sound 10, every sound detector set off; the line to
//                  the target, cut at the first SightBlocker pixel; the first character on it:
//                  the Player gets the shot above, any other dies where it stands as its shot
//                  body (facing like it; the behind sprite when shooter and victim face alike),
//                  "Dezedavi" while the gun fired it; a commentary character on the line reacts;
//                  windows on it break; alarm 10 at 60
// The window loops stop after as many rounds as there were windows: a broken window that stayed
// in the collision tests would otherwise be found for ever.
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/guards/guards.h"
#include "game/player/character.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr double kShotFrame = 1;
constexpr double kShotAnimation = 0.2;
constexpr double kFallingPenalty = 5;
constexpr double kBonusAtZero = 10;
constexpr double kRollRange = 100;
constexpr double kVodivarudoMiss = 20;
constexpr int32_t kAfterHitSteps = 180;
constexpr int32_t kAfterMissSteps = 60;
constexpr double kAccuracyGain = 5;
constexpr double kBodyAnimation = 0.5;
constexpr int32_t kFreedPanicSteps = 150;
constexpr int32_t kFreedCockSteps = 60;
constexpr int32_t kRemoteCooldown = 60;
constexpr char16_t kBossDryFire[] = u"BrannockDryFire";
constexpr char16_t kRemoteKill[] = u"Dezedavi";

void fireShot(Self self)
{
    self[builtin::sprite_index] = self[var::spr_aim];
    self[builtin::image_index] = kShotFrame;
    self[builtin::image_speed] = kShotAnimation;
    gml::sound_play(sound(snd::GunShot));
}

// Breaks each window of the object on the line from the guard to (x, y), first found first.
template <class Shatter> void breakWindowsOnLine(Self self, double x, double y, int32_t windows, Shatter shatter)
{
    const double gx = self.real(builtin::x), gy = self.real(builtin::y);
    for (int32_t rounds = count(windows); rounds > 0; --rounds) {
        self[var::shot_window] = lineHit(self, gx, gy, x, y, windows, true);
        const Self window = self[var::shot_window].instance();
        if (!window)
            return;
        shatter(window);
    }
}

bool dryFires(Self self)
{
    if (!gml::instance_exists(self[var::gun].value()) || kindIs(self, guard_kind::Sniper))
        return false;
    const Self gun = self[var::gun].instance();
    const Value target = gun[var::link_target].value();
    return target.type() != GMLVarKind::None && !equal(target, gun[var::circuit_box].value());
}

bool rollHits(Self self, Self player)
{
    self[var::moving_target_penalty] = gml::abs(player.real(builtin::vspeed) * kFallingPenalty);
    const double half = self.real(var::sight_range) / 2;
    const double bonus =
        (half - gml::abs(self.real(builtin::x) - player.real(builtin::x))) / (self.real(var::sight_range) / 20);
    self[var::closeness_bonus] = bonus < 0 ? 0.0 : bonus;
    const double chance =
        self.real(var::accuracy) - self.real(var::moving_target_penalty) + self.real(var::closeness_bonus);
    if (!(gml::random(kRollRange) < chance))
        return false;
    return gml::random(kRollRange) > kVodivarudoMiss * global(glb::vodivarudo_owned).real();
}

// Shot on its feet the Player drops where it stands, lying on the floor under him; anywhere else
// the body falls, pushed away. A floor gone from under his feet (a trapdoor opened the same step)
// lets the body fall in the pose it was given, to lie where it lands.
void poseBody(Self self, Self player)
{
    const double facing = player.real(var::facing);
    if (global(glb::player_state).text() == state::Down) {
        const double gx = self.real(builtin::x), px = player.real(builtin::x);
        const bool fromBehind = (gx < px && facing == 1) || (gx > px && facing == -1);
        const Value pose = sprite(fromBehind ? spr::Sprite206 : spr::Sprite205);
        with(obj::PlayerBody, [&](Self body) {
            body[builtin::sprite_index] = pose;
            body[builtin::image_xscale] = facing;
            body[builtin::image_speed] = kBodyAnimation;
            body[builtin::hspeed] = 0;
            body[builtin::vspeed] = 0;
            body[builtin::gravity] = 0;
        });
        const double height = player.real(builtin::bbox_bottom) - player.real(builtin::bbox_top);
        if (!player_body_lie_on_floor(player, height))
            with(obj::PlayerBody, [](Self body) { body[builtin::gravity] = global(glb::gravity_step); });
        return;
    }
    // Hanging under a ceiling his origin is on his box's top row: a body made there reaches up into
    // the ceiling, and the search out of it lifts it through onto the floor above. It falls from
    // under the ceiling, its box's top on his.
    const double px = player.real(builtin::x), py = player.real(builtin::y);
    const bool underCeiling = gml::place_meeting(player.handle(), px, py - 1, object(obj::SolidParent));
    const double playerTop = player.real(builtin::bbox_top);
    const double guardFacing = self.real(builtin::image_xscale);
    with(obj::PlayerBody, [&](Self body) {
        if (underCeiling)
            body[builtin::y] = body.real(builtin::y) + playerTop - body.real(builtin::bbox_top);
        body[builtin::gravity] = global(glb::gravity_step);
        body[builtin::image_xscale] = -guardFacing;
        body[builtin::image_speed] = 0;
        body[builtin::hspeed] += guardFacing;
    });
}

// The guard the Player was pinning gets up and looks about; one the punches killed stays dead.
void freePinnedGuard()
{
    if (global(glb::player_state).text() != state::Pinned)
        return;
    if (!gml::instance_exists(global(glb::pinned_guard).value()))
        return;
    const Self pinned = global(glb::pinned_guard).instance();
    pinned[builtin::visible] = 1;
    if (!stateIs(pinned, guard_state::Dead))
        pinned[var::state] = guard_state::Panic;
    pinned.alarm(guard_alarm::PanicTurn) = kFreedPanicSteps;
    pinned.alarm(guard_alarm::Cocked) = kFreedCockSteps;
}

// The shot body of a character other than the Player, and its death.
void killVictim(Self self, Self victim)
{
    if (gml::GMLObject* bodyObject = named_object(victim.integer(var::shot_effect_object))) {
        self[var::slab_body] =
            gml::instance_create(victim.real(builtin::x), victim.real(builtin::y), bodyObject);
        const Self body = self[var::slab_body].instance();
        body[builtin::image_xscale] = victim[builtin::image_xscale];
        const bool alike = (self.real(builtin::image_xscale) == 1) == (victim.real(builtin::image_xscale) == 1);
        body[builtin::sprite_index] = body[alike ? var::spr_shot_behind : var::spr_shot_front];
    }
    self[var::shot_target_x] = victim[builtin::x];
    self[var::shot_target_y] = victim[builtin::y];
    character_kill(self, victim.handle());
    with(victim.handle(), [self](Self dying) { gml::instance_destroy(dying.instance(), self.instance()); });
    if (self.real(var::remote_fire) == 1)
        achievement_award(self, Value::from_cstring(kRemoteKill));
}

// The line to the target, or to the first pixel along it that lies in a SightBlocker (at most the
// room's diagonal on).
void traceToBlocker(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    self[var::aim_direction] =
        gml::point_direction(x, y, self.real(var::shot_target_x), self.real(var::shot_target_y));
    self[var::aim_blocker] = lineHit(self, x, y, self.real(var::shot_target_x), self.real(var::shot_target_y),
                                     obj::LevelGeometry, true);
    if (!self[var::aim_blocker].instance())
        return;
    self[var::aim_step_x] = gml::lengthdir_x(1, self.real(var::aim_direction));
    self[var::aim_step_y] = gml::lengthdir_y(1, self.real(var::aim_direction));
    const double width = gml::BuiltinGlobals::room_width.to_real();
    const double height = gml::BuiltinGlobals::room_height.to_real();
    const double reach = std::sqrt(width * width + height * height);
    const auto along = [&](double origin, int32_t step) {
        return origin + self.real(step) * self.real(var::loop_i);
    };
    constexpr bool kPrecise = true, kNotMe = true;
    self[var::loop_i] = 0;
    do {
        self[var::loop_i] += 1;
    } while (!gml::collision_point(self.instance(), along(x, var::aim_step_x), along(y, var::aim_step_y),
                                   gml::ObjectPointerTable[obj::LevelGeometry], kPrecise, kNotMe) &&
             self.real(var::loop_i) <= reach);
    self[var::shot_target_x] = along(x, var::aim_step_x);
    self[var::shot_target_y] = along(y, var::aim_step_y);
}

} // namespace

void guard_shoot_player(Self self)
{
    self[var::dry_fire] = dryFires(self);
    if (self.real(var::dry_fire) == 1) {
        if (kindIs(self, guard_kind::Boss))
            achievement_award(self, Value::from_cstring(kBossDryFire));
        self[var::gun].instance()[var::activate_request] = 1;
        return;
    }
    fireShot(self);
    const Self player = first(obj::Player);
    breakWindowsOnLine(self, player.real(builtin::x), player.real(builtin::y), obj::WindowParent,
                       [self](Self window) { window_shatter(window, self, window.handle()); });
    if (!rollHits(self, player)) {
        self.alarm(guard_alarm::Reasoning) = kAfterMissSteps;
        self[var::accuracy] += kAccuracyGain;
        return;
    }
    player_knock_down(self);
    self.alarm(guard_alarm::Reasoning) = kAfterHitSteps;
    poseBody(self, player);
    freePinnedGuard();
}

void guard_fire_shot(Self self, double x, double y)
{
    self[var::shot_target_x] = x;
    self[var::shot_target_y] = y;
    if (self.alarm(guard_alarm::LookAbout).real() >= 1)
        return;
    fireShot(self);
    if (count(obj::SoundDetector) > 0)
        setEach(obj::SoundDetector, var::activate_request, 1);
    traceToBlocker(self);
    const double gx = self.real(builtin::x), gy = self.real(builtin::y);
    self[var::shot_victim] = lineHit(self, gx, gy, self.real(var::shot_target_x), self.real(var::shot_target_y),
                                     obj::CharacterParent, true);
    if (const Self victim = self[var::shot_victim].instance()) {
        if (victim.object() == obj::Player) {
            self[var::shot_target_x] = victim[builtin::x];
            self[var::shot_target_y] = victim[builtin::y];
            guard_shoot_player(self);
        } else {
            killVictim(self, victim);
        }
    }
    const double endX = self.real(var::shot_target_x), endY = self.real(var::shot_target_y);
    self[var::shot_commentary] = lineHit(self, gx, gy, endX, endY, obj::CommentaryCharacter, true);
    // Its reaction sprite is kept in the slot guards keep their pinned pose in.
    if (const Self commentary = self[var::shot_commentary].instance(); commentary.real(builtin::visible) == 1)
        commentary[builtin::sprite_index] = commentary[var::spr_pinned];
    breakWindowsOnLine(self, endX, endY, obj::Window,
                       [self](Self window) { window_shatter_by_player(window, self); });
    self.alarm(guard_alarm::LookAbout) = kRemoteCooldown;
}

} // namespace game
