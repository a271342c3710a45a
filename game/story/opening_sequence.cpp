// The first mission's opening: the player enters the level in flight.
//   MissionStartTrigger  hides the player, starts the label reading (alarm 0, armed by the
//                        time-skip card), plays its lead-in once asked (515) and, 80 steps later,
//                        becomes the double
//   OpeningSequence      the double: flies under gravity with the hidden player copied onto it,
//                        bounces off the scene wall, lands, lies through the phone call, gets up
//                        on the call's last line and hands control back
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"
#include "gml/maths.h"

namespace story {
namespace {

namespace builtin = game::builtin;
using frontend::key::Space;

// At 0.15 frames a step, the 80 steps before the trigger becomes the double cover 12 frames of the
// lead-in. A shorter sprite reaches its end early and is held on its last frame by trigger_step.
constexpr double kLeadInSpeed = 0.15;
constexpr double kDoubleAnimationSpeed = 0.1;
constexpr int32_t kDoubleAfterSteps = 80;
// Multiplied by room_speed to give steps, so at a room speed of 60 the wait is 210 steps. It only
// counts for a double that is not made by the trigger, which shortens the alarm to 1.
constexpr double kWaitSeconds = 3.5;
constexpr double kLaunchSpeed = 14;
constexpr double kLaunchGravityScale = 0.6;
// The sign turns the flight round and the size damps it: a launch speed of 14 comes off the wall
// as -4.2.
constexpr double kBounce = -0.3;
constexpr int32_t kCallAfterSteps = 100;
constexpr double kStartledSpeed = 0.4;
constexpr double kLyingSpeed = 0.3;
constexpr char16_t kDownState[] = u"Down";

// Alarm slots of the double. The event table at the end uses the same names, so a changed number
// moves both the arming and the handler.
enum Alarm : int32_t
{
    Launch = 0,
    PhoneCall = 1,
    HandOver = 9,
};
// These slots belong to the trigger, a different object, so sharing 0 and 1 with the double's
// alarms causes no clash.
enum TriggerAlarm : int32_t
{
    LabelReading = 0,
    BecomeDouble = 1,
};

// Tests the collision as if self stood at x, y, without moving it. This lets landing look ahead
// along the fall.
bool meets(Self self, double x, double y, int32_t object)
{
    return gml::place_meeting(self.handle(), x, y, game::object(object));
}

// Both the trigger and the double call this in every step, so the flags stay off even if something
// else turns them on meanwhile. Control returns only once the double is handing over and about to
// be destroyed.
void controlsOff()
{
    global(glb::player_can_move) = 0;
    global(glb::player_can_act) = 0;
}

// The sprite changed with one edge of the collision box kept in place.
void changeKeepingRight(Self self, int32_t sprite)
{
    // The edge has to be recorded before the sprite changes, because the new sprite brings its own
    // collision box.
    game::save_bbox_right(self);
    self[builtin::sprite_index] = game::sprite(sprite);
    game::restore_bbox_right(self);
}

void trigger_create(Self self)
{
    setEach(obj::Player, builtin::visible, 0);
    // Frames count from 0, so the last one is image_number - 1. With the speed at 0 the trigger
    // rests there until the lead-in is requested.
    self[builtin::image_index] = self.real(builtin::image_number) - 1;
    self[builtin::image_speed] = 0;
    self[kStartRequest] = 0;
}

void trigger_step(Self self)
{
    controlsOff();
    if (equals(self[kStartRequest], 1)) {
        // The request is used up at once. Left at 1, it would restart the animation and rearm the
        // 80-step alarm in every step, and the double would never appear.
        self[kStartRequest] = 0;
        self[builtin::sprite_index] = game::sprite(spr::PlayerJumpAim);
        // Starts the new sprite from its beginning, since trigger_create parked the index on the
        // last frame of the old one.
        self[builtin::image_index] = 0;
        self[builtin::image_speed] = kLeadInSpeed;
        gml::sound_play(game::sound(snd::GadgetCharge));
        self.alarm(BecomeDouble) = kDoubleAfterSteps;
    }
    // Holds the finished animation on its last frame and cuts the sound, so the pose stays still
    // until BecomeDouble fires.
    if (showsSprite(self, spr::PlayerJumpAim) && animationPlayed(self)) {
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = self.real(builtin::image_number) - 1;
        gml::sound_stop(game::sound(snd::GadgetCharge));
    }
}

void trigger_label_reading(Self self)
{
    gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                         game::object(obj::SceneConversation644).as_object());
}

void trigger_become_double(Self self)
{
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), game::object(obj::OpeningSequence).as_object());
    // Creating the double has already run double_create, which armed Launch with the full wait.
    // Overwriting it here, after the creation, makes the double take off on the next alarm count
    // instead of 3.5 seconds later.
    first(obj::OpeningSequence).alarm(Launch) = 1;
    gml::instance_destroy(self.instance(), nullptr);
}

void double_create(Self self)
{
    self.alarm(Launch) = kWaitSeconds * gml::BuiltinGlobals::room_speed.to_real();
    self[builtin::image_speed] = kDoubleAnimationSpeed;
    self[var::get_up_started] = 0;
}

// Works in two calls. While the double moves right, touching the wall reverses it and shows
// Sprite764; the next call finds a speed no longer above 0 and moves on to Sprite763. After that
// neither branch applies, so the bounce happens once.
void wallBounce(Self self)
{
    if (self.real(builtin::hspeed) > 0) {
        if (meets(self, self.real(builtin::x), self.real(builtin::y), obj::SceneWall)) {
            gml::sound_play(game::sound(snd::Punch4));
            self[builtin::hspeed] *= kBounce;
            changeKeepingRight(self, spr::Sprite764);
        }
    } else if (showsSprite(self, spr::Sprite764)) {
        changeKeepingRight(self, spr::Sprite763);
    }
}

// Looks one step ahead: at a vspeed of 9 it tests the place 9 pixels lower, so the fall is caught
// before the double sinks into the ground. Once it rests clear of the ground with no speed, the
// test fails and later calls return early, which leaves image_index free for gettingUp to animate.
void landing(Self self, Self player)
{
    if (!meets(self, self.real(builtin::x), self.real(builtin::y) + self.real(builtin::vspeed), obj::Ground))
        return;
    // Sprite775 doubles as the mark that the landing has happened, so the call is armed and the
    // door scene changed only on the first contact.
    if (!showsSprite(self, spr::Sprite775)) {
        self.alarm(PhoneCall) = kCallAfterSteps;
        self[builtin::sprite_index] = game::sprite(spr::Sprite775);
        setEach(obj::DoorSceneController, builtin::sprite_index, game::sprite(spr::Sprite724));
        setEach(obj::DoorSceneController, builtin::image_speed, kStartledSpeed);
    }
    player[builtin::sprite_index] = game::sprite(spr::Sprite775);
    player[builtin::image_index] = 0;
    player[builtin::image_speed] = 0;
    // First drops the double onto whatever solid lies below, then lifts it pixel by pixel out of
    // any Ground it still overlaps. Ending clear of the ground is what stops landing from firing
    // again.
    gml::move_contact_solid(self.instance(), kStraightDown, kAnyDistance);
    while (meets(self, self.real(builtin::x), self.real(builtin::y), obj::Ground))
        self[builtin::y] -= 1;
    self[builtin::image_index] = 0;
    self[builtin::image_speed] = 0;
    // Setting speed to 0 clears hspeed and vspeed together. Gravity has to go as well, or the fall
    // would start again in the next step.
    self[builtin::speed] = 0;
    self[builtin::gravity] = 0;
    player[builtin::gravity] = 0;
}

// Runs only while the double lies in Sprite775 and the phone call is active. Switching to the
// getting-up sprite therefore ends its work, with get_up_started as a second guard against arming
// HandOver twice.
void gettingUp(Self self, Self player)
{
    const Self call = first(obj::PhoneCallConversation);
    if (!showsSprite(self, spr::Sprite775) || !call || !equals(call[kActive], 1))
        return;
    // Plays the lying animation once and then holds its last frame, however long the call goes on.
    if (self.real(builtin::image_index) < self.real(builtin::image_number) - 1) {
        self[builtin::image_speed] = kLyingSpeed;
    } else {
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = self.real(builtin::image_number) - 1;
    }
    if (!gml::keyboard_check_released(Space).is_true())
        return;
    if (shownLine(call) == game::storyText(txt::PhoneCallLine6)) {
        const Var walk = first(obj::DoorSceneController)[var::max_speed];
        setEach(obj::DoorSceneController, builtin::image_xscale, 1);
        setEach(obj::DoorSceneController, builtin::hspeed, walk.value());
    }
    if (call[kLines][1].text().empty() && equals(self[var::get_up_started], 0)) {
        const Value pace = player[var::get_up_image_speed].value();
        player[builtin::sprite_index] = game::sprite(spr::PlayerKnockedByDoor);
        player[builtin::image_speed] = pace;
        player[builtin::image_index] = 0;
        // The two sprites may differ in height, so the bottom edge is kept to leave the feet on
        // the ground. The player then takes the corrected y, not the one copied earlier in the
        // step.
        game::save_bbox_bottom(self);
        self[builtin::sprite_index] = game::sprite(spr::PlayerKnockedByDoor);
        game::restore_bbox_bottom(self);
        player[builtin::y] = self[builtin::y];
        self[builtin::image_speed] = pace;
        self[builtin::image_index] = 0;
        // Frames divided by frames per step gives the length in steps: 12 frames at 0.3 take 40.
        // image_number is read after the sprite change, so it counts the new sprite's frames, and
        // the player's get_up_image_speed must not be 0.
        self.alarm(HandOver) = self.real(builtin::image_number) / player.real(var::get_up_image_speed);
        self[var::get_up_started] = 1;
    }
}

// Rounds the position so the collision tests work on whole pixels, then copies it to the player
// before the bounce and landing are worked out. Corrections made below to the double's place reach
// the player in the next step. landing comes before gettingUp because it sets the sprite that
// gettingUp waits for.
void double_begin_step(Self self)
{
    self[builtin::x] = gml::round(self.real(builtin::x));
    self[builtin::y] = gml::round(self.real(builtin::y));
    const Self player = first(obj::Player);
    player[builtin::x] = self[builtin::x];
    player[builtin::y] = self[builtin::y];
    player[builtin::visible] = 0;
    player[builtin::hspeed] = self[builtin::hspeed];
    player[builtin::vspeed] = self[builtin::vspeed];
    controlsOff();
    wallBounce(self);
    landing(self, player);
    gettingUp(self, player);
}

void double_launch(Self self)
{
    self[builtin::visible] = 1;
    self[builtin::hspeed] = kLaunchSpeed;
    self[builtin::gravity] = global(glb::gravity_step).real() * kLaunchGravityScale;
}

void double_phone_call(Self self)
{
    gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                         game::object(obj::PhoneCallConversation).as_object());
}

// The player is settled onto the geometry below; both searches stop at the room's edge, so a
// player with no floor beneath ends there instead of searching for ever.
void settle(Self player)
{
    const double bottom = gml::BuiltinGlobals::room_height.to_real();
    // Rises out of any overlap first, then sinks until geometry lies one pixel below. In the other
    // order, a player starting inside a floor would count as supported and stay embedded.
    while (player.real(builtin::y) > 0 && meets(player, player.real(builtin::x), player.real(builtin::y),
                                                 obj::LevelGeometry))
        player[builtin::y] -= 1;
    while (player.real(builtin::y) < bottom &&
           !meets(player, player.real(builtin::x), player.real(builtin::y) + 1, obj::LevelGeometry))
        player[builtin::y] += 1;
    global(glb::player_state) = kDownState;
}

void double_hand_over(Self self)
{
    global(glb::player_can_move) = 1;
    global(glb::player_can_act) = 1;
    setEach(obj::Player, builtin::x, self[builtin::x].value());
    setEach(obj::Player, builtin::y, self[builtin::y].value());
    // The standing sprite is set before settle, so its collision searches use the standing shape
    // and not that of the getting-up sprite.
    setEach(obj::Player, builtin::sprite_index, game::sprite(spr::PlayerStand));
    game::with(obj::Player, settle);
    setEach(obj::Player, builtin::sprite_index, game::sprite(spr::PlayerStand));
    setEach(obj::Player, builtin::visible, 1);
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), game::object(obj::ControlPrompt).as_object());
    // Destroying the double also ends its Begin Step, which would otherwise switch the controls
    // off again and hide the player.
    gml::instance_destroy(self.instance(), nullptr);
}

} // namespace

const ObjectEvent kOpeningSequenceEvents[] = {
    {obj::MissionStartTrigger, EventType::Create, 0, game::event<trigger_create>},
    {obj::MissionStartTrigger, EventType::Step, EventSub::NormalStep, game::event<trigger_step>},
    {obj::MissionStartTrigger, EventType::Alarm, LabelReading, game::event<trigger_label_reading>},
    {obj::MissionStartTrigger, EventType::Alarm, BecomeDouble, game::event<trigger_become_double>},
    {obj::OpeningSequence, EventType::Create, 0, game::event<double_create>},
    {obj::OpeningSequence, EventType::Step, EventSub::BeginStep, game::event<double_begin_step>},
    {obj::OpeningSequence, EventType::Alarm, Launch, game::event<double_launch>},
    {obj::OpeningSequence, EventType::Alarm, PhoneCall, game::event<double_phone_call>},
    {obj::OpeningSequence, EventType::Alarm, HandOver, game::event<double_hand_over>},
};
const ObjectEventList kOpeningSequenceEventList = kOpeningSequenceEvents;

} // namespace story
