// The upgrades page: every upgrade item is a child of UpgradeScreen, one row of the table below.
// An item's level (119) is read back from its global at create; plus spends an upgrade point
// (1166) on a level, minus gives it back; the item's step turns the level into its global
// (base + scale x level), every step or when the level changed.
//   create      the row's text (91), row (144), top (356), level from the global, available
//               (78) 1; then 612 0, 736 35, the level rounded and raised to 0, 293 the level,
//               209 0
//   step        x, y from MenuFrame's anchor and the row (row 0's backing level with the offer
//               list's top); a release within 15 px of the plus (612) or minus (736) centre of
//               the last draw raises or lowers the level while
//               the item is available and shown; then the effect, an achievement when the
//               global reaches its top, availability from a shop item's owned flag
//   draw        backing, icon, filled and empty pips 20 px apart from x + 220, minus 60 px and
//               plus 95 px right of the last pip, the text centred over the item
#include <array>
#include <cmath>

#include "app/builtins.h"
#include "engine/platform/assertion.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr int32_t kNone = -1;
constexpr int32_t kLeftButton = 0;
constexpr double kPlusAtCreate = 0.0;
constexpr double kMinusRightOfPlusAtCreate = 35.0;
// A release counts when it lies less than this far from a button's centre on both axes.
constexpr double kButtonReach = 16.0;
// The draw, from the item's place.
constexpr double kBackingHalfWidth = 75.0;
constexpr double kBackingAbove = 42.0;
// The layout from MenuFrame's anchor: 110 px into the page area, rows 90 px apart. Rows placed
// 40 px below the page's top plus half an icon put the fifth row's backing under the hub's
// button row at every screen size (the buttons stand 197 px below the anchor, that backing
// ended 197 px plus half an icon below it); so the first row's backing starts level with the
// offer list's first panel, 20 px above the page's top, and the fifth ends 18 px above the
// buttons, whatever the icons' size.
constexpr double kIntoPage = 110.0;
constexpr double kOffersAbovePageTop = 20.0;
constexpr double kRowPitch = 90.0;
constexpr double kBackingBelow = 37.0;
constexpr double kBackingAlpha = 0.5;
constexpr double kIconMidpointFrom = 246.0;
constexpr double kFadedAlpha = 0.3;
constexpr double kActiveAlphaExtra = 0.7;
constexpr double kPipsFrom = 200.0;
constexpr double kPipPitch = 20.0;
constexpr double kMinusFrom = 240.0;
constexpr double kPlusFrom = 275.0;
constexpr double kTextBelowBoxTop = 5.0;
constexpr double kInactiveGrey = 100.0;
constexpr double kTextSeparationExtra = 3.0;
constexpr double kTextWrap = 150.0;

// The level's counters of the draw share their variables with the search counter and the
// circuit count; the active flag with text_box_hover's alpha; the text colour with MessageBox's.
constexpr int32_t kFilledPip = var::loop_i;
constexpr int32_t kEmptyPip = var::circuit_count;
constexpr int32_t kActive = var::hover_alpha;
constexpr int32_t kTextColour = var::message_color;
constexpr int32_t kText = var::device_noun;
constexpr int32_t kAvailable = var::item_owned;

// A number of the table: a global's value, or the number when the global is kNone.
struct Amount
{
    int32_t global;
    double number;
};

double amount(const Amount& a)
{
    return a.global == kNone ? a.number : global(a.global).real();
}

enum class Apply
{
    EveryStep,
    OnChange,
};

enum class Award
{
    None,
    OnReachingTop, // when the global reaches its top value in this step
    AtTop,         // every step the level stands at the top
};

struct Upgrade
{
    int32_t object;
    const char16_t* text;
    int32_t row;
    Amount top;
    // The effect: global := base + scale x level; the level at create is read back by the inverse.
    int32_t global;
    Amount base;
    double (*scale)();
    Apply apply;
    bool hiddenWithoutCharge;
    int32_t availableFrom; // the shop item whose owned flag makes the upgrade available
    Award award;
    const char16_t* achievement;
};

// Jump strength per level, landing speed per level, shot deflection per level.
constexpr double kStrengthPerLevel = 30;
constexpr double kLandingPerLevel = 5;
constexpr double kDeflectionPerLevel = 10;

double strengthScale()
{
    return kStrengthPerLevel;
}
double chargeTimeScale()
{
    return -global(glb::jump_charge_step).real();
}
double capacityScale()
{
    return 1 / global(glb::charge_units_per_battery).real();
}
double landingScale()
{
    return kLandingPerLevel;
}
double levelScale()
{
    return 1;
}
double vodivarudoScale()
{
    return kDeflectionPerLevel;
}

constexpr Upgrade kUpgrades[] = {
    {obj::UpgradeJumpStrength, u"VOROZADU#JUMP STRENGTH#Increases both speed and distance travelled.", 0, {kNone, 10},
     glb::leap_speed_per_second, {kNone, 540}, strengthScale, Apply::EveryStep, false, kNone, Award::OnReachingTop,
     u"VorozaduStrength"},
    {obj::UpgradeChargeTime, u"VOROZADU#CHARGE-UP TIME#Charge a full strength jump more quickly.", 1,
     {glb::jump_charge_levels, 0}, glb::jump_charge_time, {glb::jump_charge_time_base, 0}, chargeTimeScale,
     Apply::EveryStep, false, kNone, Award::AtTop, u"VorozaduChargeTime"},
    {obj::UpgradeCapacity, u"POWER CAPACITY#Store more charge for your gadgets.", 2, {kNone, 8}, glb::charge_capacity,
     {kNone, 1}, capacityScale, Apply::OnChange, true, kNone, Award::OnReachingTop, u"BatteryCharge"},
    {obj::UpgradeDropshot, u"DROPSHOT#Land quietly when falling from greater heights.", 2, {kNone, 2},
     glb::safe_landing_speed, {kNone, 12}, landingScale, Apply::OnChange, false, kNone, Award::None, nullptr},
    {obj::UpgradeDidudevora, u"DIDUDEVORA#Upgrade to find 50% more Didudevora batteries.", 3, {kNone, 4},
     glb::didudevora_level, {kNone, 0}, levelScale, Apply::OnChange, false, obj::ShopItemDidudevora, Award::None,
     nullptr},
    {obj::UpgradeColdCall, u"COLD CALL#Upgrade to find 50% more Cold Call batteries.", 4, {kNone, 4},
     glb::cold_call_level, {kNone, 0}, levelScale, Apply::OnChange, false, obj::ShopItemColdCall, Award::None, nullptr},
    {obj::UpgradeVodivarudo, u"VODIVARUDO#Increase the chance that incoming shots will miss.", 4, {kNone, 5},
     glb::vodivarudo_owned, {kNone, 10}, vodivarudoScale, Apply::OnChange, false, obj::ShopItemVodivarudo,
     Award::None, nullptr},
};

const Upgrade& upgradeOf(Self self)
{
    for (const Upgrade& upgrade : kUpgrades) {
        if (upgrade.object == self.object())
            return upgrade;
    }
    VUDAD_ASSERT_MSG(false, "an upgrade item's object has a row");
    return kUpgrades[0];
}

double effectOf(const Upgrade& upgrade, double level)
{
    return amount(upgrade.base) + upgrade.scale() * level;
}

bool nearButton(Self self, int32_t button)
{
    return std::abs(self.real(button) - frontend::mouseX()) < kButtonReach &&
           std::abs(self.real(builtin::y) - frontend::mouseY()) < kButtonReach;
}

void layOut(Self self)
{
    const Self frame = first(obj::MenuFrame);
    self[builtin::x] = gml::floor(frame.real(builtin::x) - frame.real(var::page_left_reach) + kIntoPage +
                                  self.real(builtin::sprite_width) / 2);
    self[builtin::y] = gml::floor(frame.real(builtin::y) - frame.real(var::offers_top_reach) - kOffersAbovePageTop +
                                  kBackingAbove + kRowPitch * self.real(var::item_row));
}

// Raise, then lower, in the same release: the two buttons stand too far apart for one to hit both.
void takeClick(Self self)
{
    // A hidden page's buttons keep the places of their last draw; they take no clicks.
    if (!gml::mouse_check_button_released(kLeftButton).is_true() || !equals(self[kAvailable], 1) ||
        !equals(self[builtin::visible], 1))
        return;
    const double level = self.real(var::upgrade_level);
    if (global(glb::upgrade_points).real() > 0 && level < self.real(var::upgrade_top_level) &&
        nearButton(self, var::plus_button_x)) {
        self[var::upgrade_level] = level + 1;
        global(glb::upgrade_points) -= 1;
        gml::sound_play(game::sound(snd::MenuClick));
    }
    if (self.real(var::upgrade_level) > 0 && nearButton(self, var::minus_button_x)) {
        self[var::upgrade_level] = self.real(var::upgrade_level) - 1;
        global(glb::upgrade_points) += 1;
        gml::sound_play(game::sound(snd::MessageClick));
    }
}

void upgrade_screen_step(Self self)
{
    layOut(self);
    takeClick(self);
}

void effect(Self self, const Upgrade& upgrade)
{
    Var target = global(upgrade.global);
    const double level = self.real(var::upgrade_level);
    const double topValue = effectOf(upgrade, amount(upgrade.top));
    self[var::at_top] = target.real() == topValue ? 1 : 0;
    if (upgrade.hiddenWithoutCharge && !gadget_charge_user_owned())
        self[builtin::visible] = 0;
    if (upgrade.apply == Apply::EveryStep) {
        target = effectOf(upgrade, level);
    } else if (level != self.real(var::upgrade_applied_level)) {
        self[var::upgrade_applied_level] = level;
        target = effectOf(upgrade, level);
    }
    const bool reached = upgrade.award == Award::OnReachingTop && target.real() == topValue &&
                         equals(self[var::at_top], 0);
    const bool atTop = upgrade.award == Award::AtTop && level == amount(upgrade.top);
    if (reached || atTop)
        game::achievement_award(self, text(upgrade.achievement));
    if (upgrade.availableFrom != kNone)
        self[kAvailable] = first(upgrade.availableFrom)[var::item_owned];
}

void upgrade_screen_create(Self self);

void upgrade_item_create(Self self)
{
    const Upgrade& upgrade = upgradeOf(self);
    self[kText] = upgrade.text;
    self[var::item_row] = upgrade.row;
    self[var::upgrade_top_level] = amount(upgrade.top);
    self[var::upgrade_level] = (global(upgrade.global).real() - amount(upgrade.base)) / upgrade.scale();
    self[kAvailable] = 1;
    upgrade_screen_create(self);
}

void upgrade_screen_create(Self self)
{
    self[var::plus_button_x] = kPlusAtCreate;
    self[var::minus_button_x] = self.real(var::plus_button_x) + kMinusRightOfPlusAtCreate;
    // A level read back by division can miss its whole number by a rounding error (the charge-up
    // time's 0.9999999999999994): it would draw no pip and let plus pass the top.
    self[var::upgrade_level] = gml::round(self.real(var::upgrade_level));
    if (self.real(var::upgrade_level) < 0)
        self[var::upgrade_level] = 0;
    self[var::upgrade_applied_level] = self[var::upgrade_level];
    self[kActive] = 0;
}

void upgrade_item_step(Self self)
{
    upgrade_screen_step(self);
    effect(self, upgradeOf(self));
}

void drawPips(Self self, double x, double y, double alpha)
{
    self[kFilledPip] = 1;
    while (self.real(kFilledPip) <= self.real(var::upgrade_level)) {
        draw_sprite(game::sprite(spr::Sprite385).as_sprite(), 0, x + kPipsFrom + kPipPitch * self.real(kFilledPip), y);
        self[kFilledPip] = self.real(kFilledPip) + 1;
    }
    self[kEmptyPip] = self[kFilledPip];
    while (self.real(kEmptyPip) <= self.real(var::upgrade_top_level)) {
        draw_sprite_ext(game::sprite(spr::Sprite386).as_sprite(), 0, x + kPipsFrom + kPipPitch * self.real(kEmptyPip),
                        y, 1.0, 1.0, 0.0, frontend::colorOf(colours::c_white), alpha);
        self[kEmptyPip] = self.real(kEmptyPip) + 1;
    }
}

void upgrade_screen_draw(Self self)
{
    if (equals(global(glb::upgrade_points), 0))
        self[kActive] = 0;
    else
        self[kActive] = self[kAvailable];
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    const double alpha = kFadedAlpha + kActiveAlphaExtra * self.real(kActive);
    frontend::setColor(colours::c_black);
    draw_set_alpha(kBackingAlpha);
    frontend::fillRectangle(x - kBackingHalfWidth, y - kBackingAbove, x + kBackingHalfWidth, y + kBackingBelow);
    draw_sprite_ext(self[builtin::sprite_index].value().as_sprite(), 0,
                    (self.real(builtin::bbox_right) + x + kIconMidpointFrom) / 2, y, 1.0, 1.0, 0.0,
                    frontend::colorOf(colours::c_white), alpha);
    drawPips(self, x, y, alpha);
    self[var::minus_button_x] = x + kMinusFrom + kPipPitch * self.real(kEmptyPip);
    self[var::plus_button_x] = x + kPlusFrom + kPipPitch * self.real(kEmptyPip);
    if (self.real(var::upgrade_level) > 0)
        draw_sprite(game::sprite(spr::Sprite786).as_sprite(), 0, self.real(var::minus_button_x), y);
    if (equals(self[kActive], 1)) {
        draw_sprite(game::sprite(spr::Sprite387).as_sprite(), 0, self.real(var::plus_button_x), y);
        self[kTextColour] = colours::c_white;
    } else {
        self[kTextColour] = gml::make_color_rgb(kInactiveGrey, kInactiveGrey, kInactiveGrey);
    }
    upgrade_text_draw(self, self[builtin::x].value(), Value::from_real(self.real(builtin::bbox_top) + kTextBelowBoxTop),
                      self[kText].value(), self[kTextColour].value());
}

constexpr ObjectEvent kFamilyEvents[] = {
    {obj::UpgradeScreen, EventType::Create, 0, game::event<upgrade_screen_create>},
    {obj::UpgradeScreen, EventType::Step, EventSub::NormalStep, game::event<upgrade_screen_step>},
    {obj::UpgradeScreen, EventType::Draw, 0, game::event<upgrade_screen_draw>},
};

constexpr size_t eventCount()
{
    return std::size(kFamilyEvents) + 2 * std::size(kUpgrades);
}

constexpr std::array<ObjectEvent, eventCount()> upgradeEvents()
{
    std::array<ObjectEvent, eventCount()> events{};
    size_t next = 0;
    for (const ObjectEvent& event : kFamilyEvents)
        events[next++] = event;
    for (const Upgrade& upgrade : kUpgrades) {
        events[next++] = {upgrade.object, EventType::Create, 0, game::event<upgrade_item_create>};
        events[next++] = {upgrade.object, EventType::Step, EventSub::NormalStep, game::event<upgrade_item_step>};
    }
    return events;
}

constexpr auto kUpgradeEvents = upgradeEvents();

} // namespace

UpgradeReach upgrade_reach(int32_t upgradeObject)
{
    for (const Upgrade& upgrade : kUpgrades) {
        if (upgrade.object == upgradeObject)
            return {upgrade.global, effectOf(upgrade, 0), effectOf(upgrade, amount(upgrade.top))};
    }
    return {kNone, 0, 0};
}

void upgrade_text_draw(Self, const Value& x, const Value& y, const Value& text, const Value& colour)
{
    const std::u16string shownText = frontend::shown(text);
    if (shownText.empty())
        return;
    frontend::setFont(fnt::Font3);
    draw_set_halign(frontend::kAlignCentre);
    frontend::setColor(colour);
    draw_set_alpha(1.0);
    draw_text_ext(x.to_real(), y.to_real(), shownText, frontend::textMeasure().separation + kTextSeparationExtra,
                  kTextWrap);
    draw_set_halign(frontend::kAlignLeft);
}

const ObjectEventList kUpgradeEventList = kUpgradeEvents;

} // namespace story
