// Tackler: a scripted attacker who waits on a floor, charges once the player comes into reach,
// leaps through the player and the floor's window and pins the player in a struggle on the ground
// outside. Its state is its sprite; the Player's own code ends the struggle when the player wins.
//   create  facing left; the nearest stairwell and window (and the window's x) kept; gone while
//           the story has not chosen it (1168 0); leap speed -10, 25 loops to endure
//   step    waiting -> charging (the player arriving by its stairwell, or in plain view) ->
//           leaping (once the player is visible) -> struggling or the helpless pose on the
//           ground, inside the room -> getting up after the knock-down. Only a player the leap
//           tackled is pinned and held; a leap that missed lands alone, stays down and gives
//           back the controls its charge took
//   draw    the Dedazirav tint
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace story {
namespace {

namespace builtin = game::builtin;

enum Pose : int32_t
{
    Waiting = spr::Sprite740,
    Charging = spr::Sprite741,
    Leaping = spr::Sprite742,
    Struggling = spr::Sprite743,
    GettingUp = spr::Sprite750,
    OnHelplessPlayer = spr::Sprite548,
    ShotDown = spr::Sprite803,
    Final = spr::TacklerFinal,
};

constexpr double kLeapSpeed = -10;
constexpr double kLeapSpeedPlayerBehind = -12;
constexpr double kPastWindowSpeed = -4;
constexpr double kLeapRise = -3;
constexpr double kStairwellChargeSpeed = 0.2;
constexpr double kSightChargeSpeed = 0.5;
constexpr double kStruggleSpeed = 0.3;
constexpr double kGetUpSpeed = 0.3;
constexpr int32_t kLoopsToEndure = 25;
// A loop of the struggle counts once its animation shows a frame past this one.
constexpr int32_t kLastUncountedFrame = 1;
constexpr double kFacingRight = 1;
constexpr double kFacingLeft = -1;

void show(Self self, int32_t pose, double speed)
{
    self[builtin::sprite_index] = game::sprite(pose);
    self[builtin::image_speed] = speed;
}

bool lineClear(Self self, Self player, int32_t object)
{
    return gml::collision_line(self.instance(), self.real(builtin::x), self.real(builtin::y),
                               player.real(builtin::x), player.real(builtin::y), gml::ObjectPointerTable[object],
                               false, true) == nullptr;
}

bool meets(Self self, double x, double y, const Value& what)
{
    return gml::place_meeting(self.handle(), x, y, what);
}

void controlsOff()
{
    global(glb::player_can_move) = 0;
    global(glb::player_can_act) = 0;
}

bool playerIs(const char16_t* state)
{
    return global(glb::player_state).text() == state;
}

// The leap flies on past the window, and a landing near the room's left side leaves the box past
// it: the side is solid to the un-sticking, which then frees neither the tackler from the ground
// nor the player pinned on it (drawn standing where it leaves him). The landing starts inside.
void intoTheRoom(Self self)
{
    const double past = game::box_past_room_sides(self);
    if (past < 0)
        self[builtin::x] = self.real(builtin::x) - past;
}

// What the pin holds in every step: the player on the tackler, still, "Struggling".
void holdPinned(Self self, Self player, double facing)
{
    player[builtin::x] = self[builtin::x];
    player[builtin::y] = self[builtin::y];
    global(glb::player_state) = game::state::Struggling;
    controlsOff();
    player[builtin::speed] = 0;
    player[var::tackle_pin_flag] = 0;
    player[var::facing] = facing;
}

void tackler_create(Self self)
{
    self[builtin::image_xscale] = -1;
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    self[var::tackler_stairwell] = gml::instance_nearest(x, y, gml::ObjectPointerTable[obj::EditorStairwell]);
    self[var::tackler_window] = gml::instance_nearest(x, y, gml::ObjectPointerTable[obj::Window123]);
    self[var::tackler_window_x] = 0;
    if (const Self window = Self::of(self[var::tackler_window].value()))
        self[var::tackler_window_x] = window[builtin::x];
    if (!equals(global(glb::act_three_choice), 0))
        self[builtin::visible] = 1;
    else
        gml::instance_destroy(self.instance(), self.instance());
    self[var::tackle_speed] = kLeapSpeed;
    self[var::tackle_hits] = 0;
    self[var::tackle_hits_limit] = kLoopsToEndure;
}

void wait(Self self, Self player)
{
    if (player.alarm(game::player_alarm::StairwellExit).real() > -1) {
        const Self stairwell = Self::of(self[var::tackler_stairwell].value());
        if (stairwell && meets(self, stairwell.real(builtin::x), player.real(var::stair_exit_y), stairwell.handle())) {
            show(self, Charging, kStairwellChargeSpeed);
            gml::sound_play(game::sound(snd::StairwellArrive));
        }
        return;
    }
    if (!lineClear(self, player, obj::SolidParent) || !lineClear(self, player, obj::GlassParent))
        return;
    self[builtin::sprite_index] = game::sprite(Charging);
    if (player.real(builtin::x) > self.real(builtin::x))
        self[var::tackle_speed] = kLeapSpeedPlayerBehind;
    self[builtin::image_speed] = kSightChargeSpeed;
}

void charge(Self self, Self player)
{
    if (player.real(builtin::visible) != 0) {
        self[builtin::sprite_index] = game::sprite(Leaping);
        gml::sound_play(game::sound(snd::Sound71));
        self[builtin::hspeed] = self[var::tackle_speed];
        self[builtin::vspeed] = kLeapRise;
        self[builtin::gravity] = global(glb::gravity_step);
        controlsOff();
    }
    if (animationPlayed(self)) {
        self[builtin::image_index] = self.real(builtin::image_number) - 1;
        self[builtin::image_speed] = 0;
    }
}

// A leap that passed under the player, or past him, lands as one that tackled him, in the same
// picture; only it pins no one: landing on a player it never touched took him through the floors
// to it.
void land(Self self, Self player)
{
    gml::sound_play(game::sound(snd::Sound121));
    self[builtin::hspeed] = 0;
    self[builtin::vspeed] = 0;
    self[builtin::gravity] = 0;
    const bool controlsOn = equals(global(glb::controls_locked), 0);
    if (controlsOn) {
        game::save_bbox_bottom(self);
        self[builtin::sprite_index] = game::sprite(Struggling);
        game::restore_bbox_bottom(self);
        intoTheRoom(self);
        game::unstick_vertically(self);
        self[builtin::image_speed] = kStruggleSpeed;
        self[var::struggle_counted] = 0;
    } else if (equals(global(glb::controls_locked), 1)) {
        game::set_sprite_anchored(self, game::sprite(OnHelplessPlayer), Value::from_cstring(game::edge::Left),
                                  Value::from_cstring(game::edge::Bottom));
        intoTheRoom(self);
        game::unstick_vertically(self);
        self[builtin::image_index] = 0;
        self[builtin::image_speed] = 0;
    }
    if (!playerIs(game::state::Tackled)) {
        // Alone, nothing holds him at the pinned pair's place: he lies on the ground, not in it.
        while (meets(self, self.real(builtin::x), self.real(builtin::y), game::object(obj::Ground)))
            self[builtin::y] = self.real(builtin::y) - 1;
        if (controlsOn) {
            global(glb::player_can_move) = 1;
            global(glb::player_can_act) = 1;
        }
        return;
    }
    holdPinned(self, player, kFacingRight);
    player[builtin::sprite_index] = game::sprite(spr::Sprite744);
    player[builtin::image_speed] = 0;
    player[builtin::visible] = 1;
}

void leap(Self self, Self player)
{
    if (gml::collision_line(self.instance(), self.real(builtin::xprevious), self.real(builtin::yprevious),
                            self.real(builtin::x), self.real(builtin::y), gml::ObjectPointerTable[obj::Player], false,
                            true))
        global(glb::player_state) = game::state::Tackled;
    if (equal(global(glb::player_state).value(), Value::from_cstring(game::state::Tackled)) &&
        self.real(builtin::hspeed) == self.real(var::tackle_speed) &&
        self.real(builtin::x) < self.real(var::tackler_window_x))
        self[builtin::hspeed] = kPastWindowSpeed;
    if (meets(self, self.real(builtin::x), self.real(builtin::y), game::object(obj::Ground)))
        land(self, player);
}

// Struggling with the player it pinned; one that landed alone stays where it lies.
void struggle(Self self, Self player)
{
    self[builtin::hspeed] = 0;
    self[builtin::vspeed] = 0;
    self[builtin::gravity] = 0;
    if (!playerIs(game::state::Struggling))
        return;
    holdPinned(self, player, kFacingLeft);
    const bool pastCountedFrame = gml::floor(self.real(builtin::image_index)) > kLastUncountedFrame;
    if (pastCountedFrame && equals(self[var::struggle_counted], 0)) {
        gml::sound_play(game::sound(snd::Punch1));
        self[var::struggle_counted] = 1;
        self[var::tackle_hits] = self.real(var::tackle_hits) + 1;
    }
    if (!pastCountedFrame)
        self[var::struggle_counted] = 0;
    if (self.real(var::tackle_hits) > self.real(var::tackle_hits_limit)) {
        game::player_knock_down(self);
        setEach(obj::PlayerBody, builtin::sprite_index, game::sprite(spr::Sprite749));
        show(self, GettingUp, kGetUpSpeed);
    }
}

void tackler_step(Self self)
{
    const Self player = first(obj::Player);
    // Every branch reads or moves the player; without one the tackler has nothing to do.
    if (!player)
        return;
    switch (self.integer(builtin::sprite_index)) {
    case Waiting:
        return wait(self, player);
    case Charging:
        return charge(self, player);
    case Leaping:
        return leap(self, player);
    case Struggling:
        return struggle(self, player);
    case GettingUp:
    case ShotDown:
    case Final:
        if (animationPlayed(self))
            self[builtin::image_speed] = 0;
        return;
    default:
        return;
    }
}

} // namespace

const ObjectEvent kTacklerEvents[] = {
    {obj::Tackler, EventType::Create, 0, game::event<tackler_create>},
    {obj::Tackler, EventType::Step, EventSub::NormalStep, game::event<tackler_step>},
    {obj::Tackler, EventType::Draw, 0, game::event<game::draw_self_dedazirav_tint>},
};
const ObjectEventList kTacklerEventList = kTacklerEvents;

} // namespace story
