// The door scene: a character who walks to a prop and uses it to open a door, talks through the
// phone call, and is later thrown out of a window by the animated prop.
//   DoorSceneController  walks, stops at the prop, uses it (alarm 0 operates the door), talks
//   SceneDoorMarker      stores the door nearest it in the controller (when one exists already)
//   StaticProp           the prop, still
//   DoorSceneTrigger     the player entering operates the stored door and starts the animation
//   DoorSceneAnimation   plays once with its sounds, then sets the animated prop going
//   PropSpriteTrigger    stops the walking prop and starts its jump
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr double kWalkSpeed = 1.5;
constexpr double kWalkingAnimation = 0.2;
constexpr double kTalkingAnimation = 0.15;
constexpr double kAnimationSpeed = 0.25;
constexpr double kPropGoes = 0.3;
constexpr double kJumpAnimation = 0.3;
constexpr int32_t kUseSteps = 30;
constexpr int32_t kAnimationAfterSteps = 45;
constexpr int32_t kOperateAlarm = 0;
// The controller's door, its "used" flag and its walking speed, under their shared names.
constexpr int32_t kSceneDoor = var::scanner_door;
constexpr int32_t kDoorUsed = var::tapped;
constexpr int32_t kWalk = var::max_speed;

void operate(const Value& door)
{
    Self::of(door)[var::activate_request] = 1;
}

void controller_create(Self self)
{
    self[builtin::image_xscale] = -1;
    self[kSceneDoor] = Value::none();
    self[kDoorUsed] = 0;
    self[var::knocked_over] = 0;
    self[kWalk] = kWalkSpeed;
}

void controller_operate_door(Self self)
{
    self[kDoorUsed] = 1;
    const Self marker = first(obj::SceneDoorMarker);
    self[kSceneDoor] = gml::instance_nearest(marker.real(builtin::x), marker.real(builtin::y),
                                             game::object(obj::Door).as_object());
    operate(self[kSceneDoor].value());
    setEach(obj::StaticProp, builtin::sprite_index, game::sprite(spr::Sprite49));
}

void stopAtProp(Self self)
{
    const Self prop = first(obj::StaticProp);
    if (self.real(builtin::x) <= prop.real(builtin::x) || !equals(self[kDoorUsed], 0))
        return;
    self[builtin::hspeed] = 0;
    if (shownLine(first(obj::PhoneCallConversation)).empty() && !showsSprite(prop, spr::Sprite50) &&
        self[kSceneDoor].kind() == game::GMLVarKind::None) {
        setEach(obj::StaticProp, builtin::sprite_index, game::sprite(spr::Sprite50));
        gml::sound_play(game::sound(snd::HandScannerScan));
        self.alarm(kOperateAlarm) = kUseSteps;
    }
}

void fall(Self self)
{
    if (!showsSprite(self, spr::Sprite552))
        return;
    self[var::knocked_over] = 1;
    if (gml::place_meeting(self.handle(), self.real(builtin::x),
                           self.real(builtin::y) + self.real(builtin::vspeed) + self.real(builtin::gravity),
                           game::object(obj::Ground))) {
        gml::sound_play(game::sound(snd::Punch4));
        self[builtin::sprite_index] = game::sprite(spr::Sprite551);
        gml::move_contact_solid(self.instance(), kStraightDown, kAnyDistance);
        // The lying pose is lower than the falling one and its fall may end a row into the ground
        // (no solid to move_contact_solid): he lies on it, as the opening's double does.
        while (gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), game::object(obj::Ground)))
            self[builtin::y] = self.real(builtin::y) - 1;
        self[builtin::gravity] = 0;
        self[builtin::hspeed] = 0;
        self[builtin::vspeed] = 0;
    }
}

// The talking sprite follows the phone call's speaker: the object itself, not an instance.
void talk(Self self)
{
    const Self call = first(obj::PhoneCallConversation);
    if (!call || self.real(builtin::hspeed) != 0 || !equals(self[var::knocked_over], 0))
        return;
    if (shownLine(first(obj::SceneConversation)).empty()) {
        self[builtin::sprite_index] = game::sprite(spr::Sprite210);
    } else if (equal(call[kSpeakers][0].value(), game::object(obj::DoorSceneController)) &&
               equals(call[kActive], 1)) {
        self[builtin::sprite_index] = game::sprite(spr::Sprite723);
        self[builtin::image_speed] = kTalkingAnimation;
    } else {
        self[builtin::image_speed] = 0;
    }
}

void controller_step(Self self)
{
    stopAtProp(self);
    fall(self);
    if (self.real(builtin::hspeed) != 0 && equals(self[var::knocked_over], 0) && !showsSprite(self, spr::Sprite722)) {
        self[builtin::sprite_index] = game::sprite(spr::Sprite722);
        self[builtin::image_speed] = kWalkingAnimation;
    }
    if (showsSprite(self, spr::Sprite724) && animationPlayed(self)) {
        self[builtin::image_index] = self.real(builtin::image_number) - 1;
        self[builtin::image_speed] = 0;
    }
    talk(self);
}

void marker_create(Self self)
{
    setEach(obj::DoorSceneController, kSceneDoor,
            gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), game::object(obj::Door).as_object()));
}

void static_prop_create(Self self)
{
    self[builtin::image_speed] = 0;
}

void door_trigger_touched(Self self)
{
    operate(first(obj::DoorSceneController)[kSceneDoor].value());
    game::with(obj::DoorSceneAnimation, [](Self each) { each.alarm(kOperateAlarm) = kAnimationAfterSteps; });
    gml::instance_destroy(self.instance(), nullptr);
}

void animation_create(Self self)
{
    self[builtin::image_speed] = 0;
    self[var::activate_request] = 0;
}

void animation_start(Self self)
{
    self[var::activate_request] = 1;
}

void animation_step(Self self)
{
    if (equals(self[var::activate_request], 1)) {
        self[builtin::image_speed] = kAnimationSpeed;
        self[var::activate_request] = 0;
        gml::sound_play(game::sound(snd::Sound7));
        gml::sound_play(game::sound(snd::Sound6));
    }
    if (animationPlayed(self)) {
        setEach(obj::AnimatedProp, builtin::image_speed, kPropGoes);
        gml::instance_destroy(self.instance(), nullptr);
    }
}

void prop_trigger_touched(Self self)
{
    game::with(obj::AnimatedProp, [](Self prop) {
        prop[builtin::hspeed] = 0;
        prop[builtin::sprite_index] = game::sprite(spr::Sprite547);
        prop[builtin::image_index] = 0;
        prop[builtin::image_speed] = kJumpAnimation;
    });
    gml::instance_destroy(self.instance(), nullptr);
}

} // namespace

const ObjectEvent kDoorSceneEvents[] = {
    {obj::DoorSceneController, EventType::Create, 0, game::event<controller_create>},
    {obj::DoorSceneController, EventType::Alarm, kOperateAlarm, game::event<controller_operate_door>},
    {obj::DoorSceneController, EventType::Step, EventSub::NormalStep, game::event<controller_step>},
    {obj::SceneDoorMarker, EventType::Create, 0, game::event<marker_create>},
    {obj::StaticProp, EventType::Create, 0, game::event<static_prop_create>},
    {obj::StaticProp, EventType::Draw, 0, game::event<game::draw_self_dedazirav_tint>},
    {obj::DoorSceneTrigger, EventType::Collision, obj::Player, game::event<door_trigger_touched>},
    {obj::DoorSceneAnimation, EventType::Create, 0, game::event<animation_create>},
    {obj::DoorSceneAnimation, EventType::Alarm, kOperateAlarm, game::event<animation_start>},
    {obj::DoorSceneAnimation, EventType::Step, EventSub::NormalStep, game::event<animation_step>},
    {obj::PropSpriteTrigger, EventType::Collision, obj::AnimatedProp, game::event<prop_trigger_touched>},
};
const ObjectEventList kDoorSceneEventList = kDoorSceneEvents;

} // namespace story
