// The devices that act on the level rather than on other devices.
//   PowerSocket             (131, 388) shocks the guards around it and passes on; with the
//                           Zevizovore owned and a real link, the shock goes to the linked device
//                           instead for the Zevizovore's cost, or with too little charge it says
//                           so and passes on
//   ZevizovoreChargePrompt  follows the Player; the device linked to it fires: a shock where that
//                           device stands for the cost, or how much charge one needs
//   SilentAlarm             flashes for 180 steps (or stops at a second activation) and starts
//                           the police countdown in the MessageBox unless one runs or the police
//                           are there
//   Trapdoor                removes its floor block (sound 18), 180 steps after the last
//                           activation makes it again (sound 19)
#include <cmath>
#include <string>

#include "app/builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

constexpr char16_t kSocketNoun[] = u"a power socket";
constexpr char16_t kSocketSentence[] = u"This power socket will activate";
constexpr char16_t kSocketDescription[] = u"A power socket. When activated, knocks out nearby guards.";
constexpr char16_t kZevizovore[] = u"Zevizovore";
constexpr char16_t kTooLittleCharge[] = u"Zevizovore not triggered, gadget power too low.";
constexpr int32_t kTooLittleChargeSteps = 90;
constexpr char16_t kNeedsHead[] = u"A Zevizovore needs ";
constexpr char16_t kNeedsTail[] = u"% of your gadget charge.";
constexpr int32_t kNeedsSteps = 60;
constexpr int32_t kMessagePriority = 2;
constexpr double kPercent = 100;
constexpr double kPromptBelowPlayer = 6;
constexpr double kPromptCompanionBelow = 6;

constexpr char16_t kAlarmNoun[] = u"a silent alarm";
constexpr char16_t kAlarmSentence[] = u"This silent alarm will activate";
constexpr char16_t kAlarmDescriptionHead[] = u"A silent alarm. When activated, police will arrive in ";
constexpr char16_t kAlarmStepHead[] = u"A silent alarm summons police to seal off the exit in ";
constexpr char16_t kSecondsTail[] = u" seconds.";
constexpr double kAlarmImageSpeed = 0.3;
constexpr int32_t kFlashAlarm = 0;
constexpr int32_t kFlashSteps = 180;
constexpr int32_t kPoliceCountdownAlarm = 1;
constexpr int32_t kAlarmOff = -1;

constexpr char16_t kTrapdoorNoun[] = u"a trapdoor";
constexpr char16_t kTrapdoorSentence[] = u"This trapdoor will activate";
constexpr char16_t kTrapdoorDescription[] = u"A trapdoor that opens briefly when activated.";
constexpr int32_t kCloseAlarm = 0;
constexpr int32_t kOpenSteps = 180;

bool inPlay()
{
    return global(glb::editor_mode).real() == 0;
}

void describe_own_box(Self self, const Value& text)
{
    bbox_remember(self);
    description_hotspot_create(self, text);
}

void show(const std::u16string& text, int32_t steps)
{
    entries().message_box_show(Value::from_string(text), Value::from_int(steps), Value::from_int(kMessagePriority));
}

void shock_at(Self place)
{
    gml::instance_create(place.real(builtin::x), place.real(builtin::y), object(obj::ShockEffect).as_object());
}

// Spends the Zevizovore's cost on a shock at the device, when the charge covers it.
bool zevizovore_shock(Self device)
{
    Var charge = global(glb::gadget_charge);
    const double cost = global(glb::zevizovore_cost).real();
    if (charge.real() < cost)
        return false;
    shock_at(device);
    charge = charge.real() - cost;
    return true;
}

void power_socket_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kSocketNoun;
    self[var::device_sentence] = kSocketSentence;
    describe_own_box(self, Value::from_cstring(kSocketDescription));
}

void power_socket_step(Self self)
{
    if (self.real(var::activate_request) != 1 || !inPlay())
        return;
    const Value target = self[var::link_target].value();
    const bool zevizovore = is_linked_device(self, target) == 1 && !equal(target, self.handle()) &&
                            global(glb::zevizovore_owned).real() == 1;
    if (!zevizovore) {
        ActivateLinkedDevice(self);
        shock_at(self);
    } else if (zevizovore_shock(Self::of(target))) {
        achievement_award(self, Value::from_cstring(kZevizovore));
    } else {
        show(kTooLittleCharge, kTooLittleChargeSteps);
        ActivateLinkedDevice(self);
    }
    self[var::activate_request] = 0;
}

void power_socket_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite278));
}

void zevizovore_prompt_create(Self self)
{
    DeviceInit(self);
    bbox_remember(self);
}

// The share of the capacity one shot costs; a capacity not above 0 (no gadget) counts as 1, so
// the text never shows a division by nothing.
std::u16string charge_needed_text()
{
    const double capacity = global(glb::charge_capacity).real();
    const double share = global(glb::zevizovore_cost).real() / (capacity > 0 ? capacity : 1);
    const std::string percent = std::to_string(int64_t(std::round(share * kPercent)));
    return kNeedsHead + std::u16string(percent.begin(), percent.end()) + kNeedsTail;
}

// A link the loop guard cut holds the circuit box's object, which exists whenever a box does:
// only a real incoming link fires the Zevizovore.
void zevizovore_prompt_step(Self self)
{
    if (self.real(var::activate_request) != 1)
        return;
    const Value source = self[var::link_source].value();
    if (is_linked_device(self, source) == 1 && !zevizovore_shock(Self::of(source)))
        show(charge_needed_text(), kNeedsSteps);
    self[var::activate_request] = 0;
}

void zevizovore_prompt_draw(Self self)
{
    if (const Self player = first(obj::Player)) {
        self[builtin::x] = player[builtin::x];
        self[builtin::y] = player.real(builtin::y) + kPromptBelowPlayer;
        if (const Self companion = self[var::companion].instance()) {
            companion[builtin::x] = self[builtin::x];
            companion[builtin::y] = self.real(builtin::y) + kPromptCompanionBelow;
        }
        self[builtin::depth] = player.real(builtin::depth) - 1;
    }
    device_draw_dedazirav(self, sprite(spr::Sprite571));
}

// The police response time in whole seconds; 0 without a MessageBox to hold it.
std::u16string police_seconds_text(const char16_t* head)
{
    const Self box = first(obj::MessageBox);
    const double steps = box ? box.real(var::police_response_steps) : 0;
    const std::string seconds =
        std::to_string(int64_t(std::round(steps / gml::BuiltinGlobals::room_speed.to_real())));
    return head + std::u16string(seconds.begin(), seconds.end()) + kSecondsTail;
}

void silent_alarm_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kAlarmNoun;
    self[var::device_sentence] = kAlarmSentence;
    self[builtin::image_speed] = kAlarmImageSpeed;
    describe_own_box(self, Value::from_string(police_seconds_text(kAlarmDescriptionHead)));
}

// A countdown starts only with a length to count: an unset response time starts none.
void police_countdown_start()
{
    const Self box = first(obj::MessageBox);
    if (!box || box.alarm(kPoliceCountdownAlarm).integer() != kAlarmOff || count(obj::PoliceSniper) > 0)
        return;
    const double steps = box.real(var::police_response_steps);
    if (steps > 0)
        box.alarm(kPoliceCountdownAlarm) = steps;
}

bool flashing(Self self)
{
    return equal(self[builtin::sprite_index].value(), sprite(spr::Sprite569));
}

void silent_alarm_step(Self self)
{
    if (self.real(var::activate_request) == 1) {
        if (equal(self[builtin::sprite_index].value(), sprite(spr::Sprite570))) {
            self[builtin::sprite_index] = sprite(spr::Sprite569);
            self.alarm(kFlashAlarm) = kFlashSteps;
            police_countdown_start();
        } else {
            self[builtin::sprite_index] = sprite(spr::Sprite570);
        }
        ActivateLinkedDevice(self);
        self[var::activate_request] = 0;
    }
    description_step_noop(self, Value::from_string(police_seconds_text(kAlarmStepHead)), Value::none());
}

void silent_alarm_flash_alarm(Self self)
{
    if (flashing(self))
        self[builtin::sprite_index] = sprite(spr::Sprite570);
}

void silent_alarm_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite570));
}

void trapdoor_floor_make(Self self)
{
    self[var::trapdoor_floor] = gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                                                     object(obj::TrapdoorFloor).as_object());
    self[builtin::sprite_index] = sprite(spr::Empty);
}

void trapdoor_create(Self self)
{
    DeviceInit(self);
    self[var::device_noun] = kTrapdoorNoun;
    self[var::device_sentence] = kTrapdoorSentence;
    if (inPlay())
        trapdoor_floor_make(self);
    describe_own_box(self, Value::from_cstring(kTrapdoorDescription));
}

void trapdoor_step(Self self)
{
    description_step_noop(self, Value::from_cstring(kTrapdoorDescription), Value::none());
    if (self.real(var::activate_request) != 1)
        return;
    if (const Self floor = self[var::trapdoor_floor].instance()) {
        gml::instance_destroy(floor.instance(), self.instance());
        self[builtin::sprite_index] = sprite(spr::Sprite488);
        gml::sound_play(sound(snd::DoorHitOpen));
    }
    self.alarm(kCloseAlarm) = kOpenSteps;
    ActivateLinkedDevice(self);
    self[var::activate_request] = 0;
}

void trapdoor_close_alarm(Self self)
{
    if (gml::instance_exists(self[var::trapdoor_floor].value()))
        return;
    trapdoor_floor_make(self);
    gml::sound_play(sound(snd::DoorHitClosed));
}

void trapdoor_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite492));
    const bool closed = equal(self[builtin::sprite_index].value(), sprite(spr::Empty));
    device_draw_dedazirav(self, sprite(closed ? spr::Sprite495 : spr::Sprite494));
}

constexpr ObjectEvent kLevelActingDeviceEvents[] = {
    {obj::PowerSocket, EventType::Create, 0, event<power_socket_create>},
    {obj::PowerSocket, EventType::Step, EventSub::NormalStep, event<power_socket_step>},
    {obj::PowerSocket, EventType::Draw, 0, event<power_socket_draw>},
    {obj::PowerSocket388, EventType::Create, 0, event<power_socket_create>},
    {obj::PowerSocket388, EventType::Step, EventSub::NormalStep, event<power_socket_step>},
    {obj::PowerSocket388, EventType::Draw, 0, event<power_socket_draw>},
    {obj::ZevizovoreChargePrompt, EventType::Create, 0, event<zevizovore_prompt_create>},
    {obj::ZevizovoreChargePrompt, EventType::Step, EventSub::NormalStep, event<zevizovore_prompt_step>},
    {obj::ZevizovoreChargePrompt, EventType::Draw, 0, event<zevizovore_prompt_draw>},
    {obj::SilentAlarm, EventType::Create, 0, event<silent_alarm_create>},
    {obj::SilentAlarm, EventType::Step, EventSub::NormalStep, event<silent_alarm_step>},
    {obj::SilentAlarm, EventType::Alarm, kFlashAlarm, event<silent_alarm_flash_alarm>},
    {obj::SilentAlarm, EventType::Draw, 0, event<silent_alarm_draw>},
    {obj::Trapdoor, EventType::Create, 0, event<trapdoor_create>},
    {obj::Trapdoor, EventType::Step, EventSub::NormalStep, event<trapdoor_step>},
    {obj::Trapdoor, EventType::Alarm, kCloseAlarm, event<trapdoor_close_alarm>},
    {obj::Trapdoor, EventType::Draw, 0, event<trapdoor_draw>},
};

} // namespace

ObjectEventList levelActingDeviceEvents()
{
    return kLevelActingDeviceEvents;
}

} // namespace game
