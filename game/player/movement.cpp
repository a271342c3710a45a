// Step part 1 of the Player, the movement: held keys made into the wanted speed, the sprite and
// the movement state. The state blocks are separate tests in order (floor, ceiling, left wall,
// right wall, air), each seeing the state the blocks before it left, so a block that changes the
// state hands the player on within the same step.
//   early exit     "Tackled", "Ramsden Recovery" or motion_enabled 0: nothing at all
//   zones          in_zone_31|57, light_level 2 / 1 / 0, area_flag, the footsteps (83/84 inside)
//   pinned pair    the guard got up: a side key walks off; no floor under the front corner: both
//                  fall (pinning.cpp)
//   camera keys    a movement key, speed or the right button brings the camera point back to
//                  the player (and only then follows the player); else the camera keys move the
//                  MenuController by pan_speed, half a view inside the room
//   speed control  toward the previous step's wanted_hspeed on a floor, a ceiling or pinned
//   gate           player_can_move 0 ends the part
//   view exit      a movement key in the Dedazirav view asks the MenuController to leave it
//   surface swap   a side key swaps to the second surface "Up"/"Down"; down swaps to "Left"/"Right"
//   floor          no floor: falling. A side key alone runs (or walks while aiming) with the
//                  frame by distance and footsteps, or stands against a wall; neither: down looks
//                  for an edge to climb down, the facing side first
//   air            the airborne sprite, the back edge kept; a free box it would take into a solid
//                  keeps its top or else its bottom row where that is free
#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/player/character.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"

#include <cmath>

namespace game {
namespace {

using namespace movement;
namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr double kPanSpeed = 15;
constexpr int32_t kRightButton = 2;
constexpr double kDedaziravView = 2;
constexpr double kAimingView = 3;
constexpr double kRunDecelPerSecond = 300;
constexpr double kStopSpeedPerSecond = 30;

double viewSize(const Value& sizes)
{
    return Var(sizes)[0].real();
}

double roomWidth()
{
    return BuiltinGlobals::room_width.to_real();
}

double controllerView()
{
    return first(obj::MenuController).real(var::view_mode);
}

bool anyMovementKey()
{
    return held(glb::key_left) || held(glb::key_up) || held(glb::key_down) || held(glb::key_right);
}

void zones(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    self[var::in_zone_31] = gml::place_meeting(self.handle(), x, y, object(obj::LightingZone));
    self[var::in_zone_57] = gml::place_meeting(self.handle(), x, y, object(obj::LightingZone57));
    const bool dark = self.truthy(var::in_zone_31);
    const bool lit = self.truthy(var::in_zone_57);
    constexpr double kFullLight = 2, kHalfLight = 1, kNoLight = 0;
    self[var::light_level] = !dark ? kFullLight : lit ? kHalfLight : kNoLight;
    self[var::area_flag] = dark || lit;
    const bool inside = self.truthy(var::area_flag);
    self[var::footstep_sound_a] = sound(inside ? snd::FootstepZoneA : snd::FootstepA);
    self[var::footstep_sound_b] = sound(inside ? snd::FootstepZoneB : snd::FootstepB);
}

// One camera key: its move when the camera point is still inside the room's margin.
struct Pan
{
    int32_t key;
    int32_t axis;
    double direction;
};

constexpr Pan kPans[] = {
    {glb::key_pan_left, builtin::x, -1},
    {glb::key_pan_right, builtin::x, 1},
    {glb::key_pan_up, builtin::y, -1},
    {glb::key_pan_down, builtin::y, 1},
};

bool roomForPan(Self controller, const Pan& pan)
{
    const bool across = pan.axis == builtin::x;
    const double half = viewSize(across ? BuiltinGlobals::view_wview : BuiltinGlobals::view_hview) / 2;
    const double room = across ? roomWidth() : BuiltinGlobals::room_height.to_real();
    const double at = controller.real(pan.axis);
    return pan.direction < 0 ? at > half : at < room - half;
}

void cameraKeys(Self self)
{
    self[var::pan_speed] = kPanSpeed;
    const Self controller = first(obj::MenuController);
    if (anyMovementKey() || self.real(builtin::speed) > 0 || gml::mouse_check_button(kRightButton)) {
        // After panning the first such step only brings the camera point back; view 0 comes
        // back with it, and follows the player again from the next step.
        if (controller.real(builtin::x) == self.real(builtin::x) &&
            controller.real(builtin::y) == self.real(builtin::y))
            view_follow_instance(self, object(obj::Player));
        with(obj::MenuController, [self](Self camera) {
            camera[builtin::x] = self[builtin::x];
            camera[builtin::y] = self[builtin::y];
        });
        return;
    }
    for (const Pan& pan : kPans)
        if (held(pan.key) && roomForPan(controller, pan)) {
            with(obj::MenuController, [&](Self camera) {
                camera[pan.axis] = camera.real(pan.axis) + pan.direction * self.real(var::pan_speed);
            });
            view_center_on_instance(self, object(obj::MenuController));
        }
}

void speedControl(Self self)
{
    if (self.real(builtin::hspeed) != self.real(var::wanted_hspeed) &&
        (stateIs(state::Down) || stateIs(state::Up) || stateIs(state::Pinned)))
        accelerate_to_hspeed(self, self.real(var::wanted_hspeed));
}

void swap(Self self)
{
    self[var::state_swap] = global(glb::player_state);
    global(glb::player_state) = global(glb::player_move_state2);
    global(glb::player_move_state2) = self[var::state_swap];
}

void surfaceSwap(Self self)
{
    if ((secondIs(state::Up) || secondIs(state::Down)) && (held(glb::key_right) || held(glb::key_left)))
        swap(self);
    if ((secondIs(state::Left) || secondIs(state::Right)) && held(glb::key_down))
        swap(self);
}

// One direction of running on a floor: +1 right, -1 left.
struct Run
{
    double side;
    int32_t key;
    int32_t other;
    const char16_t* droppedSecond; // the second surface or lock on the other side
};

constexpr Run kRuns[] = {
    {1, glb::key_right, glb::key_left, state::Left},
    {-1, glb::key_left, glb::key_right, state::Right},
};

void run(Self self, const Run& run)
{
    const double x = self.real(builtin::x);
    if (solidAt(self, x + run.side, self.real(builtin::y))) {
        if (self.integer(builtin::sprite_index) != spr::PlayerStand)
            anchoredChange(self, spr::PlayerStand, KeepBottom | sideEdge(run.side));
        self[builtin::image_speed] = 0;
        self[builtin::hspeed] = 0;
        self[var::wanted_hspeed] = 0;
        return;
    }
    const int32_t before = self.integer(builtin::sprite_index);
    self[var::decel] = perStep(kRunDecelPerSecond);
    self[var::wanted_hspeed] = self.real(var::walk_speed) * run.side;
    // The distance grows in the direction of travel: x to the right, room_width - x to the left.
    double spacing = self.real(var::run_frame_px);
    int32_t pose = spr::PlayerRun;
    double distance = x;
    if (controllerView() == kAimingView) {
        spacing = self.real(var::aim_walk_frame_px);
        const bool facingLeft = self.real(var::facing) == -1;
        if (facingLeft) {
            self[var::reverse_anim_distance] = roomWidth() - x;
            distance = self.real(var::reverse_anim_distance);
        }
        // Walking toward the side the player faces shows 199, away from it 452.
        const bool forwards = facingLeft == (run.side < 0);
        self[var::aim_walk_sprite] = sprite(forwards ? spr::PlayerAimWalk : spr::PlayerAimWalkBack);
        pose = self.integer(var::aim_walk_sprite);
    } else {
        if (run.side < 0) {
            self[var::reverse_anim_distance] = roomWidth() - x;
            distance = self.real(var::reverse_anim_distance);
        }
        self[var::facing] = run.side;
    }
    anchoredChange(self, pose, KeepBottom | KeepRight);
    footsteps(self, frameByDistance(self, distance, spacing, before));
    if (secondIs(run.droppedSecond))
        setSecond(state::None);
}

// Down at a floor's edge: the side the player faces first, then right, then left.
void climbDownOverAnEdge(Self self)
{
    self[builtin::hspeed] = 0;
    self[var::wanted_hspeed] = 0;
    self[builtin::vspeed] = 0;
    const double reach = boxW(self) + self.real(var::climb_down_gap);
    const double x = self.real(builtin::x);
    const double below = self.real(builtin::y) + boxH(self);
    const bool rightEnds = !solidAt(self, x + reach, below);
    const bool leftEnds = !solidAt(self, x - reach, below);
    const double facing = self.real(var::facing);
    if (rightEnds && facing == 1)
        climb_down_over_edge_right(self);
    else if (leftEnds && facing == -1)
        climb_down_over_edge_left(self);
    else if (rightEnds)
        climb_down_over_edge_right(self);
    else if (leftEnds)
        climb_down_over_edge_left(self);
}

void floorBlock(Self self)
{
    if (!solidAt(self, self.real(builtin::x), self.real(builtin::y) + 1)) {
        player_start_falling(self);
        return;
    }
    self[builtin::vspeed] = 0;
    self[builtin::gravity] = 0;
    if (std::abs(self.real(builtin::hspeed)) < perStep(kStopSpeedPerSecond) &&
        self.integer(builtin::sprite_index) == spr::PlayerRun)
        anchoredChange(self, spr::PlayerStand, KeepBottom | sideEdge(self.real(var::facing)));
    for (const Run& direction : kRuns)
        if (heldAlone(direction.key, direction.other)) {
            run(self, direction);
            return;
        }
    self[var::wanted_hspeed] = 0;
    if (held(glb::key_down))
        climbDownOverAnEdge(self);
}

// Kept on its back edge alone, the airborne pose stands on its origin: from the hanging pose,
// whose box hangs under y, the falling one reaches 30 rows up, through the floor he hung from when
// that is thin, and the un-sticking then frees him on top of it. A pose that would take a free box
// into a solid keeps a free row of the old box instead; else the wall's own tests cling him to
// what lies beside him or the un-sticking frees him on his side.
void airBlock(Self self)
{
    const BoxBefore before = boxBefore(self);
    const uint32_t back = backEdge(self.real(var::facing));
    saveEdges(self, back);
    player_choose_air_sprite(self);
    restoreEdges(self, back);
    keepAFreeRow(self, before);
}

} // namespace

void player_movement_step(Self self, Self)
{
    if (stateIs(state::Tackled) || stateIs(state::RamsdenRecovery) || global(glb::motion_enabled).real() == 0)
        return;
    zones(self);
    player_pinned_pair_step(self);
    cameraKeys(self);
    speedControl(self);
    if (global(glb::player_can_move).real() == 0)
        return;
    if (controllerView() == kDedaziravView && anyMovementKey())
        with(obj::MenuController, [](Self controller) { controller[var::dedazirav_exit_request] = 1; });
    surfaceSwap(self);
    if (stateIs(state::Down))
        floorBlock(self);
    if (stateIs(state::Up))
        ceilingBlock(self);
    if (stateIs(state::Left))
        wallBlock(self, -1);
    if (stateIs(state::Right))
        wallBlock(self, 1);
    if (stateIs(state::None))
        airBlock(self);
}

} // namespace game
