// The Player's global left button: pressed and released.
//   press     every press clears ignore_next_release; nothing more while locked, in the editor or
//             while a laptop hacks; aiming (view 3 with the right button or the aim key held) it
//             shoots; in the Dedazirav view nothing; on a pinned guard it opens the punch window
//             (alarm 2); a click on elevator doors at hand belongs to them; else a jump charge
//   release   nothing in the editor or while a laptop hacks; the drag and charge sounds stop;
//             nothing more while locked, unable to act or aiming; a click inside the punch window
//             punches a still pinned guard; a release that a called-off charge asked to ignore
//             only gives movement back; off a pinned guard only with the mouse 60 px or more away
//             (the guard "Stunned"); then a leap toward the mouse from a surface, never into the
//             surface itself: at least the slowest leap speed, lifted, in the air
#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/character.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

using movement::held;
using movement::faceTheMouse;
using movement::mouseX;
using movement::mouseY;
using movement::stateIs;

constexpr int32_t kLaptopHackAlarm = 1;
constexpr char16_t kJumpOff[] = u"Up";

bool laptopHacking()
{
    const Self laptop = first(obj::ObjectiveLaptop);
    return laptop && laptop.alarm(kLaptopHackAlarm).real() > 0;
}

bool aimHeld()
{
    return gml::mouse_check_button(mouse::Right) || held(glb::key_aim);
}

bool pinnedGuardThere()
{
    return stateIs(state::Pinned) && gml::instance_exists(global(glb::pinned_guard).value());
}

// A click on elevator doors at hand belongs to the elevator.
bool elevatorClick(Self self)
{
    const bool atHand =
        global(glb::elevator_door_targeted).real() == 1 || global(glb::elevator_door_open_near).real() == 1;
    return atHand && gml::place_meeting(self.handle(), mouseX(), mouseY(), object(obj::ElevatorDoors));
}

// A target behind the surface the player clings to; on a floor any target will do.
bool intoTheSurface(Self self)
{
    return (stateIs(state::Up) && mouseY() < self.real(builtin::bbox_top)) ||
           (stateIs(state::Left) && mouseX() < self.real(builtin::bbox_left)) ||
           (stateIs(state::Right) && mouseX() > self.real(builtin::bbox_right));
}

void leap(Self self)
{
    faceTheMouse(self);
    if (self.real(var::jump_speed) < self.real(var::min_jump_speed))
        self[var::jump_speed] = self[var::min_jump_speed];
    gml::move_towards_point(self.instance(), mouseX(), mouseY(), self.real(var::jump_speed));
    self[builtin::vspeed] -= self[var::jump_lift];
    self[var::jump_speed] = self[var::min_jump_speed];
    gml::sound_play(sound(snd::Leap));
    self[var::decel] = self[var::air_decel];
    player_choose_air_sprite(self);
    self[builtin::gravity] = global(glb::gravity_step);
    movement::setSecond(state::None);
    movement::setState(state::None);
}

void player_left_press(Self self, Self)
{
    global(glb::ignore_next_release) = 0;
    if (global(glb::controls_locked).truthy() || global(glb::editor_mode).real() == 1 || laptopHacking())
        return;
    if (viewMode() == view_look::Aiming && aimHeld()) {
        player_shoot(self);
        self[var::leap_aim_pending] = 0;
        return;
    }
    if (viewMode() == view_look::Dedazirav)
        return;
    if (pinnedGuardThere()) {
        self[var::punch_pending] = 1;
        self.alarm(player_alarm::PunchWindow) = self[var::punch_click_steps];
        return;
    }
    if (!elevatorClick(self))
        jump_charge_start(self);
}

void player_left_release(Self self, Self)
{
    if (global(glb::editor_mode).real() == 1 || laptopHacking())
        return;
    gml::sound_stop(sound(snd::LinkDragLoop));
    gml::sound_stop(sound(snd::GadgetCharge));
    if (global(glb::controls_locked).truthy())
        return;
    if (global(glb::player_can_act).real() == 0 || aimHeld())
        return;
    if (self.real(var::punch_pending) == 1 && pinnedGuardThere()) {
        if (self.real(builtin::hspeed) == 0)
            player_punch_pinned_guard(self);
        return;
    }
    if (global(glb::ignore_next_release).real() == 1) {
        global(glb::ignore_next_release) = 0;
        global(glb::player_can_move) = 1;
        return;
    }
    if (pinnedGuardThere()) {
        const Self guard = global(glb::pinned_guard).instance();
        if (gml::point_distance(mouseX(), mouseY(), guard.real(builtin::x), guard.real(builtin::y)) <
            self.real(var::steps_per_second))
            return;
        player_leave_pinned_guard(self, Value::from_string(kJumpOff));
    }
    global(glb::player_can_move) = 1;
    if (elevatorClick(self))
        return;
    if (!movement::onASurfaceOrPinned() || intoTheSurface(self))
        return;
    leap(self);
}

constexpr int32_t kGlobalLeftPressed = 53;
constexpr int32_t kGlobalLeftReleased = 56;

constexpr ObjectEvent kLeftButtonEvents[] = {
    {obj::Player, EventType::Mouse, kGlobalLeftPressed, event<player_left_press>},
    {obj::Player, EventType::Mouse, kGlobalLeftReleased, event<player_left_release>},
};

} // namespace

ObjectEventList playerLeftButtonEvents()
{
    return kLeftButtonEvents;
}

} // namespace game
