// PoliceSniper: the guard kind the police countdown places beside the level exit. It walks in, 2 px
// a step and without a gun, and stands at the exit aiming; then it reasons like any guard.
//   create   the Guard create, then the sniper's kind, sprites and numbers, the drop onto the
//            floor, the walk toward 30 px left of where it stands, the gun gone, its own text
//            (none in the editor, where it has no hotspot)
//   step     the Guard step; his stand at rest unless a shot shows; then, left of the exit's
//            x: stopped there, "Guarding", aiming
// The exit is the first LevelExit 215, else the first 74: the countdown places the sniper at a
// 74, where a 215-only stop would let it walk on past the exit for good. With neither there is no
// stop.
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"

namespace game {
namespace {

constexpr double kAccuracy = 200;
constexpr double kWalkFramePixels = 30;
constexpr double kWalkIn = 30;
constexpr double kSpeed = 2;
constexpr double kWalkAnimation = 0.1;
constexpr double kFacingLeft = -1;
constexpr double kDown = 270;
constexpr double kAnyDistance = -1;
constexpr char16_t kSniperText[] = u"A Police Sniper. Kills instantly from any range. You may be boned.";

// His stand is his aim, whose frames from 1 on are a shot's: unless a shot shows ("Eyes on
// hostile", until its animation ends), it stays on its first frame. Stopped on the way in (by
// locked controls, a wall, a ledge), he would keep the walk's animation speed and play the shot's
// flash over and over.
void standStill(Self self)
{
    if (stateIs(self, guard_state::EyesOnHostile) || self.integer(builtin::sprite_index) != self.integer(var::spr_stand))
        return;
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = 0;
}

Self levelExit()
{
    return count(obj::LevelExit215) > 0 ? first(obj::LevelExit215) : first(obj::LevelExit);
}

} // namespace

void police_sniper_create(Self self, Self other)
{
    gml::event_inherited(self.instance(), other.instance(), obj::PoliceSniper, EventType::Create, 0);
    self[var::kind] = guard_kind::Sniper;
    self[var::spr_stand] = sprite(spr::SniperStand);
    self[var::spr_walk] = sprite(spr::SniperWalk);
    self[var::spr_aim] = sprite(spr::SniperStand);
    self[var::spr_run] = sprite(spr::SniperWalk);
    self[builtin::image_xscale] = kFacingLeft;
    self[var::accuracy] = kAccuracy;
    self[var::walk_frame_px] = kWalkFramePixels;
    self[var::saved_depth] = self[builtin::depth];
    gml::move_contact_solid(self.instance(), kDown, kAnyDistance);
    self[var::target_x] = self.real(builtin::x) - kWalkIn;
    self[var::target_y] = self[builtin::y];
    self[var::target_kind] = target_kind::Position;
    self[var::state] = guard_state::Moving;
    self[var::max_speed] = kSpeed;
    self[builtin::sprite_index] = sprite(spr::SniperWalk);
    self[builtin::image_speed] = kWalkAnimation;
    guard_move_to_target(self);
    with(self[var::gun].value(), [](Self gun) { gml::destroyInstance(gun.handle()); });
    self[var::hotspot].instance()[var::description_text] = kSniperText;
}

void police_sniper_step(Self self, Self other)
{
    guard_step(self, other);
    standStill(self);
    const Self exit = levelExit();
    if (!exit || self.real(builtin::x) >= exit.real(builtin::x))
        return;
    self[builtin::hspeed] = 0;
    self[builtin::x] = exit[builtin::x];
    self[var::state] = guard_state::Guarding;
    self[builtin::sprite_index] = self[var::spr_aim];
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = 0;
}

} // namespace game
