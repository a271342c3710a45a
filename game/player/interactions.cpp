// Step part 2, the player's interactions: what the player means that is not movement. Its stages
// run in order; a return ends this part only, the later parts still run.
//   1 locked      the load menu opened once (alarm 1 = 30), the message box emptied; return
//   2 aim         the aim input held: aim_mode_start; let go this step: aim_mode_end
//   3 jump aim    the jump-aim pose without the left button: the resting pose back
//   4             "Tackled" or motion off: return
//   5 struggle    a left release punches (the Tackler beaten past its limit - 4: "Payback",
//                 return), a right release with a gun shoots it ("Payback", return)
//   6 pending     a jump aim asked for earlier is tried again while the left button is held
//   7-8           the step's flags; the nearest open elevator doors at hand
//   9 target      up or down let go: a stairwell (on a floor, normal view) leads down first, then
//                 up, when a stairwell lies that way; other targets are asked to act (light
//                 switches and terminals only from a floor, a noise maker never)
//   10-11         noise makers: one placed after 31 steps of down, none more until it is let go;
//                 after 31 steps of up the nearest overlapping one is taken back, every step
//   12-14         the camera on a moving elevator, the view's look, the stairwell passage's end
//   15-16         a locked door burst open from beside it, and knocked off once the burst passes
//                 frame 8
//   17            the Zozezazedez pose in the air
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"

namespace game {
namespace {

using movement::held;
using movement::released;
using movement::setState;
using movement::stateIs;

constexpr int32_t kLoadMenuSteps = 30;
constexpr double kLockedMessageStyle = 20;
constexpr double kStruggleImageSpeed = 0.3;
// The Tackler is beaten by a punch once it has landed more than its limit less this many hits.
constexpr double kPaybackMargin = 4;
constexpr double kNearMargin = 10;
constexpr double kOpenDoorsFrame = 2;
constexpr int32_t kStairwellSteps = 60;
constexpr double kHoldSteps = 30;
constexpr double kPlacedHold = -1;
constexpr double kDoorLevelSlack = 10;
constexpr double kDoorReach = 20;
constexpr double kDoorApproach = 40;
constexpr double kBurstOffset = 19;
constexpr double kBurstFirstFrame = 6;
constexpr double kBurstImageSpeed = 0.3;
// The door flies off once the burst passes this frame; the burst ends this many frames early.
constexpr double kDoorOffFrame = 8;
constexpr double kBurstEndFrames = 3;
constexpr double kBurstStepOut = 17;
constexpr double kFlyingDoorSpeed = 8;

constexpr char16_t kPayback[] = u"Payback";
constexpr char16_t kDevedidaviza[] = u"Devedidaviza";

// Sets tested against the target's exact object index, never its parents.
constexpr int32_t kElevatorDoors[] = {obj::ElevatorDoors36, obj::ElevatorDoors48, obj::ElevatorDoors47,
                                      obj::ElevatorDoors46, obj::ElevatorDoors97, obj::ElevatorDoors96,
                                      obj::ElevatorDoors95};
constexpr int32_t kStairwells[] = {
    obj::Stairwell,           obj::EditorStairwell,     obj::StairwellFloor1,         obj::StairwellFloor2,
    obj::StairwellFloor3,     obj::StairwellFloor4,     obj::StairwellFloor5,         obj::StairwellFloor6,
    obj::StairwellFloor7,     obj::StairwellFloor1Variant, obj::StairwellFloor2Variant, obj::StairwellFloor3Variant,
    obj::StairwellFloor4Variant, obj::StairwellFloor5Variant, obj::StairwellFloor6Variant, obj::StairwellFloor7Variant,
    obj::StairwellFloor1Alt,  obj::StairwellFloor2Alt,  obj::StairwellFloor3Alt,      obj::StairwellFloor4Alt,
    obj::StairwellFloor5Alt};
constexpr int32_t kFloorOnlyDevices[] = {obj::LightSwitch, obj::ObjectiveTerminal, obj::ObjectiveTerminal535,
                                         obj::ObjectiveTerminal594};

// The flying door's look for each door frame kind; any other door keeps the default.
struct FlyingDoorLook
{
    int32_t frame;
    int32_t sprite;
};
constexpr FlyingDoorLook kFlyingDoorLooks[] = {
    {obj::DoorFrameA, spr::FlyingDoorA},
    {obj::DoorFrameC, spr::FlyingDoorC},
    {obj::DoorFrameB, spr::FlyingDoorB},
};

template <size_t N> bool inSet(const int32_t (&set)[N], int32_t object)
{
    return std::find(std::begin(set), std::end(set), object) != std::end(set);
}

bool is(int32_t globalNumber, double value)
{
    return global(globalNumber).real() == value;
}

bool leftReleased()
{
    return gml::mouse_check_button_released(mouse::Left).is_true();
}

bool rightReleased()
{
    return gml::mouse_check_button_released(mouse::Right).is_true();
}

Value nearest(Self self, int32_t object)
{
    return gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), gml::ObjectPointerTable[object]);
}

// Stage 1: the load menu while the controls are off.
bool lockedControls(Self self)
{
    if (!is(glb::controls_locked, 1))
        return false;
    if (count(obj::SaveManager) == 0) {
        const Self menu = Self::of(gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                        gml::ObjectPointerTable[obj::SaveManager]));
        menu.alarm(1) = kLoadMenuSteps;
    }
    with(obj::MessageBox, [](Self box) {
        box[var::message_style] = kLockedMessageStyle;
        box[var::message_text] = u"";
    });
    return true;
}

void aimInput(Self self)
{
    if (gml::mouse_check_button(mouse::Right) || held(glb::key_aim))
        aim_mode_start(self);
    else if (rightReleased() || released(glb::key_aim))
        aim_mode_end(self);
}

void beatTheTackler()
{
    with(obj::Tackler, [](Self tackler) { tackler[builtin::sprite_index] = sprite(spr::Empty); });
}

// Stage 5: true when the struggle was won this step.
bool struggle(Self self)
{
    if (!stateIs(state::Struggling))
        return false;
    if (leftReleased()) {
        self[builtin::image_index] = 1;
        self[builtin::image_speed] = kStruggleImageSpeed;
        const Self tackler = first(obj::Tackler);
        if (tackler.real(var::tackle_hits) > tackler.real(var::tackle_hits_limit) - kPaybackMargin &&
            tackler.integer(builtin::sprite_index) != spr::Empty) {
            beatTheTackler();
            achievement_award(self, Value::from_string(kPayback));
            tackle_escape_by_punch(self);
            return true;
        }
        gml::sound_play(sound(snd::Punch2));
    }
    if (rightReleased() && is(glb::handgun_owned, 1)) {
        gml::sound_play(sound(snd::GunShot));
        beatTheTackler();
        global(glb::tackler_fought_back) = 1;
        entries().police_countdown_start(self);
        tackle_escape_by_shot(self);
        achievement_award(self, Value::from_string(kPayback));
        return true;
    }
    if (self.real(builtin::image_index) >= self.real(builtin::image_number) - 1) {
        self[builtin::image_index] = 0;
        self[builtin::image_speed] = 0;
    }
    return false;
}

void openElevatorNear(Self self)
{
    const Value doors = nearest(self, obj::ElevatorDoors);
    self[var::nearest_elevator_doors] = doors;
    const Self found = self[var::nearest_elevator_doors].instance();
    if (found && bbox_overlap(self, doors, object(obj::Player), kNearMargin) == 1 &&
        found.real(builtin::image_index) == kOpenDoorsFrame)
        global(glb::elevator_door_open_near) = 1;
}

void enterStairwell(Self self, const Self& stairwell, const char16_t* direction)
{
    self[builtin::visible] = 0;
    global(glb::player_present) = 0;
    global(glb::player_can_act) = 0;
    global(glb::player_can_move) = 0;
    self[var::stairwell] = stairwell;
    self[builtin::speed] = 0;
    self[var::wanted_hspeed] = 0;
    use_stairwell(self, Value::from_string(direction));
    self.alarm(player_alarm::StairwellExit) = kStairwellSteps;
}

bool linkExists(const Self& stairwell, int32_t link)
{
    return gml::instance_exists(stairwell[link].value());
}

} // namespace

// The stairwell conditions of stage 9: the Player walks through one only on the floor, in the
// normal view, with its controls on.
bool stairwell_out_of_reach(const Self& target)
{
    return inSet(kStairwells, target.object()) &&
           !(stateIs(state::Down) && viewMode() == view_look::Normal && is(glb::player_can_move, 1));
}

namespace {

// Stage 9.
void useTarget(Self self)
{
    const Self target = self[var::interaction_target].instance();
    if (!target)
        return;
    const int32_t kind = target.object();
    if (stateIs(state::Down) && inSet(kElevatorDoors, kind))
        global(glb::elevator_door_targeted) = 1;
    const bool up = released(glb::key_up);
    const bool down = released(glb::key_down);
    if (!(up || down) || !is(glb::player_can_move, 1))
        return;
    // A noise maker is never asked to act: its keys place it and take it back (stages 10-11), and
    // the down key let go after placing it would set it off at once. It goes off through a link.
    if (stateIs(state::Down) && viewMode() == view_look::Normal && inSet(kStairwells, kind)) {
        if (down && linkExists(target, var::stairwell_down))
            enterStairwell(self, target, state::Down);
        else if (up && linkExists(target, var::stairwell_up))
            enterStairwell(self, target, state::Up);
        self[var::used_stairwell] = 1;
    } else if (kind != obj::NoiseMaker && (!inSet(kFloorOnlyDevices, kind) || stateIs(state::Down))) {
        target[var::activate_request] = 1;
    }
}

bool mayUseNoiseMakers()
{
    return stateIs(state::Down) && is(glb::ruduzezer_owned, 1);
}

// Stage 10: the hold counts while it is not -1, the mark of one placed.
void placeNoiseMaker(Self self)
{
    if (mayUseNoiseMakers() && held(glb::key_down)) {
        if (self.real(var::noise_place_hold) != kPlacedHold)
            self[var::noise_place_hold] += 1;
    } else {
        self[var::noise_place_hold] = 0;
    }
    if (self.real(var::noise_place_hold) > kHoldSteps &&
        global(glb::gadget_charge).real() >= global(glb::noise_maker_cost).real() &&
        is(glb::elevator_door_targeted, 0) && self.real(var::used_stairwell) == 0 && mayUseNoiseMakers() &&
        is(glb::player_can_move, 1)) {
        gml::instance_create(self.real(builtin::x), self.real(builtin::bbox_bottom),
                             gml::ObjectPointerTable[obj::NoiseMaker]);
        global(glb::gadget_charge) -= global(glb::noise_maker_cost);
        self[var::noise_place_hold] = kPlacedHold;
    }
}

// Stage 11: the refund is the cost now, whatever was paid.
void pickUpNoiseMaker(Self self)
{
    if (mayUseNoiseMakers() && held(glb::key_up))
        self[var::noise_pickup_hold] += 1;
    else
        self[var::noise_pickup_hold] = 0;
    if (self.real(var::noise_pickup_hold) <= kHoldSteps || !mayUseNoiseMakers() || !is(glb::player_can_move, 1) ||
        count(obj::NoiseMaker) == 0)
        return;
    self[var::nearest_noise_maker] = nearest(self, obj::NoiseMaker);
    const Value found = self[var::nearest_noise_maker].value();
    if (bbox_overlap(self, self.handle(), found, kNearMargin) == 1) {
        gml::destroyInstance(found);
        global(glb::gadget_charge) += global(glb::noise_maker_cost);
    }
}

void elevatorCamera(Self self)
{
    Var followed = Var(gml::BuiltinGlobals::view_object)[0];
    const Value car = nearest(self, obj::ElevatorCar);
    if (stateIs(state::Elevator))
        followed = car;
    // With no car the answer is 0, which a camera on nothing equals: that is no ride to end.
    else if (Self::of(car) && Value::compare_equal(followed.value(), car))
        followed = object(obj::Player);
}

void applyViewLook(Self self)
{
    if (viewMode() == view_look::Dedazirav) {
        dedazirav_view_apply(self);
    } else if (viewMode() == view_look::Normal && appliedViewMode() != view_look::Normal) {
        normal_view_apply(self);
        view_follow_instance(self, object(obj::Player));
    }
}

void leaveStairwell(Self self)
{
    if (self.real(var::in_stairwell) != 1 || self.real(builtin::visible) != 1)
        return;
    self[var::in_stairwell] = 0;
    global(glb::player_present) = 1;
    global(glb::player_can_act) = 1;
    global(glb::player_can_move) = 1;
}

// Stage 15: from beside the door, on its side away from the held key.
void burstDoor(Self self)
{
    if (!stateIs(state::Down) || !is(glb::devedidaviza_owned, 1) || !is(glb::player_can_move, 1))
        return;
    self[var::gatecrash_door] = nearest(self, obj::LockedDoor);
    const Self door = self[var::gatecrash_door].instance();
    const double x = self.real(builtin::x);
    const double doorX = door.real(builtin::x);
    if (!door || std::abs(self.real(builtin::bbox_bottom) - door.real(builtin::bbox_bottom)) >= kDoorLevelSlack ||
        std::abs(x - doorX) >= kDoorReach)
        return;
    double side = 0;
    if (held(glb::key_right) && x < doorX && x + kDoorApproach > doorX)
        side = 1;
    else if (held(glb::key_left) && x > doorX && x - kDoorApproach < doorX)
        side = -1;
    if (side != 0) {
        self[var::facing] = side;
        self[builtin::x] = doorX - kBurstOffset * side;
        self[builtin::sprite_index] = sprite(spr::PlayerGatecrash);
        self[builtin::image_index] = kBurstFirstFrame;
        self[builtin::image_speed] = kBurstImageSpeed;
        global(glb::player_can_move) = 0;
        global(glb::player_can_act) = 0;
        setState(state::Gatecrashing);
        self[builtin::hspeed] = 0;
    }
    if (stateIs(state::Gatecrashing))
        achievement_award(self, Value::from_string(kDevedidaviza));
}

void knockDoorOff(Self self, const Self& door)
{
    const Self flying = Self::of(gml::instance_create(door.real(builtin::x), door.real(builtin::y),
                                                      gml::ObjectPointerTable[obj::ScriptedDoorScene]));
    self[var::flying_door] = flying;
    for (const FlyingDoorLook& look : kFlyingDoorLooks)
        if (door.object() == look.frame)
            flying[builtin::sprite_index] = sprite(look.sprite);
    flying[builtin::hspeed] = kFlyingDoorSpeed * self.real(var::facing);
    flying[builtin::image_xscale] = self[var::facing];
    if (gml::instance_exists(door[var::owner].value()))
        gml::destroyInstance(door[var::owner].value());
    gml::destroyInstance(door.handle());
    gml::sound_play(sound(snd::DoorBurst));
}

// Stage 16: the door is gone from the next step on, so it flies off once per burst.
void burstInProgress(Self self)
{
    if (self.integer(builtin::sprite_index) != spr::PlayerGatecrash)
        return;
    self[builtin::hspeed] = 0;
    const double frame = self.real(builtin::image_index);
    if (frame > self.real(builtin::image_number) - kBurstEndFrames) {
        setState(state::Down);
        global(glb::player_can_move) = 1;
        global(glb::player_can_act) = 1;
        self[builtin::sprite_index] = sprite(spr::PlayerStand);
        self[builtin::x] = self.real(builtin::x) + kBurstStepOut * self.real(var::facing);
    } else if (frame > kDoorOffFrame) {
        const Self door = self[var::gatecrash_door].instance();
        if (door)
            knockDoorOff(self, door);
    }
}

void zozezazedezPose(Self self)
{
    if (stateIs(state::None) && is(glb::zozezazedez_owned, 1) && gml::mouse_check_button(mouse::Left))
        self[builtin::sprite_index] = sprite(spr::PlayerAirHeld);
}

} // namespace

void player_interaction_step(Self self, Self)
{
    if (lockedControls(self))
        return;
    aimInput(self);
    if (!leftReleased() && !gml::mouse_check_button(mouse::Left) &&
        self.integer(builtin::sprite_index) == spr::PlayerJumpAim)
        player_resume_surface_pose(self);
    if (stateIs(state::Tackled) || is(glb::motion_enabled, 0))
        return;
    if (struggle(self))
        return;
    if (gml::mouse_check_button(mouse::Left) && is(glb::player_can_act, 1) &&
        self.real(var::leap_aim_pending) == 1)
        jump_charge_start(self);
    self[var::used_stairwell] = 0;
    global(glb::elevator_door_targeted) = 0;
    global(glb::elevator_door_open_near) = 0;
    openElevatorNear(self);
    useTarget(self);
    placeNoiseMaker(self);
    pickUpNoiseMaker(self);
    elevatorCamera(self);
    applyViewLook(self);
    leaveStairwell(self);
    burstDoor(self);
    burstInProgress(self);
    zozezazedezPose(self);
}

} // namespace game
