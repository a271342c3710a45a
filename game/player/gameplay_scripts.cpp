// Scripts that the player, the guards, the devices and the front end share, kept in the lowest
// module that calls them.
//   achievement_award      unlocks a locked achievement unless the Player lends no achievements
//                          or Steam is absent; sounds the pop-up for a new name unless it sounds
//                          already or the MenuController's alarm 2 runs; remembers the name
//   game_set_step_time     the step time and every per-step value made from a per-second one
//   motion_step_until_solid  unit steps along the speeds while the next floored spot is free
//   mouse_in_bbox, bbox_overlap  strict box tests; no instance: 0
//   debug_text_append      one line added to the caller's text log
//   interaction_target_claim  a visible claimant within 10 pixels of the Player becomes its
//                          interaction target unless the current one is strictly nearer
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/steam_statistics.h"

namespace game {
namespace {

constexpr int32_t kPopupAlarm = 2;
constexpr int32_t kPopupSteps = 30;
constexpr double kAlarmOff = -1.0;
constexpr double kMouseMargin = 20.0;
constexpr double kClaimMargin = 10.0;

// A per-step value made from a per-second constant: rate x step time, or amount / step time.
struct PerStep
{
    bool global;
    int32_t variable;
    double perSecond;
    bool divided;
};

constexpr PerStep kPerStep[] = {
    {false, var::walk_speed, 240.0, false},
    {false, var::accel, 30.0, false},
    {false, var::air_decel, 30.0, false},
    {false, var::pin_decel, 30.0, false},
    {true, glb::gravity_step, 18.0, false},
    {false, var::shot_cooldown, 0.25, true},
    {false, var::soft_landing_speed, 480.0, false},
    {false, var::get_up_image_speed, 24.0, false},
    {true, glb::view_follow_speed, 720.0, false},
    {true, glb::leap_lift_ceiling, 60.0, false},
    {true, glb::leap_lift_max, 240.0, false},
    {true, glb::window_break_speed, 360.0, false},
    {true, glb::glass_break_vspeed, 360.0, false},
    {false, var::steps_per_second, 1.0, true},
    {false, var::min_jump_speed, 300.0, false},
    {false, var::punch_click_steps, 0.333, true},
};

double sign(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

// The direction of a unit step: 0 for no motion on that axis.
double direction(double unit)
{
    return unit == 0.0 ? 0.0 : unit / std::abs(unit);
}

} // namespace

Self designated(const Value& value)
{
    return value.type() == GMLVarKind::Object ? first(value.to_int()) : Var(value).instance();
}

void achievement_award(Self, const Value& name)
{
    const bool locked = gml::steam_get_achievement(name).to_real() == 0.0;
    // Read through the object: its first instance, or the empty value (read as 0) without one,
    // so screens without a Player still award.
    const bool lent = first(obj::Player).real(var::trial_run) != 0.0;
    if (!locked || lent || global(glb::steam_available).real() != 1.0)
        return;
    gml::steam_set_achievement(name);
    if (global(glb::last_achievement_shown).text() != name.as_string()) {
        const Value popup = sound(snd::AchievementPopup);
        // Without a MenuController its alarm reads the empty value, not off: no pop-up.
        if (!gml::sound_isplaying(popup) && first(obj::MenuController).alarm(kPopupAlarm).real() == kAlarmOff) {
            gml::sound_play(popup);
            with(obj::MenuController, [](Self controller) { controller.alarm(kPopupAlarm) = kPopupSteps; });
        }
    }
    global(glb::last_achievement_shown) = name;
}

void game_set_step_time(Self self, double seconds)
{
    global(glb::step_time) = seconds;
    for (const PerStep& value : kPerStep) {
        Var target = value.global ? global(value.variable) : self[value.variable];
        target = value.divided ? value.perSecond / seconds : value.perSecond * seconds;
    }
    if (self.real(builtin::gravity) != 0.0)
        self[builtin::gravity] = global(glb::gravity_step);
    self[var::leap_speed_max] = global(glb::leap_speed_per_second).real() * seconds;
    gml::BuiltinGlobals::room_speed.assign_real(1.0 / seconds);
}

void motion_step_until_solid(Self self)
{
    const double h = self.real(builtin::hspeed);
    const double v = self.real(builtin::vspeed);
    // Without motion the ratio of the speeds is 0 / 0: the instance keeps its place.
    double unitX = 0.0;
    double unitY = 0.0;
    if (std::abs(v) < std::abs(h)) {
        unitX = 1.0;
        unitY = std::abs(v) / std::abs(h);
    } else if (v != 0.0) {
        unitX = std::abs(h) / std::abs(v);
        unitY = 1.0;
    }
    self[var::step_unit_x] = unitX * sign(h);
    self[var::step_unit_y] = unitY * sign(v);
    self[var::step_dir_x] = direction(self.real(var::step_unit_x));
    self[var::step_dir_y] = direction(self.real(var::step_unit_y));
    self[var::loop_i] = 0;
    const bool moving = unitX != 0.0 || unitY != 0.0;
    auto nextFree = [&] {
        return !meets_solid(self, std::floor(self.real(builtin::x) + self.real(var::step_unit_x)),
                            std::floor(self.real(builtin::y) + self.real(var::step_unit_y)));
    };
    while (moving && nextFree() && self.real(var::loop_i) < gml::BuiltinGlobals::room_width.to_real() / 2.0) {
        self[builtin::x] = self.real(builtin::x) + self.real(var::step_unit_x);
        self[builtin::y] = self.real(builtin::y) + self.real(var::step_unit_y);
        self[var::loop_i] += 1;
    }
    self[builtin::x] = std::floor(self.real(builtin::x));
    self[builtin::y] = std::floor(self.real(builtin::y));
    self[builtin::gravity] = 0;
}

int32_t mouse_in_bbox(Self self, const Value& instance)
{
    self[var::test_result] = 0;
    self[var::test_instance] = instance;
    self[var::test_margin] = kMouseMargin;
    const Self target = gml::instance_exists(instance) ? designated(instance) : Self();
    const double mouseX = gml::BuiltinGlobals::mouse_x.to_real();
    const double mouseY = gml::BuiltinGlobals::mouse_y.to_real();
    if (target && mouseX > target.real(builtin::bbox_left) - kMouseMargin &&
        mouseX < target.real(builtin::bbox_right) + kMouseMargin &&
        mouseY > target.real(builtin::bbox_top) - kMouseMargin &&
        mouseY < target.real(builtin::bbox_bottom) + kMouseMargin)
        self[var::test_result] = 1;
    return self.integer(var::test_result);
}

void debug_text_append(Self self, const std::u16string& text)
{
    self[var::debug_text] += text + u"#";
}

int32_t bbox_overlap(Self self, const Value& a, const Value& b, double margin)
{
    self[var::overlap_a] = a;
    self[var::overlap_b] = b;
    if (!gml::instance_exists(a) || !gml::instance_exists(b))
        return 0;
    const Self boxA = designated(a);
    const Self boxB = designated(b);
    self[var::test_margin] = margin;
    self[var::test_result] = 0;
    if (boxA.real(builtin::bbox_right) > boxB.real(builtin::bbox_left) - margin &&
        boxA.real(builtin::bbox_left) < boxB.real(builtin::bbox_right) + margin &&
        boxA.real(builtin::bbox_bottom) > boxB.real(builtin::bbox_top) - margin &&
        boxA.real(builtin::bbox_top) < boxB.real(builtin::bbox_bottom) + margin)
        self[var::test_result] = 1;
    return self.integer(var::test_result);
}

void interaction_target_claim(Self self, const std::u16string& prompt)
{
    if (bbox_overlap(self, self.handle(), object(obj::Player), kClaimMargin) != 1 || self.real(builtin::visible) != 1)
        return;
    const Self player = first(obj::Player);
    self[var::claim_won] = 0;
    const Value current = player[var::interaction_target].value();
    if (gml::instance_exists(current)) {
        const Self target = designated(current);
        auto distance = [&](Self from) {
            return gml::point_distance(from.real(builtin::x), from.real(builtin::y), player.real(builtin::x),
                                       player.real(builtin::y));
        };
        self[var::claim_won] = distance(target) >= distance(self);
    } else {
        self[var::claim_won] = 1;
    }
    if (self.real(var::claim_won) == 1) {
        player[var::interaction_target] = self;
        player[var::interaction_prompt] = prompt;
    }
}

} // namespace game
