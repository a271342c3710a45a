// AnimatedProp: the door scene's second character, driven by the sprite the scene gives it.
//   546 the throw: past frame 21, once, a window breaks and the controller is thrown through it
//   545 walking right; 547 the jump (last frame held, then up and over under gravity);
//   548 the landing with two cues; then walking right again until it has left the room
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr double kWalkAnimation = 0.4;
constexpr double kFirstWalk = 1;
constexpr double kSecondWalk = 2;
constexpr double kJumpUp = -3;
constexpr double kJumpAcross = 1;
constexpr double kLandingAnimation = 0.3;
constexpr double kThrowFrame = 21;
constexpr double kThrowPush = 30;
constexpr double kThrownAcross = 2.7;
constexpr double kThrownDown = 1;

// The sound cues of the throw and the landing: past which frame, and the counter they leave.
struct Cue
{
    int32_t sprite;
    double pastFrame;
    int32_t counter;
};
// The counters rise in table order from above the 1 that the throw leaves. A cue plays while
// sound_cues is below its own counter: past frame 18 the first turns 1 into 2, past frame 24 the
// second turns 2 into 3.
constexpr Cue kLandingCues[] = {{spr::Sprite548, 18, 2}, {spr::Sprite548, 24, 3}};

// Frame 0 is set because the old sprite's frame number would carry over. Vertical speed and
// gravity are left alone, so they must already be cleared after a jump, as landing does.
void walkRight(Self self, double speed)
{
    self[builtin::sprite_index] = game::sprite(spr::Sprite545);
    self[builtin::image_index] = 0;
    self[builtin::hspeed] = speed;
    self[builtin::image_speed] = kWalkAnimation;
}

void animationEnd(Self self)
{
    if (!animationPlayed(self))
        return;
    if (showsSprite(self, spr::Sprite546)) {
        walkRight(self, kFirstWalk);
    } else if (showsSprite(self, spr::Sprite547)) {
        // Holds the last frame; frames count from 0, so with 12 of them image_index becomes 11.
        // Sprite 547 stays on through the flight, which is how landing recognises the jump.
        self[builtin::image_speed] = 0;
        self[builtin::image_index] = self.real(builtin::image_number) - 1;
        self[builtin::gravity] = global(glb::gravity_step);
        self[builtin::vspeed] = kJumpUp;
        self[builtin::hspeed] = kJumpAcross;
    } else if (showsSprite(self, spr::Sprite548)) {
        walkRight(self, kSecondWalk);
    }
}

void throwController(Self self)
{
    gml::sound_play(game::sound(snd::Sound117));
    // Marks the throw as done; without it the push of 30 pixels would be added again on each later
    // step past frame 21.
    self[var::sound_cues] = 1;
    const Self window = Self::of(gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                                       game::object(obj::Window).as_object()));
    // With no window found only the glass is skipped; the controller is still thrown.
    if (window)
        game::window_shatter(window, self, self.handle());
    game::with(obj::DoorSceneController, [](Self controller) {
        controller[builtin::x] += kThrowPush;
        controller[builtin::hspeed] = kThrownAcross;
        controller[builtin::vspeed] = kThrownDown;
        controller[builtin::sprite_index] = game::sprite(spr::Sprite552);
        controller[builtin::gravity] = global(glb::gravity_step);
    });
}

void cues(Self self)
{
    if (showsSprite(self, spr::Sprite546)) {
        if (self.real(builtin::image_index) > kThrowFrame && self.real(var::sound_cues) < 1)
            throwController(self);
        return;
    }
    for (const Cue& cue : kLandingCues) {
        if (showsSprite(self, cue.sprite) && self.real(builtin::image_index) > cue.pastFrame &&
            self.real(var::sound_cues) < cue.counter) {
            gml::sound_play(game::sound(snd::Sound117));
            self[var::sound_cues] = cue.counter;
            return;
        }
    }
}

void landing(Self self)
{
    // Looks one step ahead, since GameMaker adds gravity to vspeed before moving the instance.
    // With y 100, vspeed 4 and a gravity step of 0.5, the test is made at 104.5.
    const double below = self.real(builtin::y) + self.real(builtin::vspeed) + global(glb::gravity_step).real();
    if (!showsSprite(self, spr::Sprite547) ||
        !gml::place_meeting(self.handle(), self.real(builtin::x), below, game::object(obj::SolidParent)))
        return;
    // Both edges are saved while sprite 547 still shows and restored under sprite 548, so a
    // different bounding box does not shift the prop's right side or feet.
    game::save_bbox_right(self);
    game::save_bbox_bottom(self);
    self[builtin::sprite_index] = game::sprite(spr::Sprite548);
    game::restore_bbox_right(self);
    game::restore_bbox_bottom(self);
    gml::move_contact_solid(self.instance(), kStraightDown, kAnyDistance);
    // GameMaker applies motion after the Step event, so speed or gravity left here would carry the
    // prop on from the contact point.
    self[builtin::vspeed] = 0;
    self[builtin::hspeed] = 0;
    self[builtin::gravity] = 0;
    self[builtin::image_speed] = kLandingAnimation;
    self[builtin::image_index] = 0;
}

void animated_prop_create(Self self)
{
    self[builtin::image_speed] = 0;
    self[var::sound_cues] = 0;
}

void animated_prop_step(Self self)
{
    // Runs first so that a jump starting in this step already has its upward speed when landing
    // tests the floor.
    animationEnd(self);
    cues(self);
    landing(self);
    // Waits one sprite width beyond the edge: in a room 640 wide with a sprite 32 wide, the prop
    // goes once x is above 672.
    if (self.real(builtin::x) > gml::BuiltinGlobals::room_width.to_real() + self.real(builtin::sprite_width))
        gml::instance_destroy(self.instance(), nullptr);
}

} // namespace

const ObjectEvent kAnimatedPropEvents[] = {
    {obj::AnimatedProp, EventType::Create, 0, game::event<animated_prop_create>},
    {obj::AnimatedProp, EventType::Step, EventSub::NormalStep, game::event<animated_prop_step>},
    {obj::AnimatedProp, EventType::Draw, 0, game::event<game::draw_self_dedazirav_tint>},
};
const ObjectEventList kAnimatedPropEventList = kAnimatedPropEvents;

} // namespace story
