// Guard movement: what holds a guard on its floor and carries out its speed and state each step.
//   movement       glass one step ahead at speed, or underfoot while pinned; out of a wall
//                  unless staggering; on the ground (solid or glass one pixel below, not
//                  "Falling"): no fall, and a solid, glass or the room's side one step ahead
//                  turns a patroller, stops a pinned guard and the Player, stops a staggering one
//                  unless it is a window, else stops the guard "Guarding"; no floor one body
//                  width ahead turns a patroller, else stops a moving guard "Guarding" with alarm
//                  4 at 180 unless alarm 4 runs; leaving its NoiseArea turns a patroller. In the
//                  air: the glass ceilings on the path shattered, a landing when a solid (or the
//                  room's top) lies at the next height or on the path, else no run past the
//                  room's side, gravity, off its feet, and "Falling" with spr_fall (the trailing
//                  edge kept, a quarter of the speed) unless already falling or a floor lies
//                  within half its height
//   follow sound   the followed noise's x becomes target_x while it stays within 64 of the floor
//   facing         upright, not pinned, falling, dead or unconscious: the way it moves, and
//                  toward a Player touching its back (not one leaving an elevator)
//   depth          lifted to -3501 in the step the Dedazirav view comes on, back when it goes
//   stall check    "Moving" at hspeed 0 somewhere new: stall_x there, alarm 4 at 30
// Past its sides and top the room is solid to a guard as to the Player (meets_solid): a walk, a
// fall, a throw or a push out of a wall never takes him out of it.
#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "gml/maths.h"

namespace game {
namespace {

constexpr int32_t kLedgeWaitSteps = 180;
constexpr int32_t kStallSteps = 30;
constexpr double kFallSpeedKept = 0.25;
constexpr double kSameFloor = 64;
constexpr double kDedaziravView = 2;
constexpr double kDedaziravDepth = -3501;
constexpr int32_t kAlarmOff = -1;
// The windows a staggering guard goes through.
constexpr int32_t kWindows[] = {obj::Window, obj::Window123, obj::BreakableWindow, obj::BreakableWindow122};

bool meets(Self self, double x, double y, int32_t kind)
{
    return gml::place_meeting(self.handle(), x, y, object(kind));
}

bool solidOrGlass(Self self, double x, double y)
{
    return meets_solid(self, x, y) || meets(self, x, y, obj::GlassParent);
}

void turnBack(Self self)
{
    self[builtin::hspeed] = -self.real(builtin::hspeed);
    self[builtin::image_xscale] = -self.real(builtin::image_xscale);
}

bool isWindow(Self instance)
{
    for (int32_t window : kWindows)
        if (instance.object() == window)
            return true;
    return false;
}

void blockedAhead(Self self)
{
    const double ahead = self.real(builtin::x) + self.real(builtin::hspeed), y = self.real(builtin::y);
    self[var::blocking_solid] = gml::instance_place(self.handle(), ahead, y, object(obj::SolidParent));
    if (!gml::instance_exists(self[var::blocking_solid].value()))
        self[var::blocking_solid] = gml::instance_place(self.handle(), ahead, y, object(obj::GlassParent));
    const Self blocking = self[var::blocking_solid].instance();
    // With no piece ahead only the room's side can block him: a wall, and no window.
    if (!blocking && !meets_solid(self, ahead, y))
        return;
    if (stateIs(self, guard_state::Patrol)) {
        turnBack(self);
    } else if (stateIs(self, guard_state::Pinned)) {
        self[builtin::hspeed] = 0;
        with(obj::Player, [](Self player) { player[builtin::hspeed] = 0; });
    } else if (stateIs(self, guard_state::Stagger)) {
        if (!blocking || !isWindow(blocking))
            self[builtin::hspeed] = 0;
    } else {
        self[builtin::hspeed] = 0;
        self[var::state] = guard_state::Guarding;
    }
}

void onTheGround(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    self[builtin::gravity] = 0;
    self[builtin::vspeed] = 0;
    blockedAhead(self);
    const double bodyAhead = (self.real(builtin::bbox_right) - self.real(builtin::bbox_left)) *
                             self.real(builtin::image_xscale);
    if (!solidOrGlass(self, x + bodyAhead, y + 1)) {
        if (stateIs(self, guard_state::Patrol)) {
            turnBack(self);
        } else if (self.real(builtin::hspeed) != 0 && !stateIs(self, guard_state::Stagger) &&
                   self.alarm(guard_alarm::BackToPatrol).integer() == kAlarmOff) {
            self[builtin::hspeed] = 0;
            self[var::state] = guard_state::Guarding;
            self.alarm(guard_alarm::BackToPatrol) = kLedgeWaitSteps;
        }
    }
    if (meets(self, x, y, obj::NoiseArea)) {
        self[var::area_flag] = 1;
    } else {
        if (self.real(var::area_flag) == 1 && stateIs(self, guard_state::Patrol))
            turnBack(self);
        self[var::area_flag] = 0;
    }
}

// A glass ceiling piece of one kind that the path of this step crosses shatters, with the guard
// as the one that broke it.
void shatterGlassOnThePath(Self self, int32_t kind)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    gml::GMLObjectInstance* glass =
        gml::collision_line(self.instance(), x, y, x + self.real(builtin::hspeed), y + self.real(builtin::vspeed),
                            gml::ObjectPointerTable[kind], true, true);
    self[var::glass_hit] = glass ? Value::from_instance(glass) : Value::none();
    if (gml::instance_exists(self[var::glass_hit].value()))
        glass_ceiling_shatter(self[var::glass_hit].instance(), self);
}

void inTheAir(Self self)
{
    shatterGlassOnThePath(self, obj::GlassCeiling);
    shatterGlassOnThePath(self, obj::GlassCeilingBreaker);
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    const double hspeed = self.real(builtin::hspeed), vspeed = self.real(builtin::vspeed);
    if (meets_solid(self, x, y + vspeed) ||
        gml::collision_line(self.instance(), x, y, x + hspeed, y + vspeed, gml::ObjectPointerTable[obj::SolidParent],
                            true, true)) {
        guard_land(self);
        return;
    }
    // A side of the room stops his run, not his fall: he drops along it to the floor.
    if (box_past_room_edge(self, x + hspeed, y))
        self[builtin::hspeed] = 0;
    if (self.real(builtin::gravity) != global(glb::gravity_step).real())
        self[builtin::gravity] = global(glb::gravity_step);
    self[var::on_feet] = 0;
    const bool falling = self.integer(builtin::sprite_index) == self.integer(var::spr_fall);
    if (falling || meets_solid(self, x, y + self.real(builtin::sprite_height) / 2))
        return;
    self[var::state] = guard_state::Falling;
    // The edge the guard comes from stays where it was.
    const bool goingRight = x > self.real(builtin::xprevious);
    if (goingRight)
        save_bbox_left(self);
    else
        save_bbox_right(self);
    self[builtin::sprite_index] = self[var::spr_fall];
    if (goingRight)
        restore_bbox_left(self);
    else
        restore_bbox_right(self);
    self[builtin::hspeed] = self.real(builtin::hspeed) * kFallSpeedKept;
}

} // namespace

void guard_movement(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    const double hspeed = self.real(builtin::hspeed), vspeed = self.real(builtin::vspeed);
    if (vspeed != 0 || gml::abs(hspeed) > self.real(var::max_speed))
        guard_break_glass_at(self, x + hspeed, y + vspeed);
    if (stateIs(self, guard_state::Pinned))
        guard_break_glass_at(self, x, y);
    if (solidOrGlass(self, x, y) && !stateIs(self, guard_state::Stagger)) {
        unstick_horizontally(self);
        unstick_vertically(self);
    }
    if (!stateIs(self, guard_state::Falling) && solidOrGlass(self, self.real(builtin::x), self.real(builtin::y) + 1))
        onTheGround(self);
    else
        inTheAir(self);
}

void guard_follow_sound(Self self)
{
    const Value followed = self[var::followed_sound].value();
    if (!gml::instance_exists(followed))
        return;
    const Self sound = Self::of(followed);
    if (gml::abs(gml::abs(sound.real(builtin::y)) - gml::abs(self.real(var::floor_y))) < kSameFloor)
        self[var::target_x] = sound[builtin::x];
}

void guard_facing(Self self)
{
    if (stateIs(self, guard_state::Pinned) || stateIs(self, guard_state::Falling) ||
        stateIs(self, guard_state::Dead) || stateIs(self, guard_state::Unconscious) || self.real(var::on_feet) != 1)
        return;
    const double hspeed = self.real(builtin::hspeed);
    if (hspeed > 0 && self.real(builtin::image_xscale) == -1)
        self[builtin::image_xscale] = 1;
    else if (hspeed < 0 && self.real(builtin::image_xscale) == 1)
        self[builtin::image_xscale] = -1;
    if (first(obj::Player).integer(builtin::sprite_index) == spr::ElevatorExit)
        return;
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    if (self.real(builtin::image_xscale) > 0 && meets(self, x - 1, y, obj::Player))
        self[builtin::image_xscale] = -1;
    else if (self.real(builtin::image_xscale) < 0 && meets(self, x + 1, y, obj::Player))
        self[builtin::image_xscale] = 1;
}

void guard_dedazirav_depth(Self self)
{
    const Self menu = first(obj::MenuController);
    const bool shown = menu.real(var::view_mode) == kDedaziravView;
    const bool applied = menu.real(var::applied_view_mode) == kDedaziravView;
    if (shown && !applied) {
        self[var::saved_depth] = self[builtin::depth];
        self[builtin::depth] = kDedaziravDepth;
    } else if (!shown && applied) {
        self[builtin::depth] = self[var::saved_depth];
    }
}

void guard_stall_check(Self self)
{
    if (stateIs(self, guard_state::Moving) && self.real(builtin::hspeed) == 0 &&
        self.real(var::stall_x) != self.real(builtin::x)) {
        self[var::stall_x] = self[builtin::x];
        self.alarm(guard_alarm::BackToPatrol) = kStallSteps;
    }
}

} // namespace game
