// Jump charge start and aim release: the left button held to aim a leap, and the aim control let
// go.
//   jump_charge_start  aiming and the Dedazirav view left first; refused (leap_aim_pending 1) off a
//                      surface, unable to act, moving or falling; else the charge timed by alarm
//                      4, its sound restarted, the preview from the next step, the camera point on
//                      the player; on a floor the crouch faces the mouse and lasts the charge time
//                      (a charge time below 0.01 s is raised to it: the full crouch at once)
//   aim_mode_end       nothing while locked; aiming ends in the normal look, else a held left
//                      button goes back to the resting pose
#include "app/input/input_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

using movement::KeepBottom;
using movement::KeepLeft;
using movement::KeepRight;
using movement::stateIs;

// The shortest charge time; a charge of exactly this long shows the full crouch at once.
constexpr double kShortestCharge = 0.01;

bool chargeAllowed(Self self)
{
    return movement::onASurfaceOrPinned() && global(glb::player_can_act).real() == 1 && self.real(builtin::hspeed) == 0 &&
           self.real(builtin::gravity) == 0;
}

// The facing by the mouse, and the back edge that a turn must keep.
movement::Keep faceTheMouse(Self self)
{
    return movement::faceTheMouse(self) == -1 ? KeepRight : KeepLeft;
}

void crouchOnTheFloor(Self self)
{
    movement::saveEdges(self, faceTheMouse(self) | KeepBottom);
    self[builtin::sprite_index] = sprite(spr::PlayerJumpAim);
    self[builtin::image_index] = 0;
    Var chargeTime = global(glb::jump_charge_time);
    if (chargeTime.real() < kShortestCharge)
        chargeTime = kShortestCharge;
    const double frames = self.real(builtin::image_number);
    self[builtin::image_speed] = global(glb::step_time).real() * frames / chargeTime.real();
    if (Value::compare_equal_real(chargeTime.value(), kShortestCharge)) {
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = frames - 1;
    }
    movement::restoreEdges(self, KeepBottom);
    movement::restoreEdges(self, faceTheMouse(self));
    unstick_horizontally(self);
}

} // namespace

void jump_charge_start(Self self)
{
    if (viewMode() != view_look::Normal) {
        setViewMode(view_look::Normal);
        normal_view_apply(self);
    }
    if (!chargeAllowed(self)) {
        self[var::leap_aim_pending] = 1;
        return;
    }
    self[var::wanted_hspeed] = 0;
    self[builtin::vspeed] = 0;
    self.alarm(player_alarm::ChargeSound) = global(glb::jump_charge_time).real() / global(glb::step_time).real();
    const Value chargeSound = sound(snd::GadgetCharge);
    gml::sound_stop(chargeSound);
    gml::sound_play(chargeSound);
    self.alarm(player_alarm::JumpPreview) = 1;
    self[var::leap_aim_pending] = 0;
    with(obj::MenuController, [self](Self controller) {
        controller[builtin::x] = self[builtin::x];
        controller[builtin::y] = self[builtin::y];
    });
    self[var::aim_start_distance] =
        gml::point_distance(self.real(builtin::x), self.real(builtin::y), movement::mouseX(), movement::mouseY());
    self[var::leap_sound_pending] = 0;
    if (stateIs(state::Down) && self.integer(builtin::sprite_index) != spr::PlayerJumpAim)
        crouchOnTheFloor(self);
    global(glb::player_can_move) = 0;
}

void aim_mode_end(Self self)
{
    if (global(glb::controls_locked).truthy())
        return;
    if (viewMode() == view_look::Aiming)
        normal_view_apply(self);
    else if (gml::mouse_check_button(mouse::Left))
        player_resume_surface_pose(self);
}

} // namespace game
