// Gun fixing: a gun used once, by its link or by its guard's trigger, jams. Both links are used up
// and its guard stands fixing it for the fixing sprite's length (the other pose right after a
// remote shot); alarm 10 runs out with it, and then the guard looks about and guards again.
//   start fixing  run as the gun: its link back to its marker, the link pointing at it undone;
//                 the owner stopped, "Fixing Gun" at 0.2 frames a step, alarms 0 and 10 at the
//                 animation's length
//   alarm 10      a guard on its feet, not pinned, unconscious or dead and not the boss turns
//                 about and returns to guarding
#include "game/devices/devices.h"
#include "game/guards/guards.h"

namespace game {
namespace {

constexpr double kFixingAnimation = 0.2;

} // namespace

void guard_gun_start_fixing(Self self)
{
    self[var::link_target] = self[var::circuit_box];
    // A source cut before holds the no-link marker, which names every box of its object: only a
    // live device is unlinked.
    if (is_linked_device(self, self[var::link_source].value()))
        self[var::link_source].instance()[var::link_target] = Value::none();
    const Self owner = self[var::gun_owner].instance();
    owner[builtin::hspeed] = 0;
    const bool afterRemoteShot = owner.alarm(guard_alarm::LookAbout).real() > 0;
    owner[builtin::sprite_index] = owner[afterRemoteShot ? var::spr_fix_gun_alt : var::spr_fix_gun];
    owner[builtin::image_speed] = kFixingAnimation;
    owner[builtin::image_index] = 0;
    owner.alarm(guard_alarm::Reasoning) = owner.real(builtin::image_number) / owner.real(builtin::image_speed);
    owner.alarm(guard_alarm::LookAbout) = owner.alarm(guard_alarm::Reasoning);
    owner[var::state] = guard_state::FixingGun;
}

void guard_look_about_alarm(Self self, Self)
{
    if (stateIs(self, guard_state::Dead) || stateIs(self, guard_state::Pinned) || kindIs(self, guard_kind::Boss) ||
        stateIs(self, guard_state::Unconscious) || self.real(var::on_feet) == 0)
        return;
    turnAbout(self);
    guard_return_to_guarding(self);
}

} // namespace game
