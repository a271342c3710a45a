// The shop's catalogue: one row per item (name, price, description, cell, icon, returnable, trial
// room, ownership global and hint). An item's create reads its owned flag (78) back from the
// gadget's global and then runs ShopScreen's create; its step writes the flag into the global,
// shows its hint and runs ShopScreen's step (LONGSHOT and COLD CALL the parent's step first).
//   ownership   owned and the global at its "off" value: the global := on (RESOLVER then 6
//               rounds when it has none, COLD CALL one use); not owned and the global on (or
//               above off): the global := off; DEDAZIRAV is never taken back
//   BATTERY     hidden without a charge gadget; full: owned, the charge cut to the capacity,
//               "Fully charged."; else a purchase adds a unit (the flag left from a full step
//               is none) and the text shows units of capacity
//   SELL        shown with charge left, the mission 1195 done and the BATTERY shown; a sale
//               (returned at the draw) takes a unit off, never below 0
//   clip        a purchase adds 6 rounds; shown while the RESOLVER is owned and shown
//   201 200 199 no place on the page: the owned flag into 1291-1293 only
#include <array>

#include "app/builtins.h"
#include "engine/platform/assertion.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr int32_t kNone = -1;
constexpr double kClipRounds = 6;
constexpr double kColdCallFirstUses = 1;
constexpr char16_t kFullyCharged[] = u"Fully charged.";
constexpr char16_t kChargePrefix[] = u"Current gadget charge: ";
constexpr char16_t kChargeAtCreate[] = u"Current gadget charge:";
constexpr char16_t kChargeOf[] = u" / ";
constexpr char16_t kAmmoPrefix[] = u"Current ammo: ";
constexpr char16_t kRemoteTool[] = u"Remote Rewiring Tool";

constexpr int32_t kItemName = var::device_noun;
// The BATTERY's full mark: its owned flag stood for "Fully charged" at its last shown step.
constexpr int32_t kWasFull = var::at_top;

// A value of the ownership rules: a global's, or a number when the global is kNone.
struct Level
{
    int32_t global;
    double number;
};
constexpr Level kOne = {kNone, 1};
constexpr Level kZero = {kNone, 0};
constexpr Level kMinusOne = {kNone, -1};

Value levelValue(const Level& level)
{
    return level.global == kNone ? Value::from_real(level.number) : global(level.global).value();
}

enum class ReadBack
{
    Copy,     // the owned flag is the global's value
    NotOff,   // 1 when the global is not its off value
    IsOn,     // 1 when the global is its on value
    Owned,    // 1 always
    NotOwned, // 0 always
};

enum class TakeBack
{
    Never,
    WhenOn,      // the global := off when it is on
    WhenAboveOff // the global := off when it is above off
};

// What an item's step does: its ownership rule, a consumable's own rules, or only the page's.
enum class Rule
{
    Ownership,
    OwnershipAfterPage, // ShopScreen's step first
    Battery,
    SellBattery,
    Clip,
    PageOnly,
};

struct ShopItem
{
    int32_t object;
    const char16_t* name;
    double price;
    const char16_t* description;
    int32_t row;
    int32_t column;
    int32_t icon;
    bool returnable;
    int32_t trialRoom;
    Rule rule;
    int32_t owned; // the ownership global
    ReadBack readBack;
    Level off;
    Level on;
    TakeBack takeBack;
    void (*onBought)();
    const char16_t* hint;
    int32_t hintText; // a story text for the hint, when `hint` is null
};

void firstRounds()
{
    if (equals(global(glb::bullets), -1))
        global(glb::bullets) = kClipRounds;
}

void firstUses()
{
    if (global(glb::cold_call_uses).real() < kColdCallFirstUses)
        global(glb::cold_call_uses) = kColdCallFirstUses;
}

constexpr Level kLandingOff = {glb::base_landing_speed, 0};
constexpr Level kLandingOn = {glb::max_landing_speed, 0};

// The catalogue in the page's order. Several items share a cell; the room decides which it holds.
constexpr ShopItem kItems[] = {
    {obj::ShopItemDedazirav, u"DEDAZIRAV", 80, u"Rewire electronic devices", 0, 0, spr::Sprite398, false, kNone,
     Rule::Ownership, glb::dedazirav_owned, ReadBack::Copy, kZero, kOne, TakeBack::Never, nullptr,
     u"Reconnect any electronic device to another.", kNone},
    {obj::ShopItemDarodire, u"DARODIRE", 130, u"Rewire secure circuits", 0, 1, spr::Sprite397, false, kNone,
     Rule::Ownership, glb::darodire_owned, ReadBack::Copy, kZero, kOne, TakeBack::WhenOn, nullptr,
     u"Enables Dedazirav on protected circuits, when placed on the circuit box.", kNone},
    {obj::ShopItemDropshot, u"DROPSHOT", 150, u"Land silently from any height", 0, 2, spr::Sprite391, true, kNone,
     Rule::Ownership, glb::safe_landing_speed, ReadBack::IsOn, kLandingOff, kLandingOn, TakeBack::WhenOn, nullptr,
     u"Land on your feet instead of your face, which tends to be quieter.", kNone},
    {obj::ShopItemVodivarudo, u"VODIVARUDO", 400, u"Some incoming shots miss", 1, 0, spr::Sprite393, true, kNone,
     Rule::Ownership, glb::vodivarudo_owned, ReadBack::NotOff, kZero, kOne, TakeBack::WhenAboveOff, nullptr,
     u"Strong magnetic field increases the chance incoming shots will miss.", kNone},
    {obj::ShopItemZozezazedez, u"ZOZEZAZEDEZ", 500, u"Muffle breaking glass", 1, 1, spr::Sprite656, true,
     rm::TrialZozezazedezLaptop, Rule::Ownership, glb::zozezazedez_owned, ReadBack::Copy, kZero, kOne,
     TakeBack::WhenOn, nullptr, u"Silences the noise when you break a window.", kNone},
    {obj::ShopItemRuduzezer, u"RUDUZEZER", 220, u"Distract guards", 1, 1, spr::Sprite390, true, rm::TrialRuduzezer,
     Rule::Ownership, glb::ruduzezer_owned, ReadBack::Copy, kZero, kOne, TakeBack::WhenOn, nullptr,
     u"Place one, then set it off to attract the nearest guard.", kNone},
    {obj::ShopItemZevizovore, u"ZEVIZOVORE", 600, u"Boobytrap electronics", 1, 2, spr::Sprite395, true,
     rm::TrialZevizovore, Rule::Ownership, glb::zevizovore_owned, ReadBack::NotOff, kMinusOne, kOne,
     TakeBack::WhenAboveOff, nullptr, u"Connect a power socket to another device to electrify it.", kNone},
    {obj::ShopItemLongshot, u"LONGSHOT", 900, u"Rewire enemy guns", 2, 0, spr::Sprite486, true, rm::TrialDezedavi,
     Rule::OwnershipAfterPage, glb::dezedavi_owned, ReadBack::NotOff, kZero, kOne, TakeBack::WhenOn, nullptr,
     u"Dedazirav enemy guns. When triggered, they fire. When fired, they trigger their target instead.", kNone},
    {obj::ShopItemResolver, u"RESOLVER", 1000, u"Handgun", 2, 1, spr::Sprite390, true, rm::TrialHandgun,
     Rule::Ownership, glb::handgun_owned, ReadBack::Copy, kZero, kOne, TakeBack::WhenOn, firstRounds, nullptr,
     txt::ShopResolverHint},
    {obj::ShopItemColdCall, u"COLD CALL", 500, u"Remote Activator", 2, 2, spr::Sprite445, true, kNone,
     Rule::OwnershipAfterPage, glb::cold_call_owned, ReadBack::NotOff, kMinusOne, kOne, TakeBack::WhenAboveOff,
     firstUses, nullptr, kNone},
    {obj::ShopItemBattery, u"BATTERY", 150, nullptr, 3, 0, spr::Sprite658, false, kNone, Rule::Battery, kNone,
     ReadBack::NotOwned, kZero, kOne, TakeBack::Never, nullptr,
     u"The Zozezazedez, Zevizovore and Dezedavi all drain this charge.", kNone},
    {obj::ShopItemClip, u"6-ROUND CLIP", 250, nullptr, 3, 1, spr::Sprite390, false, kNone, Rule::Clip, kNone,
     ReadBack::NotOwned, kZero, kOne, TakeBack::Never, nullptr, u"Ammo is expensive - and illegal - due to the gun ban.",
     kNone},
    {obj::ShopItemSellBattery, u"SELL A BATTERY", 150, nullptr, 3, 1, spr::Sprite658, true, kNone, Rule::SellBattery,
     kNone, ReadBack::Owned, kZero, kOne, TakeBack::Never, nullptr, u"Sell a battery for a full refund.", kNone},
    {obj::ShopItemDevedidaviza, u"DEVEDIDAVIZA", 8000, u"Kick down doors", 3, 2, spr::Sprite396, true, kNone,
     Rule::Ownership, glb::devedidaviza_owned, ReadBack::Copy, kZero, kOne, TakeBack::WhenOn, nullptr,
     u"Opens any conventional door, but not politely.", kNone},
    {obj::ShopItemDidudevora, u"DIDUDEVORA", 700, u"Link different circuits", 0, 2, spr::Sprite394, true,
     rm::TrialDidudevora, Rule::Ownership, glb::didudevora_owned, ReadBack::NotOff, kMinusOne, kOne,
     TakeBack::WhenAboveOff, nullptr, nullptr, kNone},
    {obj::ShopItemVorozadu, u"VOROZADU", 0.99, u"Projectile Trousers", 0, 0, spr::Sprite399, false, kNone,
     Rule::PageOnly, kNone, ReadBack::Owned, kZero, kOne, TakeBack::Never, nullptr, nullptr, kNone},
    {obj::ShopItemSlapstick, u"SLAPSTICK", 0.99, u"Adhesive Climbing Gloves", 0, 1, spr::Sprite392, false, kNone,
     Rule::PageOnly, kNone, ReadBack::Owned, kZero, kOne, TakeBack::Never, nullptr, nullptr, kNone},
    {obj::ShopItemVovezivido, u"VOVEZIVIDO", 0.99, u"Slow-Falling Trenchcoat", 0, 2, spr::Sprite391, false, kNone,
     Rule::PageOnly, kNone, ReadBack::Owned, kZero, kOne, TakeBack::Never, nullptr, nullptr, kNone},
};

// The three items without a place on the page: a name, a price, a description and the global.
struct UnplacedItem
{
    int32_t object;
    const char16_t* name;
    double price;
    int32_t owned;
};
constexpr UnplacedItem kUnplaced[] = {
    {obj::ShopItemScannerBypass, u"Hand Scanner Bypass", 84300, glb::scanner_bypass_owned},
    {obj::ShopItemJumpBoost, u"Rorurirovaziv Jump Boost", 800, glb::jump_boost_owned},
    {obj::ShopItemChargeTimeReduction, u"Rorurirovaziv Charge Time Reduction", 500, glb::charge_time_reduction_owned},
};

template <class Row, size_t N> const Row& rowOf(const Row (&rows)[N], Self self)
{
    for (const Row& row : rows) {
        if (row.object == self.object())
            return row;
    }
    VUDAD_ASSERT_MSG(false, "a shop item's object has a row");
    return rows[0];
}

std::u16string units(double batteries)
{
    return frontend::shown(Value::from_real(batteries * global(glb::charge_units_per_battery).real()));
}

// "Current gadget charge: <units, rounded> / <capacity in units>".
std::u16string chargeText()
{
    const double charged = gml::round(global(glb::gadget_charge).real() * global(glb::charge_units_per_battery).real());
    return kChargePrefix + frontend::shown(Value::from_real(charged)) + kChargeOf +
           units(global(glb::charge_capacity).real());
}

void hover(Self self, const ShopItem& item)
{
    if (item.hint)
        shop_item_hover(self, text(item.hint));
    else if (item.hintText != kNone)
        shop_item_hover(self, Value::from_cstring(game::storyText(item.hintText)));
}

Value ownedAtCreate(const ShopItem& item)
{
    switch (item.readBack) {
    case ReadBack::Copy:
        return global(item.owned).value();
    case ReadBack::NotOff:
        return Value::from_int(!equal(global(item.owned).value(), levelValue(item.off)));
    case ReadBack::IsOn:
        return Value::from_int(equal(global(item.owned).value(), levelValue(item.on)));
    case ReadBack::Owned:
        return Value::from_int(1);
    case ReadBack::NotOwned:
        break;
    }
    return Value::from_int(0);
}

void ownershipRule(Self self, const ShopItem& item)
{
    Var gadget = global(item.owned);
    const Value off = levelValue(item.off);
    if (equals(self[var::item_owned], 1)) {
        if (equal(gadget.value(), off)) {
            gadget = levelValue(item.on);
            if (item.onBought)
                item.onBought();
        }
    } else if (equals(self[var::item_owned], 0)) {
        const bool on = item.takeBack == TakeBack::WhenOn && equal(gadget.value(), levelValue(item.on));
        const bool aboveOff = item.takeBack == TakeBack::WhenAboveOff && gadget.real() > off.to_real();
        if (on || aboveOff)
            gadget = off;
    }
    hover(self, item);
}

void batteryRule(Self self, const ShopItem& item)
{
    if (equals(self[builtin::visible], 1) && !gadget_charge_user_owned())
        self[builtin::visible] = 0;
    if (equals(self[builtin::visible], 0))
        return;
    if (global(glb::gadget_charge).real() >= global(glb::charge_capacity).real()) {
        self[var::item_owned] = 1;
        self[kWasFull] = 1;
        global(glb::gadget_charge) = global(glb::charge_capacity);
        self[var::item_description] = kFullyCharged;
    } else {
        // Full, the flag stands for "Owned"; only a flag the draw raised since is a purchase.
        if (equals(self[var::item_owned], 1) && !equals(self[kWasFull], 1))
            global(glb::gadget_charge) += 1 / global(glb::charge_units_per_battery).real();
        self[kWasFull] = 0;
        self[var::item_description] = chargeText();
        self[var::item_owned] = 0;
    }
    hover(self, item);
}

void sellBatteryRule(Self self, const ShopItem& item)
{
    self[var::item_description] = chargeText();
    const Self battery = first(obj::ShopItemBattery);
    const bool hide = global(glb::gadget_charge).real() <= 0 || !equals(global(glb::level_state_act_three_1), 1) ||
                      !equals(battery[builtin::visible], 1);
    self[builtin::visible] = hide ? 0 : 1;
    if (equals(self[builtin::visible], 0))
        return;
    if (equals(self[var::item_owned], 0)) {
        global(glb::gadget_charge) -= 1 / global(glb::charge_units_per_battery).real();
        if (global(glb::gadget_charge).real() < 0)
            global(glb::gadget_charge) = 0;
        battery[var::item_owned] = 0;
        self[var::item_owned] = 1;
    }
    hover(self, item);
}

void clipRule(Self self, const ShopItem& item)
{
    if (equals(self[var::item_owned], 1)) {
        global(glb::bullets) += kClipRounds;
        self[var::item_owned] = 0;
    }
    self[builtin::visible] =
        global(glb::handgun_owned).truthy() && equals(first(obj::ShopItemResolver)[builtin::visible], 1) ? 1 : 0;
    hover(self, item);
    self[var::item_description] = kAmmoPrefix + frontend::shown(global(glb::bullets).value());
}

void shop_item_create(Self self)
{
    const ShopItem& item = rowOf(kItems, self);
    self[kItemName] = item.name;
    self[var::item_price] = item.price;
    if (item.description)
        self[var::item_description] = item.description;
    else if (item.rule == Rule::Clip)
        self[var::item_description] = kAmmoPrefix + frontend::shown(global(glb::bullets).value());
    else
        self[var::item_description] = kChargeAtCreate + units(global(glb::gadget_charge).real());
    self[var::item_row] = item.row;
    self[var::item_column] = item.column;
    self[var::item_icon] = game::sprite(item.icon);
    self[var::item_returnable] = item.returnable ? 1 : 0;
    self[var::trial_room] = item.trialRoom == kNone ? Value::from_string(u"") : game::room(item.trialRoom);
    self[var::item_owned] = ownedAtCreate(item);
    self[kWasFull] = 0;
    shop_screen_create(self);
}

void shop_item_step(Self self)
{
    const ShopItem& item = rowOf(kItems, self);
    switch (item.rule) {
    case Rule::Ownership:
        ownershipRule(self, item);
        break;
    case Rule::OwnershipAfterPage:
        shop_screen_step(self);
        ownershipRule(self, item);
        return;
    case Rule::Battery:
        batteryRule(self, item);
        break;
    case Rule::SellBattery:
        sellBatteryRule(self, item);
        break;
    case Rule::Clip:
        clipRule(self, item);
        break;
    case Rule::PageOnly:
        break;
    }
    shop_screen_step(self);
}

void unplaced_item_create(Self self)
{
    const UnplacedItem& item = rowOf(kUnplaced, self);
    self[kItemName] = item.name;
    self[var::item_price] = item.price;
    self[var::item_description] = kRemoteTool;
    self[var::item_owned] = global(item.owned);
}

void unplaced_item_step(Self self)
{
    const UnplacedItem& item = rowOf(kUnplaced, self);
    if (equals(self[var::item_owned], 1) && equals(global(item.owned), 0))
        global(item.owned) = 1;
}

// Every item's create; the step of those with rules of their own; the unplaced items' two.
constexpr size_t eventCount()
{
    size_t events = 2 * std::size(kUnplaced);
    for (const ShopItem& item : kItems)
        events += 1 + (item.rule != Rule::PageOnly);
    return events;
}

constexpr std::array<ObjectEvent, eventCount()> itemEvents()
{
    std::array<ObjectEvent, eventCount()> events{};
    size_t next = 0;
    for (const ShopItem& item : kItems) {
        events[next++] = {item.object, EventType::Create, 0, game::event<shop_item_create>};
        if (item.rule != Rule::PageOnly)
            events[next++] = {item.object, EventType::Step, EventSub::NormalStep, game::event<shop_item_step>};
    }
    for (const UnplacedItem& item : kUnplaced) {
        events[next++] = {item.object, EventType::Create, 0, game::event<unplaced_item_create>};
        events[next++] = {item.object, EventType::Step, EventSub::NormalStep, game::event<unplaced_item_step>};
    }
    return events;
}

constexpr auto kShopItemEvents = itemEvents();

} // namespace

const ObjectEventList kShopItemEventList = kShopItemEvents;

} // namespace story
