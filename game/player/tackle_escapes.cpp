// Beating the Tackler: the player leaves the struggle into "Ramsden Recovery", still hidden from
// the guards and without control until the recovery ends it.
//   by punch  sprite 804 at 0.25;  by shot  sprite 802 at 0.3; both from frame 0, shown, still
#include "game/player/movement_parts.h"

namespace game {
namespace {

constexpr double kPunchImageSpeed = 0.25;
constexpr double kShotImageSpeed = 0.3;

void escape(Self self, int32_t pose, double imageSpeed)
{
    self[builtin::sprite_index] = sprite(pose);
    self[builtin::image_speed] = imageSpeed;
    self[builtin::image_index] = 0;
    movement::setState(state::RamsdenRecovery);
    self[builtin::visible] = 1;
    global(glb::player_can_act) = 0;
    global(glb::player_can_move) = 0;
    global(glb::player_present) = 0;
    self[builtin::gravity] = 0;
    self[builtin::speed] = 0;
}

} // namespace

void tackle_escape_by_punch(Self self)
{
    escape(self, spr::TackleEscapeByPunch, kPunchImageSpeed);
}

void tackle_escape_by_shot(Self self)
{
    escape(self, spr::TackleEscapeByShot, kShotImageSpeed);
}

} // namespace game
