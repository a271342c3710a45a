// The shop's items in the story area's hubs: the owned flag read back at create, each item's rule
// that turns it into the gadget's global at the next step, and the consumables' own rules. A
// purchase or return is what the draw does to the owned flag (78); the clicks themselves are the
// shop page's test.
#include <functional>
#include <vector>

#include "tests/game/story/hub/shop_run.h"

namespace vtest {
namespace {

using game::first;
using game::global;
namespace builtin = gml::builtin;

class ShopItems : public ShopRun
{
protected:
    static void own(int32_t item, int owned) { first(item)[var::item_owned] = owned; }
    static int owned(int32_t item) { return first(item).integer(var::item_owned); }
    static std::u16string description(int32_t item) { return first(item).text(var::item_description); }
    static bool shownItem(int32_t item) { return first(item).truthy(builtin::visible); }
};

// The owned flags read back from the globals, and each gadget's global set at the step after a
// purchase and taken back at the step after a return (DEDAZIRAV never).
TEST_F(ShopItems, AnItemsGlobalFollowsItsOwnedFlagAtTheNextStep)
{
    ASSERT_TRUE(runStages(obj::ShopScreen, {
        {0, "a campaign",
         [] {
             global(glb::zevizovore_owned) = 1;
             global(glb::didudevora_owned) = 1;
             global(glb::cold_call_owned) = 1;
             global(glb::cold_call_uses) = 0;
             global(glb::vodivarudo_owned) = 60;
             global(glb::dezedavi_owned) = 1;
         }},
        {1, "read back",
         [] {
             for (int32_t item : {obj::ShopItemZevizovore, obj::ShopItemDidudevora, obj::ShopItemColdCall,
                                  obj::ShopItemVodivarudo, obj::ShopItemLongshot})
                 EXPECT_EQ(owned(item), 1) << item;
             for (int32_t item : {obj::ShopItemDedazirav, obj::ShopItemResolver, obj::ShopItemZozezazedez,
                                  obj::ShopItemDarodire, obj::ShopItemDevedidaviza})
                 EXPECT_EQ(owned(item), 0) << item;
             EXPECT_EQ(owned(obj::ShopItemSellBattery), 1);
         }},
        {2, "bought and returned",
         [] {
             own(obj::ShopItemDedazirav, 1);
             own(obj::ShopItemResolver, 1);
             own(obj::ShopItemDarodire, 1);
             for (int32_t item : {obj::ShopItemZevizovore, obj::ShopItemDidudevora, obj::ShopItemColdCall,
                                  obj::ShopItemVodivarudo, obj::ShopItemLongshot})
                 own(item, 0);
         }},
        {3, "the globals follow",
         [] {
             EXPECT_EQ(global(glb::dedazirav_owned).integer(), 1);
             EXPECT_EQ(global(glb::handgun_owned).integer(), 1);
             EXPECT_EQ(global(glb::bullets).integer(), 6);
             EXPECT_EQ(global(glb::darodire_owned).integer(), 1);
             for (int32_t gadget : {glb::zevizovore_owned, glb::didudevora_owned, glb::cold_call_owned})
                 EXPECT_EQ(global(gadget).integer(), -1) << gadget;
             EXPECT_EQ(global(glb::vodivarudo_owned).integer(), 0);
             EXPECT_EQ(global(glb::dezedavi_owned).integer(), 0);
             EXPECT_EQ(global(glb::cold_call_uses).integer(), 0);
         }},
        {4, "DEDAZIRAV and the RESOLVER handed back, COLD CALL bought",
         [] {
             own(obj::ShopItemDedazirav, 0);
             own(obj::ShopItemResolver, 0);
             own(obj::ShopItemColdCall, 1);
         }},
        {5, "DEDAZIRAV kept, the rounds kept, COLD CALL's first use",
         [] {
             EXPECT_EQ(global(glb::dedazirav_owned).integer(), 1);
             EXPECT_EQ(global(glb::handgun_owned).integer(), 0);
             EXPECT_EQ(global(glb::bullets).integer(), 6);
             EXPECT_EQ(global(glb::cold_call_owned).integer(), 1);
             EXPECT_EQ(global(glb::cold_call_uses).integer(), 1);
             global(glb::bullets) = 2;
             global(glb::cold_call_uses) = 3;
             own(obj::ShopItemResolver, 1);
             own(obj::ShopItemColdCall, 0);
         }},
        {6, "COLD CALL returned", [] { own(obj::ShopItemColdCall, 1); }},
        {7, "the RESOLVER again: no rounds; COLD CALL again: its uses kept",
         [] {
             EXPECT_EQ(global(glb::handgun_owned).integer(), 1);
             EXPECT_EQ(global(glb::bullets).integer(), 2);
             EXPECT_EQ(global(glb::cold_call_uses).integer(), 3);
         }},
    }));
}

// The BATTERY shows charge in units of a quarter battery, fills up to the capacity and hides
// without a gadget that uses charge; SELL A BATTERY stands with it once mission 1195 is done and
// charge is left, pays the price back and takes a unit, never below 0.
TEST_F(ShopItems, BatteryChargeIsBoughtAndSoldByTheUnit)
{
    // The bottom row's buttons reach below the top of the hub's button row (Y + 197): the
    // release stays above it.
    const double sellX = itemX(1) + 175, sellY = itemY(3) + 5;
    ASSERT_TRUE(runStages(obj::ShopScreen, {
        {0, "ZOZEZAZEDEZ owned, full", [] { global(glb::zozezazedez_owned) = 1; }},
        {1, "the create's text", [] { EXPECT_EQ(description(obj::ShopItemBattery), u"Current gadget charge:4"); }},
        {3, "full: owned",
         [this] {
             EXPECT_EQ(description(obj::ShopItemBattery), u"Fully charged.");
             EXPECT_EQ(owned(obj::ShopItemBattery), 1);
             const Drawn* label = textAt(itemX(0) + 175, itemY(3) + 20);
             ASSERT_NE(label, nullptr);
             EXPECT_EQ(label->text, u"Owned");
             EXPECT_FALSE(shownItem(obj::ShopItemSellBattery));
             global(glb::charge_capacity) = 1.5;
         }},
        {5, "room for two units; the flag of the full step bought none",
         [] {
             EXPECT_EQ(description(obj::ShopItemBattery), u"Current gadget charge: 4 / 6");
             EXPECT_EQ(owned(obj::ShopItemBattery), 0);
             own(obj::ShopItemBattery, 1);
         }},
        {6, "one unit bought",
         [] {
             EXPECT_DOUBLE_EQ(global(glb::gadget_charge).real(), 1.25);
             EXPECT_EQ(description(obj::ShopItemBattery), u"Current gadget charge: 5 / 6");
             EXPECT_FALSE(shownItem(obj::ShopItemSellBattery));
             global(glb::level_state_act_three_1) = 1;
             global(glb::cash) = 0;
         }},
        {8, "sold through its button",
         [&] {
             EXPECT_TRUE(shownItem(obj::ShopItemSellBattery));
             EXPECT_EQ(description(obj::ShopItemSellBattery), u"Current gadget charge: 5 / 6");
             EXPECT_EQ(first(obj::ShopItemSellBattery).text(var::price_label), u"Return: $150");
             mouseAt(sellX, sellY);
             click();
         }},
        {14, "a unit less, 150 paid",
         [] {
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), 150);
             EXPECT_DOUBLE_EQ(global(glb::gadget_charge).real(), 1);
             EXPECT_EQ(owned(obj::ShopItemSellBattery), 1);
             global(glb::gadget_charge) = 0.1;
             own(obj::ShopItemSellBattery, 0);
         }},
        {15, "never below 0",
         [] {
             EXPECT_DOUBLE_EQ(global(glb::gadget_charge).real(), 0);
             global(glb::gadget_charge) = 0.5;
         }},
        {16, "the last charge gadget gone",
         [] {
             EXPECT_TRUE(shownItem(obj::ShopItemSellBattery));
             global(glb::zozezazedez_owned) = 0;
             own(obj::ShopItemZozezazedez, 0);
         }},
        {18, "both hidden",
         [] {
             EXPECT_FALSE(shownItem(obj::ShopItemBattery));
             EXPECT_FALSE(shownItem(obj::ShopItemSellBattery));
         }},
    }));
}

// The clip stands only while the RESOLVER is owned and shown; each purchase adds 6 rounds.
TEST_F(ShopItems, TheClipAddsSixRoundsWhileTheHandgunIsOwned)
{
    ASSERT_TRUE(runStages(obj::ShopScreen, {
        {0, "no handgun", [] { global(glb::bullets) = 6; }},
        {2, "hidden", [] {
             EXPECT_FALSE(shownItem(obj::ShopItemClip));
             global(glb::handgun_owned) = 1;
             own(obj::ShopItemResolver, 1);
         }},
        {3, "shown",
         [] {
             EXPECT_TRUE(shownItem(obj::ShopItemClip));
             EXPECT_EQ(description(obj::ShopItemClip), u"Current ammo: 6");
             own(obj::ShopItemClip, 1);
         }},
        {4, "bought",
         [] {
             EXPECT_EQ(global(glb::bullets).integer(), 12);
             EXPECT_EQ(owned(obj::ShopItemClip), 0);
             EXPECT_EQ(description(obj::ShopItemClip), u"Current ammo: 12");
             own(obj::ShopItemClip, 1);
         }},
        {5, "again",
         [] {
             EXPECT_EQ(global(glb::bullets).integer(), 18);
             first(obj::ShopItemResolver)[builtin::visible] = 0;
         }},
        {6, "hidden with the RESOLVER", [] { EXPECT_FALSE(shownItem(obj::ShopItemClip)); }},
    }));
}

// The second hub's items: DROPSHOT switches the landing speed between 12 and 22 and reads its
// flag back from 22; the three pieces of equipment the player always has read "Owned" for good.
TEST_F(ShopItems, DropshotSwitchesTheLandingSpeedAndTheEquipmentIsOwned)
{
    ASSERT_TRUE(runStages(obj::ShopScreen, {
        {2, "a new game",
         [] {
             EXPECT_EQ(owned(obj::ShopItemDropshot), 0);
             EXPECT_EQ(global(glb::safe_landing_speed).integer(), 12);
             for (int32_t item : {obj::ShopItemVorozadu, obj::ShopItemSlapstick, obj::ShopItemVovezivido}) {
                 EXPECT_EQ(owned(item), 1) << item;
                 EXPECT_EQ(first(item).text(var::price_label), u"Owned") << item;
             }
             EXPECT_EQ(first(obj::ShopItemVorozadu).text(var::item_description), u"Projectile Trousers");
             own(obj::ShopItemDropshot, 1);
         }},
        {3, "bought", [] {
             EXPECT_EQ(global(glb::safe_landing_speed).integer(), 22);
             own(obj::ShopItemDropshot, 0);
         }},
        {4, "returned", [] {
             EXPECT_EQ(global(glb::safe_landing_speed).integer(), 12);
             global(glb::safe_landing_speed) = 22;
             EXPECT_EQ(make(obj::ShopItemDropshot, 0, 0).integer(var::item_owned), 1);
         }},
    }, rm::StoryShopSecond));
}

// The three items without a place on the page keep only their global.
TEST_F(ShopItems, TheUnplacedItemsSetTheirGlobalWhenOwned)
{
    struct Unplaced
    {
        int32_t object;
        const char16_t* name;
        double price;
        int32_t owned;
    };
    const Unplaced items[] = {{obj::ShopItemScannerBypass, u"Hand Scanner Bypass", 84300, glb::scanner_bypass_owned},
                              {obj::ShopItemJumpBoost, u"Rorurirovaziv Jump Boost", 800, glb::jump_boost_owned},
                              {obj::ShopItemChargeTimeReduction, u"Rorurirovaziv Charge Time Reduction", 500,
                               glb::charge_time_reduction_owned}};
    ASSERT_TRUE(runStages(obj::ShopScreen, {
        {1, "made",
         [&] {
             for (const Unplaced& item : items) {
                 global(item.owned) = 0;
                 const game::Self made = make(item.object, 0, 0);
                 EXPECT_EQ(made.text(var::device_noun), item.name);
                 EXPECT_DOUBLE_EQ(made.real(var::item_price), item.price);
                 EXPECT_EQ(made.text(var::item_description), u"Remote Rewiring Tool");
                 EXPECT_EQ(made.integer(var::item_owned), 0);
                 made[var::item_owned] = 1;
             }
         }},
        {2, "owned", [&] {
             for (const Unplaced& item : items)
                 EXPECT_EQ(global(item.owned).integer(), 1) << item.object;
         }},
    }));
}

} // namespace
} // namespace vtest
