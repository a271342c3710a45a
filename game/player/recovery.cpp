// The Player's recovery and animation upkeep: the states that repair or finish what other code
// started, and the scripts that enter them.
//   part 3      (not while the Tackler carries or pins him, nor in the recovery after it)
//               a player found inside a solid moves to the nearest free diagonal (2, 6, 10 ...
//               pixels out) on his own side of the solids (OwnSide), or back to where it was while
//               the search goes on next step; then onto the surface it touches, in its pose at the
//               origin, or kept on the touching edge where that box would meet a solid; a stale
//               "Picking Self Up" becomes "Down"
//   part 4      the recovery after the Tackler (cues on key frames, the poses it passes through,
//               control back at its end) and nothing else meanwhile; otherwise the floor slide,
//               animations resting on their frames, the two slide loops, the frozen poses and
//               the elevator's depth
//   part 7      the player carried along by a running Tackler until it meets the Ground
//   entries     the hard landing (lying, control back by alarm 9) and the two escapes from
//               the Tackler
#include <cmath>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace game {
namespace {

using namespace movement;

constexpr int32_t kFirstSearch = 2;
constexpr int32_t kSearchStep = 4;
constexpr double kDown = 270;
constexpr double kAnyDistance = -1;
constexpr double kHardLandingNoiseRadius = 200;
constexpr double kSlideImageRate = 6; // frames a second
constexpr double kElevatorDepth = 512;
constexpr double kRunningPowered = 5; // the movement's decel while a run key drives the player
constexpr double kAlarmOff = -1;
constexpr int32_t kStairwellAlarm = player_alarm::StairwellExit;
constexpr double kCarryDx = -5;
constexpr double kCarryDy = 12;
constexpr double kRecoveryOffsetX = 9;

// The diagonals of the un-sticking search, in the order they are tried.
constexpr double kDiagonals[][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// The surfaces a freed player may touch, in the order they are tried, with the edge of the box
// that touches each and the two edges across it.
struct Surface
{
    double dx;
    double dy;
    const char16_t* state;
    int32_t sprite;
    uint32_t touching;
    uint32_t across[2];
};

constexpr Surface kSurfaces[] = {
    {0, 1, state::Down, spr::PlayerStand, KeepBottom, {KeepLeft, KeepRight}},
    {0, -1, state::Up, spr::PlayerCeiling, KeepTop, {KeepLeft, KeepRight}},
    {1, 0, state::Right, spr::PlayerWall, KeepRight, {KeepTop, KeepBottom}},
    {-1, 0, state::Left, spr::PlayerWall, KeepLeft, {KeepTop, KeepBottom}},
};

void controlsBack()
{
    global(glb::player_can_act) = 1;
    global(glb::player_can_move) = 1;
    global(glb::player_present) = 1;
}

// The surface's pose goes on at the origin. The poses differ in where their boxes lie around it
// (the clinging one reaches 22 rows above it, the hanging one hangs under it), so on the spot the
// search freed that can take the box back into the solid just left, or into the one touched:
// then the pose keeps the free box's touching edge and an edge across it, the first pair that
// leaves the box free; with neither it stays at the origin and the search goes on next step.
void takeSurfacePose(Self self, const Surface& surface)
{
    const int32_t before = self.integer(builtin::sprite_index);
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    self[builtin::sprite_index] = sprite(surface.sprite);
    if (!solidAt(self, x, y))
        return;
    for (const uint32_t across : surface.across) {
        self[builtin::sprite_index] = sprite(before);
        anchoredChange(self, surface.sprite, surface.touching | across);
        if (!solidAt(self, self.real(builtin::x), self.real(builtin::y)))
            return;
        self[builtin::x] = x;
        self[builtin::y] = y;
    }
    self[builtin::sprite_index] = sprite(surface.sprite);
}

void putOnTouchedSurface(Self self)
{
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    for (const Surface& surface : kSurfaces) {
        if (!solidAt(self, x + surface.dx, y + surface.dy))
            continue;
        setState(surface.state);
        self[builtin::hspeed] = 0;
        self[builtin::vspeed] = 0;
        self[builtin::gravity] = 0;
        takeSurfacePose(self, surface);
        return;
    }
    setState(state::None);
    setSecond(state::None);
    self[builtin::gravity] = global(glb::gravity_step);
}

// The search tries one ring of diagonals a step at most to room_width / 2; a player it cannot
// free goes back to where it was and is searched again next step. The first free diagonal may lie
// past a floor or a wall he is caught in (a box reaching up through a thin floor is free on top of
// it within a few rings): a spot he cannot reach without passing a solid is not his.
void searchFreeSpot(Self self)
{
    global(glb::stuck_search) = 1;
    self[var::loop_i] = kFirstSearch;
    const double limit = gml::BuiltinGlobals::room_width.to_real() / 2.0;
    OwnSide side(self);
    do {
        const double d = self.real(var::loop_i);
        const double x = self.real(builtin::x);
        const double y = self.real(builtin::y);
        for (const auto& diagonal : kDiagonals) {
            if (solidAt(self, x + diagonal[0] * d, y + diagonal[1] * d) ||
                !side.reaches(diagonal[0] * d, diagonal[1] * d))
                continue;
            self[builtin::x] = x + diagonal[0] * d;
            self[builtin::y] = y + diagonal[1] * d;
            global(glb::stuck_search) = 0;
            break;
        }
        self[var::loop_i] += kSearchStep;
    } while (global(glb::stuck_search).real() != 0 && self.real(var::loop_i) <= limit);
    if (self.real(var::loop_i) > limit) {
        self[builtin::x] = self[builtin::xprevious];
        self[builtin::y] = self[builtin::yprevious];
    }
    putOnTouchedSurface(self);
}

// Sets the recovery's last pose down: on its feet on the floor below, control back.
void standUp(Self self)
{
    unstick_vertically(self);
    gml::move_contact_solid(self.instance(), kDown, kAnyDistance);
    controlsBack();
    setState(state::Down);
}

void poseTackler(Self self, int32_t tacklerSprite)
{
    with(obj::Tackler, [&](Self tackler) {
        tackler[builtin::sprite_index] = sprite(tacklerSprite);
        tackler[builtin::x] = self[builtin::x];
        tackler[builtin::y] = self[builtin::y];
    });
}

// The last frame of each recovery pose leads to the next.
void recoveryPoseEnds(Self self)
{
    switch (self.integer(builtin::sprite_index)) {
    case spr::TackleEscapeByShot:
        poseTackler(self, spr::Sprite803);
        self[builtin::sprite_index] = sprite(spr::PlayerStand);
        self[var::facing] = 1;
        standUp(self);
        break;
    case spr::TackleEscapeByPunch:
        self[builtin::sprite_index] = sprite(spr::PlayerKnockedByDoor);
        self[builtin::x] = self.real(builtin::x) + kRecoveryOffsetX;
        unstick_vertically(self);
        self[builtin::image_index] = 0;
        with(obj::Tackler, [&](Self tackler) { tackler[builtin::depth] = self.real(builtin::depth) + 1; });
        poseTackler(self, spr::Sprite805);
        break;
    case spr::PlayerKnockedByDoor:
        self[builtin::sprite_index] = sprite(spr::PlayerStand);
        standUp(self);
        break;
    default:
        break;
    }
}

// The cues of the punch escape's animation, by frame; each leaves its frame at once.
struct Cue
{
    int32_t frame;
    int32_t stopped; // -1: none
    int32_t sounds[2];
};

constexpr int32_t kNoSound = -1;

constexpr Cue kPunchEscapeCues[] = {
    {2, kNoSound, {snd::Punch1, kNoSound}},         {5, kNoSound, {snd::Punch2, kNoSound}},
    {11, kNoSound, {snd::GadgetCharge, kNoSound}},  {22, snd::GadgetCharge, {snd::Punch3, snd::Sound71}},
    {26, kNoSound, {snd::GadgetCharge, kNoSound}},  {33, snd::GadgetCharge, {snd::Sound71, kNoSound}},
    {38, kNoSound, {snd::Sound121, kNoSound}},      {55, kNoSound, {snd::Punch4, kNoSound}},
};

void recoveryCues(Self self)
{
    const int32_t frame = gml::floor(self.real(builtin::image_index));
    for (const Cue& cue : kPunchEscapeCues) {
        if (cue.frame != frame)
            continue;
        if (cue.stopped != kNoSound)
            gml::sound_stop(sound(cue.stopped));
        for (int32_t played : cue.sounds)
            if (played != kNoSound)
                play_sound_next_frame(self, sound(played));
    }
}

bool lastFrame(Self self)
{
    return self.real(builtin::image_index) >= self.real(builtin::image_number) - 1;
}

// A looping sound on while its pose plays; stopped on every step it does not, whatever the flag
// says: a loaded save can hold the flag at 0 while the loop still sounds.
void loopWhile(Self self, bool on, int32_t loop, int32_t flag)
{
    if (on) {
        if (self.real(flag) == 0) {
            gml::sound_loop(sound(loop));
            self[flag] = 1;
        }
        return;
    }
    gml::sound_stop(sound(loop));
    self[flag] = 0;
}

bool showing(Self self, int32_t pose)
{
    return self.integer(builtin::sprite_index) == pose;
}

// The bottom edge and the edge on the facing side.
uint32_t footing(Self self)
{
    return KeepBottom | (self.real(var::facing) == 1 ? KeepRight : KeepLeft);
}

void slideAndRest(Self self)
{
    const double wanted = std::abs(self.real(var::wanted_hspeed));
    const double moving = std::abs(self.real(builtin::hspeed));
    if (self.real(var::decel) < kRunningPowered && wanted < moving && stateIs(state::Down)) {
        anchoredChange(self, spr::PlayerSlide, footing(self));
        self[builtin::image_speed] = perStep(kSlideImageRate);
    }
    if (showing(self, spr::PlayerSlide) && wanted >= moving && stateIs(state::Down)) {
        self[builtin::image_speed] = 0;
        anchoredChange(self, spr::PlayerStand, footing(self));
    }
    if (stateIs(state::Pinned) && gml::instance_exists(global(glb::pinned_guard).value()) &&
        showing(self, spr::PlayerPunch) && self.real(builtin::image_index) == 0)
        self[builtin::image_speed] = 0;
    if ((showing(self, spr::PlayerWallUp) && self.real(builtin::vspeed) == 0) ||
        (showing(self, spr::PlayerCeilingMove) && self.real(builtin::hspeed) == 0))
        self[builtin::image_speed] = 0;
    loopWhile(self, showing(self, spr::PlayerWallDown) && self.real(builtin::vspeed) > 0, snd::WallSlideLoop,
              var::wall_slide_sound_on);
    loopWhile(self, showing(self, spr::PlayerSlide), snd::FloorSlideLoop, var::slide_sound_on);
    if (showing(self, spr::PlayerDedaziravLook) && lastFrame(self))
        self[builtin::image_speed] = 0;
    if (showing(self, spr::LaptopHacking) || self.alarm(kStairwellAlarm).real() != kAlarmOff)
        self[builtin::speed] = 0;
    if (stateIs(state::Elevator))
        self[builtin::depth] = kElevatorDepth;
}

// The two escapes from the Tackler share everything but their pose and its speed.
void escapeTackler(Self self, int32_t pose, double imageSpeed)
{
    self[builtin::sprite_index] = sprite(pose);
    self[builtin::image_speed] = imageSpeed;
    self[builtin::image_index] = 0;
    setState(state::RamsdenRecovery);
    self[builtin::visible] = 1;
    global(glb::player_can_act) = 0;
    global(glb::player_can_move) = 0;
    global(glb::player_present) = 0;
    self[builtin::gravity] = 0;
    self[builtin::speed] = 0;
}

constexpr double kPunchEscapeImageSpeed = 0.25;
constexpr double kShotEscapeImageSpeed = 0.3;

} // namespace

// A player the Tackler holds (carried, pinned) is placed by it on every step: freed from a solid
// under the pin, he would be put on the surface he touches and shown there, standing.
void player_unstick_step(Self self, Self)
{
    if (stateIs(state::Tackled) || stateIs(state::Struggling) || stateIs(state::RamsdenRecovery) ||
        global(glb::motion_enabled).real() == 0)
        return;
    if (solidAt(self, self.real(builtin::x), self.real(builtin::y)) || global(glb::stuck_search).real() == 1)
        searchFreeSpot(self);
    if (stateIs(state::PickingSelfUp) && !showing(self, spr::PlayerKnockedByDoor))
        setState(state::Down);
}

void player_recovery_step(Self self, Self)
{
    if (stateIs(state::Tackled))
        return;
    if (stateIs(state::RamsdenRecovery)) {
        if (lastFrame(self))
            recoveryPoseEnds(self);
        if (showing(self, spr::TackleEscapeByPunch))
            recoveryCues(self);
        return;
    }
    slideAndRest(self);
}

void player_tackle_ride_step(Self self, Self)
{
    if (!stateIs(state::Tackled) ||
        gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::Ground)))
        return;
    const Self tackler = first(obj::Tackler);
    self[builtin::x] = tackler.real(builtin::x) + kCarryDx;
    self[builtin::y] = tackler.real(builtin::y) + kCarryDy;
    self[builtin::hspeed] = tackler[builtin::hspeed];
    self[builtin::vspeed] = tackler[builtin::vspeed];
    self[builtin::sprite_index] = sprite(spr::Sprite777);
    self[var::facing] = 1;
    self[builtin::gravity] = 0;
}

void pick_self_up_start(Self self)
{
    self[builtin::sprite_index] = sprite(spr::PlayerKnockedByDoor);
    self[builtin::image_speed] = self[var::get_up_image_speed];
    self[builtin::image_index] = 0;
    setState(state::PickingSelfUp);
    gml::sound_play(sound(snd::Punch4));
    const Self player = first(obj::Player);
    entries().guards_face_noise(self, player.real(builtin::x), player.real(builtin::y), kHardLandingNoiseRadius);
    // The lying animation's length in steps: image_number is the new sprite's.
    self.alarm(player_alarm::ControlBack) =
        self.real(builtin::image_number) / self.real(var::get_up_image_speed);
    global(glb::player_can_move) = 0;
    global(glb::player_can_act) = 0;
    self[builtin::hspeed] = 0;
}

void tackle_escape_by_punch(Self self)
{
    escapeTackler(self, spr::TackleEscapeByPunch, kPunchEscapeImageSpeed);
}

void tackle_escape_by_shot(Self self)
{
    escapeTackler(self, spr::TackleEscapeByShot, kShotEscapeImageSpeed);
}

void play_sound_next_frame(Self self, const Value& played)
{
    gml::sound_play(played);
    self[builtin::image_index] = gml::floor(self.real(builtin::image_index)) + 1;
}

void player_control_back_alarm(Self, Self)
{
    global(glb::player_can_move) = 1;
    global(glb::player_can_act) = 1;
}

} // namespace game
