// Horizontal speed control and letting go of a surface.
//   accelerate_to_hspeed  target below 0: hspeed - accel past the target gives the target, else
//                         decel off while still moving right, accel off otherwise; above 0 the
//                         mirror; 0: decel toward 0 without crossing it. target_hspeed keeps it
//   player_start_falling  gravity on, hspeed halved, "None" for both movement strings
#include "game/player/movement_parts.h"

namespace game {

void accelerate_to_hspeed(Self self, double target)
{
    self[var::target_hspeed] = target;
    const double speed = self.real(builtin::hspeed);
    const double accel = self.real(var::accel);
    const double decel = self.real(var::decel);
    double next = target;
    // The overshoot test uses accel even on a braking step, which may carry hspeed past 0.
    if (target < 0) {
        if (speed - accel > target)
            next = speed > 0 ? speed - decel : speed - accel;
    } else if (target > 0) {
        if (speed + accel < target)
            next = speed < 0 ? speed + decel : speed + accel;
    } else if (speed < 0) {
        next = speed + decel < 0 ? speed + decel : 0.0;
    } else {
        next = speed - decel > 0 ? speed - decel : 0.0;
    }
    self[builtin::hspeed] = next;
}

void player_start_falling(Self self)
{
    self[builtin::gravity] = global(glb::gravity_step);
    self[builtin::hspeed] = self.real(builtin::hspeed) / 2.0;
    movement::setState(state::None);
    movement::setSecond(state::None);
}

} // namespace game
