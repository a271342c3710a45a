// GuardBody (51, 359, 393, 663): what is left of a guard once it is shot, knocked out or
// electrocuted; its maker sets its sprite and facing. The PatrolMarker: sends the nearest guard
// on patrol when play starts.
//   body create   image_speed and the two shot sprites of its row below
//   body step     past the last frame: back on it, image_speed 0 (played once, then lying)
//   body draw     its sprite, tinted in the Dedazirav view
//   marker step   outside the editor: the nearest guard (kinds included) "Patrol" at hspeed 1,
//                 then the marker goes; in the editor it stays
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/guards/guards.h"
#include "gml/deferred_destroys.h"

namespace game {
namespace {

struct Body
{
    int32_t object;
    double imageSpeed;
    int32_t shotBehind; // the shooter faced the way the victim did
    int32_t shotFront;  // the two faced each other
};

constexpr Body kBodies[] = {
    {obj::GuardBody, 0.75, spr::GuardShotBehind, spr::GuardShotFront},
    {obj::GuardBodyEnforcer, 0.3, spr::EnforcerShotBehind, spr::EnforcerShotFront},
    {obj::GuardBodyPro, 0.75, spr::ProShotBehind, spr::ProShotFront},
    {obj::GuardBodyBoss, 0.3, spr::BossShotBehind, spr::BossShotFront},
};

constexpr double kPatrolSpeed = 1;

} // namespace

void guard_body_create(Self self, Self)
{
    for (const Body& body : kBodies) {
        if (body.object != self.object())
            continue;
        self[builtin::image_speed] = body.imageSpeed;
        self[var::spr_shot_behind] = sprite(body.shotBehind);
        self[var::spr_shot_front] = sprite(body.shotFront);
    }
}

void guard_body_step(Self self, Self)
{
    const double last = self.real(builtin::image_number) - 1;
    if (self.real(builtin::image_index) > last) {
        self[builtin::image_index] = last;
        self[builtin::image_speed] = 0;
    }
}

void guard_body_draw(Self self, Self)
{
    draw_self_dedazirav_tint(self);
}

void patrol_marker_step(Self self, Self)
{
    if (global(glb::editor_mode).real() != 0)
        return;
    const Self guard = Self::of(gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                                      gml::ObjectPointerTable[obj::Guard]));
    guard[var::state] = guard_state::Patrol;
    guard[builtin::hspeed] = kPatrolSpeed;
    gml::destroyInstance(self.handle());
}

} // namespace game
