// Guards on their floors: the floor areas they learn, the noises they use up, the stairwells
// they pass. Nothing happens in the editor or to a dead guard.
//   NoiseArea    the area kept as noise_area; at alarm 11's last count (once, after creation)
//                its y becomes floor_y and target_y and its stairwell's x route_x; its "Small"
//                raises a "No" or "Tiny" guard to "Small", its "Tiny" a "No" guard to "Small";
//                noise_x follows the area's last noise
//   SoundEvent   a "Moving" guard after a sound stops there (reached_sound 1); "Moving",
//                "Patrol", "Panic" and "Guarding" guards use the noise up
//   Stairwell    out of a passage: back on its feet; on its feet, through the link toward a
//                lower or higher target floor (unseen, off its feet, alarm 5 at 60); else a
//                "Moving" guard turns toward its target once and, with the target on another
//                floor, stops and panics
//   alarm 5      not dead: at the passage's exit, with the door effect that shows it again
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"

namespace game {
namespace {

constexpr int32_t kPassageSteps = 60;
constexpr double kExitDoorImageSpeed = 0.3;
// One count before the create's alarm 11 (armed at 5) runs out.
constexpr int32_t kLearnFloorCount = 1;

bool reactionIs(Self instance, const char16_t* reaction)
{
    return instance.text(var::reaction) == reaction;
}

// Into the stairwell that leads to the target's floor, coming out at its link in 60 steps.
void enterStairwell(Self self, int32_t link, const char16_t* direction)
{
    self[builtin::hspeed] = 0;
    self[builtin::visible] = 0;
    self[var::floor_y] = self[link].instance()[var::floor_y];
    self[var::on_feet] = 0;
    use_stairwell(self, Value::from_string(direction));
    self.alarm(guard_alarm::LeaveStairwell) = kPassageSteps;
}

} // namespace

bool collisionsIdle(Self self)
{
    return global(glb::editor_mode).real() == 1 || stateIs(self, guard_state::Dead);
}

void guard_noise_area_collision(Self self, Self area)
{
    if (collisionsIdle(self))
        return;
    self[var::noise_area] = area;
    if (self.alarm(guard_alarm::Countdown).integer() == kLearnFloorCount) {
        self[var::floor_y] = area[builtin::y];
        self[var::target_y] = self[var::floor_y];
        self[var::route_x] = area[var::area_stair_x];
    }
    const bool calm = reactionIs(self, reaction::No);
    if (reactionIs(area, reaction::Small) && (calm || reactionIs(self, reaction::Tiny)))
        self[var::reaction] = reaction::Small;
    if (reactionIs(area, reaction::Tiny) && calm)
        self[var::reaction] = reaction::Small;
    self[var::noise_x] = area[var::area_noise_x];
}

void guard_sound_collision(Self self, Self noise)
{
    if (collisionsIdle(self))
        return;
    const bool moving = stateIs(self, guard_state::Moving);
    if (moving && self.text(var::target_kind) == target_kind::Sound) {
        self[builtin::hspeed] = 0;
        self[var::reached_sound] = 1;
    }
    if (moving || stateIs(self, guard_state::Patrol) || stateIs(self, guard_state::Panic) ||
        stateIs(self, guard_state::Guarding))
        gml::destroyInstance(noise.handle());
}

void guard_stairwell_collision(Self self, Self stairwell)
{
    if (collisionsIdle(self))
        return;
    if (self.real(var::in_stairwell) == 1 && self.real(builtin::visible) == 1) {
        self[var::in_stairwell] = 0;
        self[var::on_feet] = 1;
    }
    if (self.real(var::on_feet) == 0)
        return;
    self[var::stairwell] = stairwell;
    self[var::next_stair_up] = stairwell[var::stairwell_up];
    self[var::next_stair_down] = stairwell[var::stairwell_down];
    const double targetY = self.real(var::target_y), floorY = self.real(var::floor_y);
    if (gml::instance_exists(self[var::next_stair_down].value()) && targetY > floorY) {
        enterStairwell(self, var::next_stair_down, state::Down);
        return;
    }
    if (gml::instance_exists(self[var::next_stair_up].value()) && targetY < floorY) {
        enterStairwell(self, var::next_stair_up, state::Up);
        return;
    }
    if (!stateIs(self, guard_state::Moving))
        return;
    if (self.real(var::stair_turn_done) == 0) {
        const double targetX = self.real(var::target_x), x = self.real(builtin::x);
        if (targetX < x)
            self[builtin::image_xscale] = -1;
        else if (targetX > x)
            self[builtin::image_xscale] = 1;
        self[var::stair_turn_done] = 1;
    }
    if (targetY != floorY) {
        self[builtin::hspeed] = 0;
        self[var::target_x] = self[builtin::x];
        guard_panic(self);
    }
}

void guard_leave_stairwell_alarm(Self self, Self)
{
    if (stateIs(self, guard_state::Dead))
        return;
    self[builtin::x] = self[var::stair_exit_x];
    self[builtin::y] = self[var::stair_exit_y];
    self[var::stair_exit_effect] = gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                        gml::ObjectPointerTable[obj::StairwellArrival]);
    const Self effect = self[var::stair_exit_effect].instance();
    effect[builtin::sprite_index] = self[var::spr_stair_exit];
    effect[var::effect_owner] = self.id();
    effect[builtin::image_speed] = kExitDoorImageSpeed;
}

} // namespace game
