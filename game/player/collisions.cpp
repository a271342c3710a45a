// The Player's collision passes (step part 5): whether this step's motion runs into a solid,
// the move up to the contact, and what the contact makes of the player.
//   gate       only while moving, in no state that holds the player (unconscious, tackled,
//              recovering) and with motion enabled; the bounds run in every case
//   prediction the box at its next place, and a line test only when the speed outruns the box,
//              so that a fast move cannot pass through a thin solid
//   contact    motion_step_until_solid, then one class: floor or ceiling, else wall, else corner
//   floor      the landing's strength picks standing, the crouch or the hard landing; the feet's
//              edge check hands over to a climb down the unsupported side; a wall at the next
//              pixel or within this step's slide stops it
//   ceiling    the ceiling pose; the head's edge check hands over to a climb around the end; a
//              wall ahead stops the slide as on a floor
//   wall       a bump; on a floor or a pinned guard nothing more, else the wall pose, lined up
//              with the wall's ends (its bottom end where that box is free) and climbing over its
//              top when it ends below the head (the room's side has no ends)
//   corner     pushed one box on, crouching on a floor or clinging under a ceiling
//   bounds     min_x and the room's floor
// Every new surface but an ordinary floor landing keeps the old state as the second surface.
// The room's edges are solid to every one of these tests (meets_solid): a motion stops at them, a
// contact with one is a wall, floor or ceiling, an edge check finds no end to climb around there,
// and no speed a contact leaves carries the box past them.
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"

namespace game {
namespace {

using namespace movement;

// The horizontal edge an anchored change keeps for a signed side: the right one when positive.
Keep keptSide(double side)
{
    return side > 0 ? KeepRight : KeepLeft;
}

// The states in which something else holds the player.
bool heldByOthers()
{
    return stateIs(state::Unconscious) || stateIs(state::Tackled) || stateIs(state::RamsdenRecovery);
}

// The old state becomes the second surface when the player leaves one for another.
void keepOldSurface()
{
    if (!stateIs(state::None))
        global(glb::player_move_state2) = global(glb::player_state);
}

Self solidAtPoint(double x, double y)
{
    return Var(gml::instance_position(x, y, object(obj::SolidParent))).instance();
}

bool pathBlocked(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    const double h = self.real(builtin::hspeed);
    const double v = self.real(builtin::vspeed);
    self[var::path_blocked] = solidAt(self, x + h, y + v);
    self[var::outruns_box] = std::abs(boxW(self)) < std::abs(h) || std::abs(boxH(self)) < std::abs(v);
    if (!self.truthy(var::path_blocked) && self.truthy(var::outruns_box) &&
        gml::collision_line(self.instance(), x, y, x + h, y + v, gml::ObjectPointerTable[obj::SolidParent], true,
                            true))
        self[var::path_blocked] = 1;
    return self.truthy(var::path_blocked);
}

// The scripts an edge check hands over to, by the side left unsupported.
struct EdgeCheck
{
    int32_t edgeBox;          // bbox_bottom or bbox_top
    double beyond;            // the row tested: one beyond that edge
    void (*climbRight)(Self); // the right-hand corner unsupported
    void (*climbLeft)(Self);
};

constexpr EdgeCheck kFeet{builtin::bbox_bottom, 1, climb_down_over_edge_right, climb_down_over_edge_left};
constexpr EdgeCheck kHead{builtin::bbox_top, -1, climb_up_around_end_right, climb_up_around_end_left};

// The corners one row beyond the box: an unsupported corner with support under (or over) the
// other lines the player up with that solid's end and climbs around it; with neither corner
// supported the solid is narrower than the box and the run is halved. True when both corners
// are supported, which the caller settles.
bool edgeCheck(Self self, const EdgeCheck& check)
{
    const double row = self.real(check.edgeBox) + check.beyond;
    const double left = self.real(builtin::bbox_left);
    const double right = self.real(builtin::bbox_right);
    // Past the room's edge the corner is held as on a solid: the edge is a wall, no end to climb around.
    const auto held = [row](double x) { return solidAtPoint(x, row) || past_room_edge(x, row); };
    const bool rightFree = !held(right);
    if (!rightFree && held(left))
        return true;
    const Self edge = rightFree ? solidAtPoint(left, row) : solidAtPoint(right, row);
    self[var::edge_solid] = edge;
    if (!edge) {
        self[builtin::hspeed] = self.real(builtin::hspeed) / 2.0;
        return false;
    }
    if (rightFree) {
        self[builtin::x] = self.real(builtin::x) + edge.real(builtin::bbox_right) - self.real(builtin::bbox_right);
        check.climbRight(self);
    } else {
        self[builtin::x] = self.real(builtin::x) + edge.real(builtin::bbox_left) - self.real(builtin::bbox_left);
        check.climbLeft(self);
    }
    self[builtin::hspeed] = 0;
    return false;
}

// A wall in the direction of travel: at the next pixel, or within the slide's move of this step,
// which the motion makes after the passes with no test of its own (a landing or a ceiling grab a
// few pixels from a wall would slide into it).
bool wallAhead(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    return solidAt(self, x + self.real(var::step_dir_x), y) || solidAt(self, x + self.real(builtin::hspeed), y);
}

void landOnFloor(Self self)
{
    setState(state::Down);
    const uint32_t keep = KeepBottom | keptSide(self.real(var::step_dir_x));
    saveEdges(self, keep);
    const double speed = self.real(builtin::vspeed);
    const double safe = global(glb::safe_landing_speed).real();
    if (speed < self.real(var::soft_landing_speed)) {
        self[builtin::sprite_index] = sprite(spr::PlayerStand);
    } else if (speed < safe) {
        self[builtin::sprite_index] = sprite(spr::PlayerLanding);
        gml::sound_play(sound(snd::Landing));
        self[builtin::image_speed] = self[var::landing_anim_speed];
        self[builtin::image_index] = 0;
        if (speed > global(glb::base_landing_speed).real() && safe == global(glb::max_landing_speed).real())
            achievement_award(self, Value::from_string(u"DropShot"));
    } else {
        pick_self_up_start(self);
    }
    restoreEdges(self, keep); // the horizontal edge, then the bottom one
    self[builtin::vspeed] = 0;
    self[builtin::gravity] = 0;
    unstick_vertically(self);
    if (edgeCheck(self, kFeet)) {
        if (wallAhead(self) || std::abs(self.real(builtin::hspeed)) < self.real(var::stop_speed))
            self[builtin::hspeed] = 0;
        else
            self[var::wanted_hspeed] = 0; // slides on, slowed by the movement's braking
    }
    unstick_horizontally(self);
}

void meetCeiling(Self self)
{
    keepOldSurface();
    setState(state::Up);
    if (std::abs(self.real(builtin::vspeed)) > self.real(var::bump_sound_speed))
        gml::sound_play(sound(snd::Bump));
    self[builtin::vspeed] = 0;
    const double across = self.real(var::step_dir_x);
    self[var::ceiling_side] = across == 0 ? self[var::facing] : self[var::step_dir_x];
    anchoredChange(self, spr::PlayerCeiling, KeepTop | keptSide(self.real(var::ceiling_side)));
    if (edgeCheck(self, kHead)) {
        if (wallAhead(self))
            self[builtin::hspeed] = 0;
        else
            self[var::wanted_hspeed] = 0;
    }
    unstick_horizontally(self);
    unstick_vertically(self);
}

void meetWall(Self self)
{
    self[var::wanted_hspeed] = 0;
    self[builtin::vspeed] = 0;
    const double side = self.real(var::step_dir_x);
    if (side == 0)
        return;
    if (std::abs(self.real(builtin::hspeed)) > self.real(var::bump_sound_speed))
        gml::sound_play(sound(snd::Bump));
    self[builtin::hspeed] = 0;
    if (stateIs(state::Down) || stateIs(state::Pinned))
        return;
    keepOldSurface();
    setState(side > 0 ? state::Right : state::Left);
    anchoredChange(self, spr::PlayerWall, keptSide(side) | (self.real(var::step_dir_y) > 0 ? KeepBottom : KeepTop));
    // The column just beyond the wall-side edge, at the box's top and bottom rows. Past the room's
    // edge the row is held as on a solid: the room's side runs its whole height and has no end to
    // line up with, and a floor reaching out under it is no wall's top to climb onto.
    const double column = side > 0 ? self.real(builtin::bbox_right) + 1 : self.real(builtin::bbox_left) - 1;
    const auto held = [column](double row) { return solidAtPoint(column, row) || past_room_edge(column, row); };
    const Self atTop = solidAtPoint(column, self.real(builtin::bbox_top));
    const Self atBottom = solidAtPoint(column, self.real(builtin::bbox_bottom));
    if (!held(self.real(builtin::bbox_top)) && atBottom) {
        self[var::edge_solid] = atBottom;
        self[builtin::y] = self.real(builtin::y) + atBottom.real(builtin::bbox_top) - self.real(builtin::bbox_top);
        if (side > 0)
            climb_up_onto_top_right(self);
        else
            climb_up_onto_top_left(self);
    } else if (atTop && !held(self.real(builtin::bbox_bottom))) {
        // Lined up with the wall's bottom end only where that box is free: a solid beside the
        // end (a pane, a floor's end) would take him in, and the un-sticking out on its far side.
        self[var::edge_solid] = atTop;
        const double lined = self.real(builtin::y) + atTop.real(builtin::bbox_bottom) - self.real(builtin::bbox_bottom);
        if (!solidAt(self, self.real(builtin::x), lined))
            self[builtin::y] = lined;
    }
    unstick_vertically(self);
}

// Only the diagonal is blocked: the player is pushed one box width past the corner and takes the
// pose of the surface it was heading for.
void clipCorner(Self self)
{
    const double across = self.real(var::step_dir_x);
    self[var::corner_nudge] = std::abs(boxW(self)) * across;
    if (!solidAt(self, self.real(builtin::x) + self.real(var::corner_nudge), self.real(builtin::y)))
        self[builtin::x] = self.real(builtin::x) + self.real(var::corner_nudge);
    keepOldSurface();
    if (self.real(var::step_dir_y) > 0) {
        setState(state::Down);
        anchoredChange(self, spr::PlayerLanding, KeepBottom | keptSide(across));
    } else {
        setState(state::Up);
        anchoredChange(self, spr::PlayerCeiling, KeepTop | keptSide(across));
    }
    unstick_horizontally(self);
    unstick_vertically(self);
}

void contact(Self self)
{
    motion_step_until_solid(self);
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    const double down = self.real(var::step_dir_y);
    if (solidAt(self, x, y + down)) {
        if (down > 0)
            landOnFloor(self);
        else if (down < 0)
            meetCeiling(self);
    } else if (solidAt(self, x + self.real(var::step_dir_x), y)) {
        meetWall(self);
    } else {
        clipCorner(self);
    }
    holdInsideRoom(self);
}

void keepInBounds(Self self)
{
    if (self.real(builtin::x) < self.real(var::min_x)) {
        self[builtin::x] = self[var::min_x];
        self[builtin::hspeed] = 0;
        self[var::wanted_hspeed] = 0;
    }
    const double floorY = gml::BuiltinGlobals::room_height.to_real();
    if (self.real(builtin::y) > floorY) {
        self[builtin::y] = floorY;
        self[builtin::vspeed] = 0;
    }
}

} // namespace

void player_collision_passes(Self self, Self)
{
    if (self.real(builtin::speed) > 0 && !heldByOthers() && global(glb::motion_enabled).real() == 1 && pathBlocked(self))
        contact(self);
    keepInBounds(self);
}

} // namespace game
