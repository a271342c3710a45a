// Battery pickups: a quarter of a unit of gadget charge, given to the Player standing at one.
//   389               starts hidden; one step in it stays in 30 per cent of level starts, and
//                     only for a Player who owns a gadget that uses charge; either way it then
//                     describes itself (a removed one's hotspot goes with it)
//   513               always there, described at once
//   step              with the Player's box within 10 pixels: the charge filled by what the
//                     battery holds (sound 38), the battery keeping what was not needed; a full
//                     charge is capped and "Fully charged." put straight into the MessageBox;
//                     an empty battery goes. Without a capacity (below 0, no gadget) nothing
//                     happens, where the charge would otherwise be set to it; nor while the
//                     level is edited
#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"

namespace game {
namespace {

constexpr double kBatteryCharge = 0.25;
constexpr int32_t kPresenceAlarm = 0;
constexpr int32_t kPresenceSteps = 1;
constexpr double kRemovedShare = 0.7;
constexpr double kReachMargin = 10;
constexpr int32_t kMessageAlarm = 0;
constexpr int32_t kFullMessageSteps = 30;
constexpr int32_t kHoverHintStyle = 1;
// The battery keeps what is left over where the Player keeps its held charge.
constexpr int32_t kLeftOver = var::held_gadget_charge;

constexpr char16_t kBatteryDescription[] = u"A battery. Restores some of the power that your gadgets use.";
constexpr char16_t kBatteryNote[] = u"A battery: restores 25% of the charge that your gadgets use.";
constexpr char16_t kFullyCharged[] = u"Fully charged.";

void battery_describe(Self self)
{
    bbox_remember(self);
    description_hotspot_create(self, Value::from_cstring(kBatteryDescription));
}

void random_battery_create(Self self)
{
    self[var::battery_charge] = kBatteryCharge;
    self.alarm(kPresenceAlarm) = kPresenceSteps;
}

void random_battery_alarm(Self self)
{
    if (gml::random(1) < kRemovedShare || !entries().gadget_charge_user_owned())
        gml::destroyInstance(self.handle());
    else
        self[builtin::visible] = 1;
    battery_describe(self);
}

void battery_create(Self self)
{
    battery_describe(self);
    self[var::battery_charge] = kBatteryCharge;
}

// The editor's hidden Player would take the charge of a battery held or dropped at him, and the
// battery, spent, would leave the level it was placed in.
void battery_step(Self self)
{
    description_step_noop(self, Value::from_cstring(kBatteryNote), Value::none());
    if (global(glb::editor_mode).real() == 1)
        return;
    if (bbox_overlap(self, object(obj::Player), self.handle(), kReachMargin) != 1)
        return;
    Var charge = global(glb::gadget_charge);
    const double capacity = global(glb::charge_capacity).real();
    if (capacity < 0)
        return;
    if (charge.real() < capacity) {
        gml::sound_play(sound(snd::Sound38));
        self[kLeftOver] = self.real(var::battery_charge) - (capacity - charge.real());
        charge += self.real(var::battery_charge);
        self[var::battery_charge] = self[kLeftOver];
    }
    if (charge.real() >= capacity) {
        charge = capacity;
        with(obj::MessageBox, [](Self box) {
            box[var::message_text] = kFullyCharged;
            box.alarm(kMessageAlarm) = kFullMessageSteps;
            box[var::message_style] = kHoverHintStyle;
        });
    }
    if (self.real(var::battery_charge) <= 0)
        gml::destroyInstance(self.handle());
}

void battery_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite503));
}

constexpr ObjectEvent kPickupEvents[] = {
    {obj::BatteryPickup, EventType::Create, 0, event<random_battery_create>},
    {obj::BatteryPickup, EventType::Alarm, kPresenceAlarm, event<random_battery_alarm>},
    {obj::BatteryPickup, EventType::Step, EventSub::NormalStep, event<battery_step>},
    {obj::BatteryPickup, EventType::Draw, 0, event<battery_draw>},
    {obj::BatteryPickup513, EventType::Create, 0, event<battery_create>},
    {obj::BatteryPickup513, EventType::Step, EventSub::NormalStep, event<battery_step>},
    {obj::BatteryPickup513, EventType::Draw, 0, event<battery_draw>},
};

} // namespace

ObjectEventList pickupEvents()
{
    return kPickupEvents;
}

} // namespace game
