// The Player's alarms around the left button: the punch window, the charge sound, the jump
// preview and the shot cooldown.
//   alarm 2   the punch window ends; a button still held jumps off the pinned guard instead
//   alarm 4   the charge sound stops
//   alarm 5   every second step while the left button aims a leap: the charge (linear in the
//             charge time, full at once below 0.1 s, scaled down when the mouse came nearer
//             than where the aim began) and the lift; the path drawn as dots (DrawHelper 10),
//             white through windows up to a SightBlocker for a leap that breaks them, light blue
//             up to the first solid otherwise, at t = 2 (twice), 5, 8 ... up to 200 steps ahead;
//             every window checked against the player's own speed. The player is moved through
//             the poses of the path and everything it kept is put back. A floor gone from under
//             a player on the ground drops it, whatever the mouse does.
//   alarm 10  the shot cooldown: nothing runs; its counter is what the press and the draw read
#include <cmath>

#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/value_builtins.h"

namespace game {
namespace {

using movement::mouseX;
using movement::mouseY;
using movement::stateIs;

// The shortest charge time that still charges; below it every leap is a full one.
constexpr double kShortestCharging = 0.1;
constexpr double kPreviewSteps = 2;
constexpr double kFirstPointTime = 2;
constexpr double kPointSpacing = 3;
constexpr double kLastPointTime = 200;
// From the first point on the player takes the pose of the path.
constexpr double kPosedAfter = 5;
// The mouse on the player's origin: aimed a little down and right.
constexpr double kOnOriginDistance = 0.15;
constexpr double kOnOriginOffset = 0.1;
constexpr double kDotAlpha = 1;
constexpr double kLeapDot[] = {120, 170, 255};

// The floor gone from under a player on the ground: it falls.
bool floorGone(Self self)
{
    if (!stateIs(state::Down) || movement::solidAt(self, self.real(builtin::x), self.real(builtin::y) + 1))
        return false;
    self[builtin::gravity] = global(glb::gravity_step);
    movement::setState(state::None);
    movement::setSecond(state::None);
    return true;
}

void aimAtTheMouse(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    self[var::aim_distance] = gml::point_distance(x, y, mouseX(), mouseY());
    self[var::aim_dx] = mouseX() - x;
    self[var::aim_dy] = mouseY() - y;
    self[var::preview_time] = kFirstPointTime;
    if (self.real(var::aim_distance) == 0) {
        self[var::aim_distance] = kOnOriginDistance;
        self[var::aim_dx] = kOnOriginOffset;
        self[var::aim_dy] = kOnOriginOffset;
    }
}

void charge(Self self)
{
    const double chargeTime = global(glb::jump_charge_time).real();
    const double left = self.alarm(player_alarm::ChargeSound).real();
    if (chargeTime < kShortestCharging || left < 1) {
        self[var::jump_speed] = self[var::leap_speed_max];
    } else {
        self[var::leap_speed_range] = self.real(var::leap_speed_max) - self.real(var::min_jump_speed);
        self[var::leap_charge_steps] = chargeTime / global(glb::step_time).real();
        const double steps = self.real(var::leap_charge_steps);
        self[var::jump_speed] =
            self.real(var::min_jump_speed) + self.real(var::leap_speed_range) * (steps - left) / steps;
    }
    if (self.real(var::jump_speed) == self.real(var::leap_speed_max))
        gml::sound_stop(sound(snd::GadgetCharge));
}

void lift(Self self)
{
    if (stateIs(state::Up)) {
        self[var::jump_lift] = global(glb::leap_lift_ceiling);
    } else {
        const double most = global(glb::leap_lift_max).real();
        self[var::jump_lift] =
            std::min(most, most * self.real(var::aim_distance) / global(glb::leap_lift_distance).real());
    }
}

// A target nearer than where the aim began makes a shorter leap, never slower than the slowest.
void nearAim(Self self)
{
    const double distance = self.real(var::aim_distance);
    const double start = self.real(var::aim_start_distance);
    if (distance >= start)
        return;
    self[var::jump_speed] = std::max(self.real(var::jump_speed) * distance / start, self.real(var::min_jump_speed));
    self[var::jump_lift] = self.real(var::jump_lift) * distance / start;
}

void dotLook(Self self)
{
    self[var::preview_dot_alpha] = kDotAlpha;
    const double across = self.real(var::jump_speed) * self.real(var::aim_dx) / self.real(var::aim_distance);
    if (std::abs(across) > global(glb::window_break_speed).real()) {
        self[var::dot_color] = gml::GMLColourConstants::c_white;
        self[var::preview_solid] = object(obj::LevelGeometry);
    } else {
        self[var::dot_color] = gml::make_color_rgb(kLeapDot[0], kLeapDot[1], kLeapDot[2]);
        self[var::preview_solid] = object(obj::SolidParent);
    }
}

// What the preview changes while it probes the path, and puts back.
constexpr struct
{
    int32_t kept;
    int32_t variable;
} kKept[] = {
    {var::preview_saved_sprite, builtin::sprite_index}, {var::saved_image_index, builtin::image_index},
    {var::preview_saved_x, builtin::x},                 {var::preview_saved_y, builtin::y},
    {var::preview_saved_hspeed, builtin::hspeed},       {var::preview_saved_vspeed, builtin::vspeed},
    {var::preview_saved_facing, var::facing},           {var::preview_saved_xscale, builtin::image_xscale},
};

struct Velocity
{
    double h;
    double v;
};

// The mean velocity from the start to the point t steps ahead.
Velocity meanVelocity(Self self, double t)
{
    const double speed = self.real(var::jump_speed);
    const double distance = self.real(var::aim_distance);
    return {speed * self.real(var::aim_dx) / distance,
            speed * self.real(var::aim_dy) / distance + 0.5 * global(glb::gravity_step).real() * t -
                self.real(var::jump_lift)};
}

void pointAhead(Self self, double t, Velocity velocity)
{
    global(glb::preview_x) = self.real(builtin::x) + t * velocity.h;
    global(glb::preview_y) = self.real(builtin::y) + t * velocity.v;
}

void placeDot(Self self)
{
    const Self dot = Self::of(gml::instance_create(global(glb::preview_x).real(), global(glb::preview_y).real(),
                                                   gml::ObjectPointerTable[obj::DrawHelper10]));
    self[var::preview_dot] = dot;
    dot[var::dot_color] = self[var::dot_color];
    dot[var::dot_alpha] = self[var::preview_dot_alpha];
}

// The path's dots. The first pass places the first point's dot and works that point out again,
// so it carries two; the point that ends the walk carries none.
void tracePath(Self self)
{
    do {
        placeDot(self);
        const double t = self.real(var::preview_time);
        const Velocity velocity = meanVelocity(self, t);
        self[builtin::hspeed] = velocity.h;
        self[builtin::vspeed] = velocity.v;
        pointAhead(self, t, velocity);
        self[var::preview_saved_x] = self[builtin::x];
        self[var::preview_saved_y] = self[builtin::y];
        if (t > kPosedAfter)
            player_choose_air_sprite(self);
        self[builtin::x] = self[var::preview_saved_x];
        self[builtin::y] = self[var::preview_saved_y];
        self[var::preview_time] += kPointSpacing;
    } while (self.real(var::preview_time) <= kLastPointTime &&
             !gml::place_meeting(self.handle(), global(glb::preview_x).real(), global(glb::preview_y).real(),
                                 self[var::preview_solid].value()));
}

void player_jump_preview_alarm(Self self, Self)
{
    with(obj::DrawHelper10, [](Self dot) { gml::instance_destroy(dot.instance(), nullptr); });
    if (floorGone(self))
        return;
    if (!gml::mouse_check_button(mouse::Left) || global(glb::player_can_act).real() == 0 ||
        global(glb::ignore_next_release).real() == 1)
        return;
    self.alarm(player_alarm::JumpPreview) = kPreviewSteps;
    if (stateIs(state::Down) && self.integer(builtin::sprite_index) != spr::PlayerJumpAim)
        movement::anchoredChange(self, spr::PlayerJumpAim, movement::KeepBottom);
    if (stateIs(state::Down) || stateIs(state::Up))
        movement::faceTheMouse(self);
    aimAtTheMouse(self);
    charge(self);
    lift(self);
    nearAim(self);
    dotLook(self);
    global(glb::preview_x) = self[builtin::x];
    global(glb::preview_y) = self[builtin::y];
    for (const auto& kept : kKept)
        self[kept.kept] = self[kept.variable];
    const double first = self.real(var::preview_time);
    pointAhead(self, first, meanVelocity(self, first));
    with(obj::Window, [self](Self window) { window_break_check(window, self, window[var::break_object].value()); });
    tracePath(self);
    self[var::preview_time] = kFirstPointTime;
    for (const auto& kept : kKept)
        self[kept.variable] = self[kept.kept];
}

void player_punch_window_alarm(Self self, Self)
{
    self[var::punch_pending] = 0;
    if (gml::mouse_check_button(mouse::Left))
        jump_charge_start(self);
}

void player_charge_sound_alarm(Self, Self)
{
    gml::sound_stop(sound(snd::GadgetCharge));
}

void player_shot_cooldown_alarm(Self, Self) {}

constexpr ObjectEvent kLeftButtonAlarmEvents[] = {
    {obj::Player, EventType::Alarm, player_alarm::PunchWindow, event<player_punch_window_alarm>},
    {obj::Player, EventType::Alarm, player_alarm::ChargeSound, event<player_charge_sound_alarm>},
    {obj::Player, EventType::Alarm, player_alarm::JumpPreview, event<player_jump_preview_alarm>},
    {obj::Player, EventType::Alarm, player_alarm::ShotCooldown, event<player_shot_cooldown_alarm>},
};

} // namespace

ObjectEventList playerLeftButtonAlarmEvents()
{
    return kLeftButtonAlarmEvents;
}

} // namespace game
