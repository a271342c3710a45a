// The sensing devices and the noise maker.
//   MotionDetector  fires (on the next step) when the character nearest to it on both steps has
//                   crossed its x while overlapping it vertically on either step; five steps after
//                   its creation it links itself to the nearest door on its circuits close by,
//                   unless a MotionLinkBlocker sits on it; its lamp toggles on every activation
//   SoundDetector   three steps after its creation finds its noise area and the areas above and
//                   below; fires once per noisy stretch of its own area (any noise) or of those
//                   (only "Suspicious"), its lamp lit until 60 steps after the last noisy step
//   NoiseMaker      activated: a noise, sound 29, fifteen shards thrown up, its remains left
//                   behind, gone; it passes nothing on
#include "app/builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

constexpr char16_t kMotionNoun[] = u"a motion detector";
constexpr char16_t kMotionSentence[] = u"This motion detector will activate";
constexpr char16_t kMotionDescription[] = u"A motion detector. Triggers when anyone walks through.";
constexpr char16_t kMotionStepText[] = u"Motion detectors trigger when anyone walks through.";
constexpr int32_t kFindDoorAlarm = 0;
constexpr int32_t kFindDoorSteps = 5;
// Both limits are exclusive and both must hold. A door 100 across and 45 up is only about 110
// away, well within 185, but is still refused because its height difference is not below 45.
constexpr double kDoorReach = 185;
constexpr double kDoorHeightReach = 45;

constexpr char16_t kSoundNoun[] = u"a sound detector";
constexpr char16_t kSoundSentence[] = u"This sound detector will activate";
constexpr char16_t kSoundDescription[] =
    u"A sound detector. Triggered by sounds on this floor (elevators, etc), or loud noises on adjacent floors (glass, alarms).";
constexpr char16_t kSoundStepText[] = u"Noise detectors are triggered when they hear a loud sound on this floor.";
// The same alarm number as the motion detector's door search. They do not clash, since alarms
// belong to an instance and the event rows bind them per object.
constexpr int32_t kLampAlarm = 0;
constexpr int32_t kLampSteps = 60;
constexpr int32_t kFindAreasAlarm = 1;
constexpr int32_t kFindAreasSteps = 3;
constexpr char16_t kLoud[] = u"Suspicious";
// Levels that count in the detector's own area. They are compared as whole strings, so a level
// spelt differently counts as silence.
constexpr const char16_t* kHeardHere[] = {kLoud, u"Small", u"Tiny"};

constexpr char16_t kNoiseMakerPrompt[] = u"Hold W: Pick up";
constexpr char16_t kNoiseMakerStepText[] = u"Link something to this, then activate it to make a loud noise.";
constexpr double kNoiseMakerImageSpeed = 0.3;
// Subtracted from y, which grows downwards: the noise is created 5 pixels above the device.
constexpr double kNoiseRise = 5;
constexpr int32_t kShardCount = 15;
constexpr double kShardRise = 16;
// Speeds are the base minus a random part: sideways 2 - random(4) lies between -2 and 2, upwards
// -2 - random(8) between -10 and -2, so each shard starts out rising.
constexpr double kShardSideSpeed = 2;
constexpr double kShardSideSpread = 4;
constexpr double kShardUpSpeed = -2;
constexpr double kShardUpSpread = 8;

constexpr int32_t kLampOff = 0;
constexpr int32_t kLampOn = 1;

// Own box for the description hotspot.
void describe_own_box(Self self, const char16_t* text)
{
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(text));
}

// Consumes a pending activation: passed on to the link.
bool take_activation(Self self)
{
    if (self.real(var::activate_request) != 1)
        return false;
    // The request may come from the detector itself or from another device that names it as its
    // target, as the link transmitter and receiver do. Both are treated alike here.
    ActivateLinkedDevice(self);
    self[var::activate_request] = 0;
    return true;
}

// Whether the character is left of the detector, and whether the boxes overlap vertically.
double left_of(Self self, Self character)
{
    // The comparison is strict, so a character exactly on the detector's x counts as right of it.
    // With the detector at 100, going from 99 to 100 changes sides, and going from 100 to 101 does
    // not.
    return character.real(builtin::x) < self.real(builtin::x) ? 1 : 0;
}

// Boxes that merely touch at an edge count as overlapping.
double overlaps_vertically(Self self, Self character)
{
    return character.real(builtin::bbox_bottom) >= self.real(builtin::bbox_top) &&
                   character.real(builtin::bbox_top) <= self.real(builtin::bbox_bottom)
               ? 1
               : 0;
}

// Gives an empty Self when there is no character; callers test it before reading a position from
// it.
Self nearest_character(Self self)
{
    return Self::of(gml::instance_nearest(self.real(builtin::x), self.real(builtin::y),
                                          object(obj::CharacterParent).as_object()));
}

// The character, its side and its overlap: read on the next step as the previous ones.
void remember_character(Self self, Self character, double overlap)
{
    // Without a character the side is stored as 0, the same value the step then computes, so an
    // empty level never looks like a crossing.
    self[var::last_character] = character ? character.handle() : Value::none();
    self[var::last_left] = character ? left_of(self, character) : 0;
    self[var::last_overlap] = overlap;
}

void motion_detector_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kMotionNoun;
    self[var::device_sentence] = kMotionSentence;
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = kLampOff;
    const Self character = nearest_character(self);
    // Fills in the previous values at once, so the first step compares against a real position and
    // not against unset variables.
    remember_character(self, character, character ? overlaps_vertically(self, character) : 0);
    self.alarm(kFindDoorAlarm) = kFindDoorSteps;
    self[var::nearest_character] = Value::none();
    describe_own_box(self, kMotionDescription);
}

// The nearest door on the same circuits within reach; a tie keeps the door found first.
void motion_detector_find_door(Self self)
{
    // Leaves before the link is cleared: with no door in the level, link_target keeps what it
    // held.
    if (count(obj::Door) == 0)
        return;
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    // Cleared first, because the loop takes an empty link to mean that no door has been chosen
    // yet. A link set earlier is lost even if no door qualifies.
    self[var::link_target] = Value::none();
    for (int32_t n = 0; n < count(obj::Door); ++n) {
        const Self door = nth(obj::Door, n);
        const double dx = door.real(builtin::x), dy = door.real(builtin::y);
        const double distance = gml::point_distance(x, y, dx, dy);
        if (!equal(door[var::circuits].value(), self[var::circuits].value()) || distance >= kDoorReach ||
            std::abs(y - dy) >= kDoorHeightReach)
            continue;
        const Self taken = self[var::link_target].instance();
        // The first qualifying door is taken outright, and later ones must be strictly nearer. The
        // taken door's position is read only after it is known to exist.
        if (!gml::instance_exists(self[var::link_target].value()) ||
            distance < gml::point_distance(x, y, taken.real(builtin::x), taken.real(builtin::y)))
            self[var::link_target] = door.handle();
    }
    // Checked after the search so that the blocker overrides whatever door was found.
    if (gml::place_meeting(self.handle(), x, y, object(obj::MotionLinkBlocker)))
        self[var::link_target] = Value::none();
}

void motion_detector_step(Self self)
{
    if (self.real(builtin::visible) == 0)
        self[builtin::visible] = 1;
    // Read before the activation is handed on, so the toggle starts from the frame that was
    // showing.
    const double lamp = self.real(builtin::image_index);
    // Comes before the sensing below: a crossing found in this step raises the request only
    // afterwards, and it is passed on by this call one step later.
    if (take_activation(self))
        self[builtin::image_index] = lamp == kLampOff ? kLampOn : kLampOff;
    const Self character = nearest_character(self);
    self[var::nearest_character] = character ? character.handle() : Value::none();
    const double left = character ? left_of(self, character) : 0;
    const double overlap = character ? overlaps_vertically(self, character) : 0;
    self[var::character_left] = left;
    self[var::character_overlap] = overlap;
    // With the detector at x 200, a character at 198 and then at 203 goes from left 1 to left 0
    // and fires if it overlapped vertically on either step. The handles must match: when another
    // character becomes the nearest, two different characters on opposite sides would otherwise
    // pass for one crossing.
    if (equal(self[var::nearest_character].value(), self[var::last_character].value()) &&
        (overlap == 1 || self.real(var::last_overlap) == 1) && left != self.real(var::last_left))
        self[var::activate_request] = 1;
    // Must stay behind the comparison; any earlier, the new values would be compared with
    // themselves and nothing would ever fire.
    remember_character(self, character, overlap);
    description_step_noop(self, Value::from_cstring(kMotionStepText), Value::none());
}

void motion_detector_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite491));
}

void sound_detector_create(Self self)
{
    self[var::detector_armed] = 1;
    self.alarm(kFindAreasAlarm) = kFindAreasSteps;
    DeviceInit(self);
    self[builtin::image_speed] = 0;
    self[builtin::image_index] = kLampOff;
    self[var::device_noun] = kSoundNoun;
    self[var::device_sentence] = kSoundSentence;
    self[var::own_noise_area] = Value::none();
    describe_own_box(self, kSoundDescription);
}

// The areas are looked for with the detector's own box, moved to each point.
void sound_detector_find_areas(Self self)
{
    const Value areaObject = object(obj::NoiseArea);
    const Value own = gml::instance_place(self.handle(), self.real(builtin::x), self.real(builtin::y), areaObject);
    self[var::own_noise_area] = own;
    const Self area = Self::of(own);
    // Without an area of its own the search ends, and the neighbours are not needed: the step
    // ignores them too unless the own area exists.
    if (!area)
        return;
    // sprite_height is the unscaled size, so the scale is applied here. A sprite 32 high at scale
    // 6 gives 192, and the neighbours are looked for 192 above and below the area's y.
    const double height = area.real(builtin::sprite_height) * area.real(builtin::image_yscale);
    self[var::area_height] = height;
    const double ax = area.real(builtin::x), ay = area.real(builtin::y);
    // The box is placed by the area's x and y, not the detector's, so both neighbours are sought
    // from the area's own origin, one full height away.
    self[var::area_above] = gml::instance_place(self.handle(), ax, ay - height, areaObject);
    self[var::area_below] = gml::instance_place(self.handle(), ax, ay + height, areaObject);
}

bool loud(const Var& area)
{
    const Self each = area.instance();
    // A neighbour that was never found or has since gone counts as quiet; its reaction is read
    // only once it is known to exist.
    return gml::instance_exists(area.value()) && each.text(var::reaction) == kLoud;
}

bool heard_here(Self area)
{
    const std::u16string level = area.text(var::reaction);
    for (const char16_t* heard : kHeardHere)
        if (level == heard)
            return true;
    return false;
}

void sound_detector_step(Self self)
{
    // Worked out afresh each step, so a neighbour falling quiet is noticed at once.
    self[var::noise_adjacent] = 0;
    if (gml::instance_exists(self[var::own_noise_area].value())) {
        if (loud(self[var::area_above]) || loud(self[var::area_below]))
            self[var::noise_adjacent] = 1;
        if (heard_here(self[var::own_noise_area].instance()) || self.real(var::noise_adjacent) == 1) {
            // Armed means that the last step was quiet. In a noise lasting from step 1 to 10 only
            // step 1 raises the request; one quiet step re-arms the detector, so a noise at step
            // 12 fires again even though the lamp is still lit.
            if (self.real(var::detector_armed) == 1)
                self[var::activate_request] = 1;
            self[builtin::image_index] = kLampOn;
            // Set again on each noisy step, so the countdown really begins with the last one.
            self.alarm(kLampAlarm) = kLampSteps;
            self[var::detector_armed] = 0;
        } else {
            self[var::detector_armed] = 1;
        }
    }
    // Follows the sensing, so a noise is passed on in the step that hears it, unlike the motion
    // detector's crossing. The answer is ignored: an activation from another device goes on to the
    // link without lighting the lamp.
    take_activation(self);
    description_step_noop(self, Value::from_cstring(kSoundStepText), Value::none());
}

void sound_detector_lamp_alarm(Self self)
{
    self[builtin::image_index] = kLampOff;
}

void sound_detector_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite785));
}

void noise_maker_create(Self self)
{
    DeviceInit(self);
    self[builtin::image_speed] = kNoiseMakerImageSpeed;
    bbox_remember(self);
}

void noise_maker_go_off(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    gml::instance_create(x, y - kNoiseRise, object(obj::SoundEvent).as_object());
    gml::sound_play(sound(snd::GlassBreak));
    for (int32_t n = 0; n < kShardCount; ++n) {
        const Self shard = Self::of(gml::instance_create(x, y - kShardRise, object(obj::GlassShard).as_object()));
        shard[builtin::hspeed] = kShardSideSpeed - gml::random(kShardSideSpread);
        shard[builtin::vspeed] = kShardUpSpeed - gml::random(kShardUpSpread);
    }
    gml::instance_create(x, y, object(obj::NoiseMakerRemains).as_object());
    // Destroying does not end the running event: the request is cleared after it, and the step
    // still goes on to its claim and description.
    gml::instance_destroy(self.instance(), self.instance());
    self[var::activate_request] = 0;
}

void noise_maker_step(Self self)
{
    // Tests the request directly, since take_activation would hand it on to a link.
    if (self.real(var::activate_request) == 1)
        noise_maker_go_off(self);
    interaction_target_claim(self, kNoiseMakerPrompt);
    description_step_noop(self, Value::from_cstring(kNoiseMakerStepText), Value::none());
}

void noise_maker_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite575));
}

constexpr ObjectEvent kSensorEvents[] = {
    {obj::MotionDetector, EventType::Create, 0, event<motion_detector_create>},
    {obj::MotionDetector, EventType::Alarm, kFindDoorAlarm, event<motion_detector_find_door>},
    {obj::MotionDetector, EventType::Step, EventSub::NormalStep, event<motion_detector_step>},
    {obj::MotionDetector, EventType::Draw, 0, event<motion_detector_draw>},
    {obj::SoundDetector, EventType::Create, 0, event<sound_detector_create>},
    {obj::SoundDetector, EventType::Alarm, kFindAreasAlarm, event<sound_detector_find_areas>},
    {obj::SoundDetector, EventType::Step, EventSub::NormalStep, event<sound_detector_step>},
    {obj::SoundDetector, EventType::Alarm, kLampAlarm, event<sound_detector_lamp_alarm>},
    {obj::SoundDetector, EventType::Draw, 0, event<sound_detector_draw>},
    {obj::NoiseMaker, EventType::Create, 0, event<noise_maker_create>},
    {obj::NoiseMaker, EventType::Step, EventSub::NormalStep, event<noise_maker_step>},
    {obj::NoiseMaker, EventType::Draw, 0, event<noise_maker_draw>},
};

} // namespace

ObjectEventList sensorEvents()
{
    return kSensorEvents;
}

} // namespace game
