// Climbing and surface poses: the eight corner climbs around the outside corner of a block, the
// two probes that refuse one, the clinging pose put back, and the airborne sprite.
//   corner climb  tentative pose (anchored), target one box (or box + climb_down_gap) beyond the
//                 corner, the probe; refused: the old pose back, nothing else. Otherwise the
//                 target, speeds zeroed, a settle toward the new surface up to the sprite's size,
//                 the state, the key lock, the animation at image_speed 0.5 and the facing
//   row probe     solid, then glass, at (x, target y) and the target
//   column probe  solid, then glass, at (target x, y) and the target; a sideways jump longer
//                 than one box also tests (climb_mid_x, y)
//                 The probes' solids include the room's sides and top: no climb ends past them
//   resume pose   ignore_next_release; the current surface's pose with its edge kept; control back
//   air sprite    none for 200 and 610; facing from hspeed; falling 607 -> 578, 609 -> 608, other
//                 sprites by air_slope and hspeed; rising likewise unless 607 or 609; off a
//                 floor or ceiling a pose whose kept edge takes a free box into the surface keeps
//                 a free row of the old box instead; then un-sticking sideways
#include "app/objects/instance_builtins.h"
#include "game/player/movement_parts.h"

#include <cmath>

namespace game {
namespace {

using namespace movement;

constexpr double kClimbImageSpeed = 0.5;
constexpr double kStillSlope = 100;

enum class Probe
{
    Row,
    Column,
};

enum Zeroed : uint32_t
{
    ZeroH = 1,
    ZeroV = 2,
    ZeroGravity = 4,
};

// One corner climb. Signs are -1, 0 or +1; the settle moves by (settleX, settleY) a pixel at a time.
struct CornerClimb
{
    int32_t tentative;
    const char16_t* horizontal;
    const char16_t* vertical;
    double targetX;
    bool floorEdgeGap; // the sideways reach is W + climb_down_gap, not W + 1
    double targetY;
    Probe probe;
    int32_t refused;
    uint32_t zeroed;
    double settleX;
    double settleY;
    const char16_t* state;
    const char16_t* second; // null: unchanged
    int32_t animation;
    double facing;
};

// One row per script, in the order of the fields above.
// clang-format off
constexpr CornerClimb kUpOntoTopRight   {spr::PlayerStand,   edge::Right, edge::Top,     1, false, -1, Probe::Row,    spr::PlayerWall,    ZeroV,               0,  1, state::ClimbingUp,   state::None,    spr::PlayerClimbOntoTop,    1};
constexpr CornerClimb kUpOntoTopLeft    {spr::PlayerStand,   edge::Left,  edge::Top,    -1, false, -1, Probe::Row,    spr::PlayerWall,    ZeroV,               0,  1, state::ClimbingUp,   state::None,    spr::PlayerClimbOntoTop,   -1};
constexpr CornerClimb kDownUnderRight   {spr::PlayerCeiling, edge::Right, edge::Bottom,  1, false,  1, Probe::Row,    spr::PlayerWall,    ZeroV | ZeroGravity, 0, -1, state::ClimbingDown, state::NoDown,  spr::PlayerClimbUnder,      1};
constexpr CornerClimb kDownUnderLeft    {spr::PlayerCeiling, edge::Left,  edge::Bottom, -1, false,  1, Probe::Row,    spr::PlayerWall,    ZeroV,               0, -1, state::ClimbingDown, state::NoDown,  spr::PlayerClimbUnder,     -1};
constexpr CornerClimb kUpAroundEndRight {spr::PlayerWall,    edge::Right, edge::Top,     1, false, -1, Probe::Column, spr::PlayerCeiling, ZeroH,              -1,  0, state::ClimbingUp,   state::NoRight, spr::PlayerClimbAroundEnd, -1};
constexpr CornerClimb kUpAroundEndLeft  {spr::PlayerWall,    edge::Left,  edge::Top,    -1, false, -1, Probe::Column, spr::PlayerCeiling, ZeroH,               1,  0, state::ClimbingUp,   state::NoLeft,  spr::PlayerClimbAroundEnd,  1};
constexpr CornerClimb kDownOverEdgeLeft {spr::PlayerWall,    edge::Left,  edge::Bottom, -1, true,   1, Probe::Column, spr::PlayerStand,   ZeroH,               1,  0, state::ClimbingDown, nullptr,        spr::PlayerClimbOverEdge,   1};
constexpr CornerClimb kDownOverEdgeRight{spr::PlayerWall,    edge::Right, edge::Bottom,  1, true,   1, Probe::Column, spr::PlayerStand,   ZeroH,              -1,  0, state::ClimbingDown, nullptr,        spr::PlayerClimbOverEdge,  -1};
// clang-format on

Value text(const char16_t* value)
{
    return Value::from_cstring(value);
}

void settle(Self self, double dx, double dy)
{
    const double limit = dy != 0 ? self.real(builtin::sprite_height) : self.real(builtin::sprite_width);
    self[var::loop_i] = 1;
    auto free = [&] {
        const double n = self.real(var::loop_i);
        return !solidAt(self, self.real(builtin::x) + dx * n, self.real(builtin::y) + dy * n);
    };
    while (free() && self.real(var::loop_i) < limit)
        self[var::loop_i] += 1;
    const double moved = self.real(var::loop_i) - 1;
    self[builtin::x] = self.real(builtin::x) + dx * moved;
    self[builtin::y] = self.real(builtin::y) + dy * moved;
}

void cornerClimb(Self self, const CornerClimb& climb)
{
    set_sprite_anchored(self, sprite(climb.tentative), text(climb.horizontal), text(climb.vertical));
    const double reach = climb.floorEdgeGap ? boxW(self) + self.real(var::climb_down_gap) : boxW(self) + 1;
    self[var::climb_target_x] = self.real(builtin::x) + climb.targetX * reach;
    self[var::climb_target_y] = self.real(builtin::y) + climb.targetY * (boxH(self) + 1);
    const int32_t blocked =
        climb.probe == Probe::Row ? climb_target_blocked_row(self) : climb_target_blocked_column(self);
    if (blocked == 1) {
        set_sprite_anchored(self, sprite(climb.refused), text(climb.horizontal), text(climb.vertical));
        return;
    }
    self[builtin::x] = self[var::climb_target_x];
    self[builtin::y] = self[var::climb_target_y];
    if (climb.zeroed & ZeroH)
        self[builtin::hspeed] = 0;
    if (climb.zeroed & ZeroV)
        self[builtin::vspeed] = 0;
    if (climb.zeroed & ZeroGravity)
        self[builtin::gravity] = 0;
    settle(self, climb.settleX, climb.settleY);
    setState(climb.state);
    if (climb.second)
        setSecond(climb.second);
    self[builtin::sprite_index] = sprite(climb.animation);
    self[builtin::image_index] = 0;
    self[builtin::image_speed] = kClimbImageSpeed;
    self[var::facing] = climb.facing;
}

bool meets(Self self, double x, double y, int32_t kind)
{
    return gml::place_meeting(self.handle(), x, y, object(kind));
}

// A solid (or the room's edge), then glass, at the two points.
bool takenAt(Self self, double x1, double y1, double x2, double y2)
{
    return meets_solid(self, x1, y1) || meets_solid(self, x2, y2) || meets(self, x1, y1, obj::GlassParent) ||
           meets(self, x2, y2, obj::GlassParent);
}

struct SurfacePose
{
    const char16_t* state;
    int32_t sprite;
    uint32_t keep;
};

constexpr SurfacePose kSurfacePoses[] = {
    {state::Down, spr::PlayerStand, KeepBottom},
    {state::Up, spr::PlayerCeiling, KeepTop},
    {state::Left, spr::PlayerWall, KeepLeft},
    {state::Right, spr::PlayerWall, KeepRight},
};

// The airborne sprite by slope and speed, for a sprite with no rule of its own.
int32_t bySlope(Self self, int32_t steep, int32_t mid, int32_t otherwise)
{
    const double slope = self.real(var::air_slope);
    if (slope < self.real(var::air_slope_steep))
        return steep;
    if (slope < self.real(var::air_slope_mid))
        return mid;
    if (std::abs(self.real(builtin::hspeed)) > self.real(var::air_fast_hspeed))
        return spr::PlayerAirFast;
    return otherwise;
}

} // namespace

void climb_up_onto_top_right(Self self)
{
    cornerClimb(self, kUpOntoTopRight);
}

void climb_up_onto_top_left(Self self)
{
    cornerClimb(self, kUpOntoTopLeft);
}

void climb_down_under_right(Self self)
{
    cornerClimb(self, kDownUnderRight);
}

void climb_down_under_left(Self self)
{
    cornerClimb(self, kDownUnderLeft);
}

void climb_up_around_end_right(Self self)
{
    cornerClimb(self, kUpAroundEndRight);
}

void climb_up_around_end_left(Self self)
{
    cornerClimb(self, kUpAroundEndLeft);
}

void climb_down_over_edge_left(Self self)
{
    cornerClimb(self, kDownOverEdgeLeft);
}

void climb_down_over_edge_right(Self self)
{
    cornerClimb(self, kDownOverEdgeRight);
}

int32_t climb_target_blocked_row(Self self)
{
    const double x = self.real(builtin::x);
    const double targetX = self.real(var::climb_target_x);
    const double targetY = self.real(var::climb_target_y);
    return takenAt(self, x, targetY, targetX, targetY) ? 1 : 0;
}

int32_t climb_target_blocked_column(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    const double targetX = self.real(var::climb_target_x);
    const double targetY = self.real(var::climb_target_y);
    const double width = boxW(self);
    int32_t result = takenAt(self, targetX, y, targetX, targetY) ? 1 : 0;
    self[var::climb_mid_x] = targetX > x ? x + width : x - width;
    // A floor-edge climb jumps sideways further than one box: the column beside the player counts.
    const double midX = self.real(var::climb_mid_x);
    if (std::abs(width) + 1 < std::abs(x - targetX) &&
        (meets_solid(self, midX, y) || meets(self, midX, y, obj::GlassParent)))
        result = 1;
    return result;
}

void player_resume_surface_pose(Self self)
{
    global(glb::ignore_next_release) = 1;
    for (const SurfacePose& pose : kSurfacePoses)
        if (stateIs(pose.state)) {
            anchoredChange(self, pose.sprite, pose.keep);
            break;
        }
    global(glb::player_can_act) = 1;
    global(glb::player_can_move) = 1;
}

void player_choose_air_sprite(Self self)
{
    const int32_t current = self.integer(builtin::sprite_index);
    if (current == spr::PlayerPinFall || current == spr::PlayerAirHeld)
        return;
    const double h = self.real(builtin::hspeed);
    const double v = self.real(builtin::vspeed);
    if (h > 0)
        self[var::facing] = 1;
    else if (h < 0)
        self[var::facing] = -1;
    uint32_t keep = 0;
    if (stateIs(state::Up) || secondIs(state::Up))
        keep = KeepBottom;
    else if (stateIs(state::Down) || secondIs(state::Down))
        keep = KeepTop;
    const BoxBefore before = boxBefore(self);
    saveEdges(self, keep);
    self[var::air_slope] = v == 0 ? kStillSlope : std::abs(h / v);
    if (v > 0) {
        if (current == spr::PlayerRise)
            self[builtin::sprite_index] = sprite(spr::PlayerFall);
        else if (current == spr::PlayerRiseSlope)
            self[builtin::sprite_index] = sprite(spr::PlayerFallSlope);
        else if (current != spr::PlayerFallSlope && current != spr::PlayerFall)
            self[builtin::sprite_index] =
                sprite(bySlope(self, spr::PlayerFall, spr::PlayerFallSlope, spr::PlayerFall));
    } else if (v < 0 && current != spr::PlayerRise && current != spr::PlayerRiseSlope) {
        self[builtin::sprite_index] =
            sprite(bySlope(self, spr::PlayerRise, spr::PlayerRiseSlope, spr::PlayerRise));
    }
    restoreEdges(self, keep);
    // Leaving a floor or a ceiling the rules keep the edge away from it; where the airborne box is
    // the taller, that puts the box into the surface (a leap from the 40-row crouch into a 48-row
    // pose kept 8 rows of it in the floor, and his next move crossed the floor's next tile).
    if (keep != 0)
        keepAFreeRow(self, before);
    unstick_horizontally(self);
}

} // namespace game
