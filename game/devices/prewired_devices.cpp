// Devices wired at their creation: the hand scanner and the link transmitter and receiver.
//   HandScanner      a step after its creation links to the nearest door (the door learns it as
//                    its opener unless it knows a live one); activated (by a guard): scans
//                    (sound 23 unless playing, frames from 1 at 0.2, held on the last) and 30
//                    steps after the last activation passes it on to a live link; alarm 3 is
//                    the guards' cooldown
//   LinkTransmitter  links to the nearest receiver; the receiver names the nearest transmitter
//   LinkReceiver     as its opener; an activation is handed straight to a live link; outside
//                    the view each draws its own mark in its circuit's colour
#include "app/builtins.h"
#include "gml/globals.h"
#include "game/devices/devices.h"

namespace game {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr char16_t kScannerNoun[] = u"a hand scanner";
constexpr char16_t kScannerSentence[] = u"This hand scanner will activate";
constexpr char16_t kScannerDescription[] = u"A handprint scanner. Only the guards can use it.";
constexpr char16_t kScannerStepText[] = u"A handprint scanner only the guards can use.";
constexpr int32_t kFindDoorAlarm = 0;
constexpr int32_t kFindDoorSteps = 1;
constexpr int32_t kPassOnAlarm = 1;
constexpr int32_t kCooldownAlarm = 3;
constexpr int32_t kPassOnSteps = 30;
constexpr double kScanImageSpeed = 0.2;
constexpr int32_t kFirstScanFrame = 1;

void hand_scanner_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kScannerNoun;
    self[var::device_sentence] = kScannerSentence;
    self.alarm(kFindDoorAlarm) = kFindDoorSteps;
    self[var::activate_request] = 0;
    self[builtin::image_speed] = 0;
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kScannerDescription));
}

void hand_scanner_find_door(Self self)
{
    if (count(obj::Door) == 0)
        return;
    const Self door = Self::of(
        gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), object(obj::Door).as_object()));
    self[var::scanner_door] = door.id();
    self[var::link_target] = door.id();
    if (!gml::instance_exists(door[var::link_source].value()))
        door[var::link_source] = self.id();
}

void hand_scanner_step(Self self)
{
    if (self.real(var::activate_request) == 1) {
        if (!gml::sound_isplaying(sound(snd::HandScannerScan)))
            gml::sound_play(sound(snd::HandScannerScan));
        self[builtin::image_speed] = kScanImageSpeed;
        self[builtin::image_index] = kFirstScanFrame;
        self.alarm(kPassOnAlarm) = kPassOnSteps;
        self[var::activate_request] = 0;
    }
    description_step_noop(self, Value::from_cstring(kScannerStepText), Value::none());
    const double last = self.real(builtin::image_number) - 1;
    if (self.real(builtin::image_index) >= last) {
        self[builtin::image_index] = last;
        self[builtin::image_speed] = 0;
    }
}

// The link is tested as a link, not as any live value: a value equal to the no-link marker (an
// object index whose object has instances) would pass for one.
void hand_scanner_pass_on(Self self)
{
    if (is_linked_device(self, self[var::link_target].value()) == 1)
        ActivateLinkedDevice(self);
    self[builtin::image_index] = 0;
}

void hand_scanner_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite225));
}

// A transmitter or a receiver: its partner object and the link end the partner fills, its
// symbol and its own mark.
struct LinkEnd
{
    int32_t object;
    int32_t partner;
    int32_t linkVariable;
    int32_t symbol;
    int32_t mark;
};

constexpr LinkEnd kLinkEnds[] = {
    {obj::LinkTransmitter, obj::LinkReceiver, var::link_target, spr::Sprite364, spr::Sprite349},
    {obj::LinkReceiver, obj::LinkTransmitter, var::link_source, spr::Sprite365, spr::Sprite350},
};

const LinkEnd& linkEndOf(Self self)
{
    return kind_row(kLinkEnds, &LinkEnd::object, self.object());
}

void link_end_create(Self self)
{
    DeviceInit(self);
    const LinkEnd& end = linkEndOf(self);
    const Self partner = Self::of(
        gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), object(end.partner).as_object()));
    if (partner)
        self[end.linkVariable] = partner.id();
}

// Handed on without ActivateLinkedDevice's bookkeeping, to a real link only.
void link_end_step(Self self)
{
    if (self.real(var::activate_request) != 1)
        return;
    const Var target = self[var::link_target];
    if (is_linked_device(self, target.value()) == 1)
        target.instance()[var::activate_request] = 1;
    self[var::activate_request] = 0;
}

// The mark takes the colour of the device's circuit, as the view's symbol does.
void link_end_draw(Self self)
{
    const LinkEnd& end = linkEndOf(self);
    device_draw_dedazirav(self, sprite(end.symbol));
    if (dedazirav_view_on())
        return;
    const Self box = self[var::colour_box].instance();
    const gml::GMLColor colour = box ? colour_of(box[var::circuit_colour]) : colour_of(Var(colours::c_white));
    draw_sprite_ext(sprite(end.mark).as_sprite(), 0, self.real(builtin::x), self.real(builtin::y), 1, 1, 0, colour, 1);
}

constexpr ObjectEvent kPrewiredDeviceEvents[] = {
    {obj::HandScanner, EventType::Create, 0, event<hand_scanner_create>},
    {obj::HandScanner, EventType::Alarm, kFindDoorAlarm, event<hand_scanner_find_door>},
    {obj::HandScanner, EventType::Step, EventSub::NormalStep, event<hand_scanner_step>},
    {obj::HandScanner, EventType::Alarm, kPassOnAlarm, event<hand_scanner_pass_on>},
    {obj::HandScanner, EventType::Alarm, kCooldownAlarm, event<no_action>},
    {obj::HandScanner, EventType::Draw, 0, event<hand_scanner_draw>},
    {obj::LinkTransmitter, EventType::Create, 0, event<link_end_create>},
    {obj::LinkTransmitter, EventType::Step, EventSub::NormalStep, event<link_end_step>},
    {obj::LinkTransmitter, EventType::Draw, 0, event<link_end_draw>},
    {obj::LinkReceiver, EventType::Create, 0, event<link_end_create>},
    {obj::LinkReceiver, EventType::Step, EventSub::NormalStep, event<link_end_step>},
    {obj::LinkReceiver, EventType::Draw, 0, event<link_end_draw>},
};

} // namespace

ObjectEventList prewiredDeviceEvents()
{
    return kPrewiredDeviceEvents;
}

} // namespace game
