// The upgrades page in the story area's hubs: where a row stands and what it draws, plus and
// minus within 15 px of their centres, each upgrade's global and achievement, and availability.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/builtins.h"
#include "tests/game/story/hub/shop_run.h"

namespace vtest {
namespace {

using game::first;
using game::global;
namespace builtin = gml::builtin;

constexpr int32_t kWhite = 0xFFFFFF;

bool unlocked(const char16_t* achievement)
{
    return gml::steam_get_achievement(game::Value::from_cstring(achievement)).to_real() != 0;
}

class Upgrades : public ShopRun
{
protected:
    // A click whose release lands at that place, acted on by the step four frames later.
    void clickAt(double x, double y)
    {
        mouseAt(x, y);
        click();
    }
    static double level(int32_t upgrade) { return first(upgrade).real(var::upgrade_level); }
    // The plus and minus centres of a row whose top level is `top`.
    static double minusX(int top) { return upgradeX() + 240 + 20 * (top + 1); }
    static double plusX(int top) { return minusX(top) + 35; }
    std::vector<const Drawn*> spritesAtRow(int32_t sprite, int row) const
    {
        std::vector<const Drawn*> found;
        for (const Drawn* drawn : sprites(sprite)) {
            if (drawn->y1 == upgradeY(row))
                found.push_back(drawn);
        }
        return found;
    }
};

// A new game: JUMP STRENGTH's row with its backing, icon, ten empty pips, plus and text; the one
// point spent (a filled pip, minus, no plus, the text grey and the rest faded) and given back.
TEST_F(Upgrades, ANewGamesPointMovesOntoAnUpgradeAndBack)
{
    const double x = upgradeX(), y = upgradeY(0);
    ASSERT_TRUE(runStages(obj::UpgradeScreen, {
        {3, "level 0, one point",
         [&] {
             EXPECT_DOUBLE_EQ(first(obj::UpgradeJumpStrength).real(builtin::x), x);
             EXPECT_DOUBLE_EQ(first(obj::UpgradeJumpStrength).real(builtin::y), y);
             for (int32_t upgrade : {obj::UpgradeJumpStrength, obj::UpgradeChargeTime, obj::UpgradeCapacity,
                                     obj::UpgradeDidudevora, obj::UpgradeVodivarudo})
                 EXPECT_DOUBLE_EQ(level(upgrade), 0) << upgrade;
             ASSERT_EQ(rectangles(x - 75, y - 42, x + 75, y + 37).size(), 1u);
             EXPECT_DOUBLE_EQ(rectangles(x - 75, y - 42, x + 75, y + 37)[0]->alpha, 0.5);
             const std::vector<const Drawn*> empty = spritesAtRow(spr::Sprite386, 0);
             ASSERT_EQ(empty.size(), 10u);
             EXPECT_DOUBLE_EQ(empty[0]->x1, x + 220);
             EXPECT_DOUBLE_EQ(empty[9]->x1, x + 400);
             EXPECT_DOUBLE_EQ(empty[0]->alpha, 1);
             EXPECT_TRUE(spritesAtRow(spr::Sprite786, 0).empty());
             ASSERT_EQ(spritesAtRow(spr::Sprite387, 0).size(), 1u);
             EXPECT_DOUBLE_EQ(spritesAtRow(spr::Sprite387, 0)[0]->x1, plusX(10));
             const std::vector<const Drawn*> icons = spritesAtRow(spr::Sprite399, 0);
             ASSERT_EQ(icons.size(), 1u);
             EXPECT_DOUBLE_EQ(icons[0]->x1, (x + 47 + x + 246) / 2);
             const Drawn* words = text(u"VOROZADU#JUMP STRENGTH#Increases both speed and distance travelled.");
             ASSERT_NE(words, nullptr);
             EXPECT_DOUBLE_EQ(words->x1, x);
             EXPECT_DOUBLE_EQ(words->y1, y - 48 + 5);
             EXPECT_EQ(words->color, kWhite);
             EXPECT_EQ(words->font, fnt::Font3);
             EXPECT_EQ(words->halign, 1);
             EXPECT_DOUBLE_EQ(words->wrapWidth, 150);
             clickAt(plusX(10), y);
         }},
        {8, "spent",
         [&] {
             EXPECT_DOUBLE_EQ(level(obj::UpgradeJumpStrength), 1);
             EXPECT_DOUBLE_EQ(global(glb::upgrade_points).real(), 0);
             EXPECT_DOUBLE_EQ(global(glb::leap_speed_per_second).real(), 570);
             EXPECT_EQ(timesPlayed(snd::MenuClick), 1);
             ASSERT_EQ(spritesAtRow(spr::Sprite385, 0).size(), 1u);
             EXPECT_DOUBLE_EQ(spritesAtRow(spr::Sprite385, 0)[0]->x1, x + 220);
             EXPECT_EQ(spritesAtRow(spr::Sprite386, 0).size(), 9u);
             EXPECT_DOUBLE_EQ(spritesAtRow(spr::Sprite386, 0)[0]->alpha, 0.3);
             EXPECT_DOUBLE_EQ(spritesAtRow(spr::Sprite399, 0)[0]->alpha, 0.3);
             ASSERT_EQ(spritesAtRow(spr::Sprite786, 0).size(), 1u);
             EXPECT_DOUBLE_EQ(spritesAtRow(spr::Sprite786, 0)[0]->x1, minusX(10));
             EXPECT_TRUE(spritesAtRow(spr::Sprite387, 0).empty());
             EXPECT_EQ(text(u"VOROZADU#JUMP STRENGTH#Increases both speed and distance travelled.")->color,
                       rgb(100, 100, 100));
             // No points: the charge-up row's plus takes nothing either.
             clickAt(plusX(5), upgradeY(1));
         }},
        {13, "no point for the charge-up time; JUMP STRENGTH's minus still refunds",
         [&] {
             EXPECT_DOUBLE_EQ(level(obj::UpgradeChargeTime), 0);
             clickAt(minusX(10), y);
         }},
        {18, "given back",
         [&] {
             EXPECT_DOUBLE_EQ(level(obj::UpgradeJumpStrength), 0);
             EXPECT_DOUBLE_EQ(global(glb::upgrade_points).real(), 1);
             EXPECT_DOUBLE_EQ(global(glb::leap_speed_per_second).real(), 540);
             EXPECT_EQ(timesPlayed(snd::MessageClick), 1);
         }},
    }));
}

// A release counts within 15 px of the plus button's centre on both axes, not at 16; at the top
// level plus is drawn but takes nothing, at level 0 minus is neither drawn nor taken; a hidden
// page's buttons take nothing.
TEST_F(Upgrades, AReleaseCountsWithinFifteenPixelsOfAButton)
{
    struct Reach
    {
        double dx, dy;
        bool counts;
    };
    const Reach reaches[] = {{15, 0, true}, {0, -15, true}, {-15, 15, true}, {16, 0, false}, {0, 16, false},
                             {-16, -16, false}};
    const double y = upgradeY(1);
    std::vector<Stage> stages;
    int frame = 3;
    for (const Reach& reach : reaches) {
        stages.push_back({frame, "the release", [=, this] {
                              first(obj::UpgradeChargeTime)[var::upgrade_level] = 0;
                              global(glb::upgrade_points) = 1;
                              clickAt(plusX(5) + reach.dx, y + reach.dy);
                          }});
        stages.push_back({frame + 5, "its outcome", [=] {
                              EXPECT_DOUBLE_EQ(level(obj::UpgradeChargeTime), reach.counts ? 1 : 0)
                                  << reach.dx << ", " << reach.dy;
                          }});
        frame += 6;
    }
    stages.push_back({frame, "at the top", [=, this] {
                          first(obj::UpgradeChargeTime)[var::upgrade_level] = 5;
                          global(glb::upgrade_points) = 1;
                          clickAt(plusX(5), y);
                      }});
    stages.push_back({frame + 5, "plus drawn, nothing taken", [=, this] {
                          EXPECT_DOUBLE_EQ(level(obj::UpgradeChargeTime), 5);
                          EXPECT_DOUBLE_EQ(global(glb::upgrade_points).real(), 1);
                          EXPECT_EQ(spritesAtRow(spr::Sprite387, 1).size(), 1u);
                          first(obj::UpgradeChargeTime)[var::upgrade_level] = 0;
                          clickAt(minusX(5), y);
                      }});
    stages.push_back({frame + 10, "level 0: no minus", [=, this] {
                          EXPECT_DOUBLE_EQ(level(obj::UpgradeChargeTime), 0);
                          EXPECT_DOUBLE_EQ(global(glb::upgrade_points).real(), 1);
                          EXPECT_TRUE(spritesAtRow(spr::Sprite786, 1).empty());
                          // Another page shown: plus keeps the place of its last draw.
                          game::setEach(obj::UpgradeScreen, builtin::visible, 0);
                          clickAt(plusX(5), y);
                      }});
    stages.push_back({frame + 15, "a hidden page takes no click", [] {
                          EXPECT_DOUBLE_EQ(level(obj::UpgradeChargeTime), 0);
                          EXPECT_DOUBLE_EQ(global(glb::upgrade_points).real(), 1);
                      }});
    ASSERT_TRUE(runStages(obj::UpgradeScreen, stages));
}

// The charge-up time of each level, to three decimals, and the level read back from a progress
// file's six digits: whole, so the same pips and no plus past the top.
TEST_F(Upgrades, TheChargeUpTimeLevelsSurviveTheProgressFilesDigits)
{
    const double times[] = {0.7, 0.562, 0.424, 0.286, 0.148, 0.01};
    std::vector<Stage> stages;
    for (int n = 0; n < 6; ++n) {
        stages.push_back({3 + 2 * n, "the level set", [n] { first(obj::UpgradeChargeTime)[var::upgrade_level] = n; }});
        stages.push_back({4 + 2 * n, "its time and the time's read-back", [&times, n, this] {
                              const double time = global(glb::jump_charge_time).real();
                              EXPECT_NEAR(time, times[n], 0.0005) << n;
                              char digits[32];
                              std::snprintf(digits, sizeof digits, "%.6f", time);
                              global(glb::jump_charge_time) = std::stod(digits);
                              const game::Self again = make(obj::UpgradeChargeTime, 0, 0);
                              EXPECT_EQ(again.real(var::upgrade_level), double(n)) << digits;
                              gml::instance_destroy(again.instance(), nullptr);
                          }});
    }
    ASSERT_TRUE(runStages(obj::UpgradeScreen, stages));
}

// JUMP STRENGTH asks for its achievement in the step it reaches 840 only; CHARGE-UP TIME at level
// 5; POWER CAPACITY at 3 batteries, hidden without a gadget that uses charge, and a lower capacity
// leaves the charge for the shop to cut.
TEST_F(Upgrades, TheTopLevelsAwardTheirAchievements)
{
    ASSERT_TRUE(runStages(obj::UpgradeScreen, {
        {0, "level 9, Steam present",
         [] {
             global(glb::leap_speed_per_second) = 810;
             global(glb::steam_available) = 1;
             global(glb::zozezazedez_owned) = 1;
         }},
        {3, "plus", [this] { clickAt(plusX(10), upgradeY(0)); }},
        {8, "840 reached",
         [] {
             EXPECT_DOUBLE_EQ(global(glb::leap_speed_per_second).real(), 840);
             EXPECT_TRUE(unlocked(u"VorozaduStrength"));
             gml::steam_clear_achievement(game::Value::from_cstring(u"VorozaduStrength"));
             first(obj::UpgradeChargeTime)[var::upgrade_level] = 5;
             first(obj::UpgradeCapacity)[var::upgrade_level] = 8;
         }},
        {9, "not asked again at 840; the others at their tops",
         [] {
             EXPECT_FALSE(unlocked(u"VorozaduStrength"));
             EXPECT_TRUE(unlocked(u"VorozaduChargeTime"));
             EXPECT_DOUBLE_EQ(global(glb::charge_capacity).real(), 3);
             EXPECT_TRUE(unlocked(u"BatteryCharge"));
             global(glb::gadget_charge) = 3;
             first(obj::UpgradeCapacity)[var::upgrade_level] = 4;
         }},
        {10, "a lower capacity",
         [] {
             EXPECT_DOUBLE_EQ(global(glb::charge_capacity).real(), 2);
             EXPECT_DOUBLE_EQ(global(glb::gadget_charge).real(), 3);
             EXPECT_TRUE(first(obj::UpgradeCapacity).truthy(builtin::visible));
             global(glb::zozezazedez_owned) = 0;
             first(obj::ShopItemZozezazedez)[var::item_owned] = 0;
         }},
        {11, "no charge gadget", [] { EXPECT_FALSE(first(obj::UpgradeCapacity).truthy(builtin::visible)); }},
    }));
}

// VODIVARUDO takes clicks only while its shop item is owned, and sets 10 x (level + 1).
TEST_F(Upgrades, TheGadgetUpgradesFollowTheirShopItems)
{
    // Row 4 stands under the top of the hub's button row: the release is 14 px above the centre.
    const double vodivarudoY = upgradeY(4) - 14;
    ASSERT_TRUE(runStages(obj::UpgradeScreen, {
        {3, "not owned", [&, this] {
             EXPECT_EQ(first(obj::UpgradeVodivarudo).integer(var::item_owned), 0);
             clickAt(plusX(5), vodivarudoY);
         }},
        {8, "nothing taken; the shop item bought",
         [] {
             EXPECT_DOUBLE_EQ(level(obj::UpgradeVodivarudo), 0);
             EXPECT_DOUBLE_EQ(global(glb::upgrade_points).real(), 1);
             first(obj::ShopItemVodivarudo)[var::item_owned] = 1;
         }},
        {10, "owned", [&, this] {
             EXPECT_EQ(first(obj::UpgradeVodivarudo).integer(var::item_owned), 1);
             clickAt(plusX(5), vodivarudoY);
         }},
        {15, "level 1",
         [] {
             EXPECT_DOUBLE_EQ(level(obj::UpgradeVodivarudo), 1);
             EXPECT_DOUBLE_EQ(global(glb::vodivarudo_owned).real(), 20);
             first(obj::UpgradeVodivarudo)[var::upgrade_level] = 5;
         }},
        {16, "level 5", [] { EXPECT_DOUBLE_EQ(global(glb::vodivarudo_owned).real(), 60); }},
    }));
}

// The second hub: DROPSHOT sets 12 + 5 x level; COLD CALL follows a shop item that room lacks and
// takes nothing.
TEST_F(Upgrades, TheSecondHubsDropshotAndColdCall)
{
    ASSERT_TRUE(runStages(obj::UpgradeScreen, {
        // The shop's DROPSHOT owned: not owned, it would put 12 back over the upgrade's 22.
        {3, "DROPSHOT 2",
         [] {
             EXPECT_EQ(first(obj::UpgradeColdCall).integer(var::item_owned), 0);
             first(obj::ShopItemDropshot)[var::item_owned] = 1;
             first(obj::UpgradeDropshot)[var::upgrade_level] = 2;
         }},
        {4, "22", [this] {
             EXPECT_DOUBLE_EQ(global(glb::safe_landing_speed).real(), 22);
             clickAt(plusX(4), upgradeY(4) - 14);
         }},
        {9, "COLD CALL takes nothing",
         [] {
             EXPECT_DOUBLE_EQ(level(obj::UpgradeColdCall), 0);
             EXPECT_DOUBLE_EQ(global(glb::cold_call_level).real(), 0);
         }},
    }, rm::StoryShopSecond));
}

} // namespace
} // namespace vtest
