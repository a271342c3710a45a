// The ceiling block and the wall blocks of the movement step: hanging under a ceiling and moving
// along it hand over hand, clinging to a wall and climbing it, the corner climbs where the surface
// ends, letting go and pushing off. Key locks ("NoDown", "NoLeft", "NoRight") left by a corner
// climb keep that key from letting go until it is no longer pressed alone.
//   ceiling   no ceiling: falling, the block still runs. A side key alone: 2 a step along it
//             (frame by distance, grip sounds), the last pixel to its end, or the climb up around
//             it; neither: wanted_hspeed 0. Down alone lets go (sprite 578, top kept)
//   walls     speeds 0; down alone: 3 a step down (frame kept, no sound), the last pixel, or the
//             climb down under the end; up alone: 2 a step up (frame by room_height - y, grip
//             sounds), the last pixel, or the climb onto the top. Then the key away from the wall
//             alone pushes off at 0.75 (a right wall 1 pixel further off)
#include "app/objects/instance_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"

namespace game::movement {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr double kCeilingPerSecond = 120;
constexpr double kClimbUpPerSecond = 120;
constexpr double kClimbDownPerSecond = 180;
constexpr double kPushOffPerSecond = 45;

// One direction along a ceiling: +1 right, -1 left.
struct AlongCeiling
{
    double side;
    int32_t key;
    int32_t other;
    uint32_t keep; // the trailing edge
    const char16_t* droppedSecond;
    void (*climbAround)(Self);
};

constexpr AlongCeiling kAlongCeiling[] = {
    {1, glb::key_right, glb::key_left, KeepLeft, state::Left, climb_up_around_end_right},
    {-1, glb::key_left, glb::key_right, KeepRight, state::Right, climb_up_around_end_left},
};

void alongCeiling(Self self, const AlongCeiling& along)
{
    const double x = self.real(builtin::x);
    const double above = self.real(builtin::y) - 1;
    const double width = boxW(self);
    const bool goesOn = solidAt(self, x + along.side * (width + 2), above);
    if (!goesOn && !solidAt(self, x + along.side * (width + 1), above)) {
        along.climbAround(self);
        return;
    }
    self[var::facing] = along.side;
    if (goesOn) {
        const int32_t before = self.integer(builtin::sprite_index);
        self[builtin::hspeed] = along.side * perStep(kCeilingPerSecond);
        anchoredChange(self, spr::PlayerCeilingMove, KeepTop | along.keep);
        unstick_horizontally(self);
        double distance = self.real(builtin::x);
        if (along.side < 0) {
            self[var::reverse_anim_distance] = BuiltinGlobals::room_width.to_real() - distance;
            distance = self.real(var::reverse_anim_distance);
        }
        gripSounds(self, frameByDistance(self, distance, self.real(var::climb_frame_px), before));
    } else {
        // The ceiling ends one pixel further: that pixel, and the climb from the next step.
        self[builtin::x] = x + along.side;
        self[builtin::hspeed] = 0;
        self[var::wanted_hspeed] = 0;
    }
    if (secondIs(along.droppedSecond))
        setSecond(state::None);
}

struct Wall
{
    double side;
    uint32_t wallEdge;
    int32_t awayKey;
    int32_t towardKey;
    const char16_t* lock;
    void (*climbUnder)(Self);
    void (*climbOnto)(Self);
};

constexpr Wall kLeftWall{-1,
                         KeepLeft,
                         glb::key_right,
                         glb::key_left,
                         state::NoRight,
                         climb_down_under_left,
                         climb_up_onto_top_left};
constexpr Wall kRightWall{1,
                          KeepRight,
                          glb::key_left,
                          glb::key_right,
                          state::NoLeft,
                          climb_down_under_right,
                          climb_up_onto_top_right};

void climbDown(Self self, const Wall& wall)
{
    const double beside = self.real(builtin::x) + wall.side;
    const double y = self.real(builtin::y);
    const double height = boxH(self);
    const double descent = perStep(kClimbDownPerSecond);
    if (solidAt(self, beside, y + height + descent)) {
        self[builtin::vspeed] = descent;
        setSecond(state::None);
        anchoredChange(self, spr::PlayerWallDown, wall.wallEdge | KeepTop);
        unstick_vertically(self);
    } else if (solidAt(self, beside, y + height + 1)) {
        self[builtin::y] = y + 1;
        self[builtin::vspeed] = 0;
        setSecond(state::None);
    } else {
        wall.climbUnder(self);
    }
}

void climbUp(Self self, const Wall& wall)
{
    const double beside = self.real(builtin::x) + wall.side;
    const double y = self.real(builtin::y);
    const double height = boxH(self);
    const double ascent = perStep(kClimbUpPerSecond);
    if (solidAt(self, beside, y - height - ascent)) {
        const int32_t before = self.integer(builtin::sprite_index);
        self[builtin::vspeed] = -ascent;
        setSecond(state::None);
        anchoredChange(self, spr::PlayerWallUp, wall.wallEdge | KeepTop);
        unstick_vertically(self);
        self[var::reverse_anim_distance] = BuiltinGlobals::room_height.to_real() - self.real(builtin::y);
        gripSounds(self, frameByDistance(self, self.real(var::reverse_anim_distance),
                                         self.real(var::climb_frame_px), before));
    } else if (solidAt(self, beside, y - height - 1)) {
        self[builtin::y] = y - 1;
        self[builtin::vspeed] = 0;
        setSecond(state::None);
    } else {
        wall.climbOnto(self);
    }
}

void pushOff(Self self, const Wall& wall)
{
    if (!heldAlone(wall.awayKey, wall.towardKey)) {
        self[builtin::hspeed] = 0;
        self[var::wanted_hspeed] = 0;
        if (secondIs(wall.lock))
            setSecond(state::None);
        return;
    }
    if (secondIs(wall.lock))
        return;
    self[builtin::hspeed] = -wall.side * perStep(kPushOffPerSecond);
    anchoredChange(self, spr::PlayerFall, wall.wallEdge);
    unstick_vertically(self);
    // Off a right wall the player starts a pixel clear of it.
    if (wall.side > 0)
        self[builtin::x] = self.real(builtin::x) - 1;
    self[builtin::image_speed] = 0;
    self[var::facing] = -wall.side;
    setState(state::None);
    setSecond(state::None);
    self[builtin::gravity] = global(glb::gravity_step);
}

} // namespace

void ceilingBlock(Self self)
{
    self[builtin::vspeed] = 0;
    self[builtin::gravity] = 0;
    if (!solidAt(self, self.real(builtin::x), self.real(builtin::y) - 1))
        player_start_falling(self);
    bool moved = false;
    for (const AlongCeiling& along : kAlongCeiling)
        if (!moved && heldAlone(along.key, along.other)) {
            alongCeiling(self, along);
            moved = true;
        }
    if (!moved)
        self[var::wanted_hspeed] = 0;
    if (heldAlone(glb::key_down, glb::key_up)) {
        if (!secondIs(state::NoDown)) {
            setState(state::None);
            setSecond(state::None);
            self[builtin::gravity] = global(glb::gravity_step);
            anchoredChange(self, spr::PlayerFall, KeepTop);
        }
    } else if (secondIs(state::NoDown)) {
        setSecond(state::None);
    }
}

void wallBlock(Self self, double side)
{
    const Wall& wall = side < 0 ? kLeftWall : kRightWall;
    self[builtin::hspeed] = 0;
    self[var::wanted_hspeed] = 0;
    self[builtin::vspeed] = 0;
    if (heldAlone(glb::key_down, glb::key_up))
        climbDown(self, wall);
    else if (heldAlone(glb::key_up, glb::key_down))
        climbUp(self, wall);
    pushOff(self, wall);
}

} // namespace game::movement
