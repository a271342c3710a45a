// The shop page in the story area's hub: where an item stands and what it draws in each state,
// its hint, and the clicks that buy, return and try a gadget.
#include <filesystem>
#include <functional>

#include "tests/game/story/hub/shop_run.h"

namespace vtest {
namespace {

using game::first;
using game::global;
namespace builtin = gml::builtin;
namespace fs = std::filesystem;

// Plays scripted hub frames with set cash, ownership and mouse input, and compares what the shop
// page then draws, says, plays and stores with fixed expectations. Each test is a single runHub
// call whose callback turns the frame number into a case index and a position within that case:
// early frames set the state, a later one checks it. Cash, owned flags, globals and sound counts
// therefore carry over from one case to the next unless a case sets them again. Drawn parts are
// looked up by exact coordinates, so a part that has moved reads as a missing one.
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;
// ZOZEZAZEDEZ (500 dollars, a trial) in column 1, row 1; DEDAZIRAV (80, none) in column 0, row 0.
constexpr int32_t kTrialItem = obj::ShopItemZozezazedez;
// The labels below spell this price out as "$500", and the cash amounts in the click steps count
// on it, so they change together.
constexpr double kTrialPrice = 500;

// Adds a strict rectangle lookup to the shop fixture, for parts that must be drawn exactly once.
class ShopPage : public ShopRun
{
protected:
    // The rectangle of that place and size drawn once, or null.
    const Drawn* box(double x1, double y1, double x2, double y2) const
    {
        const std::vector<const Drawn*> found = rectangles(x1, y1, x2, y2);
        // Two rectangles on the same spot give null just as none does, so a part drawn twice fails
        // the null checks too.
        return found.size() == 1 ? found[0] : nullptr;
    }
};

// The grid and the item's parts: rectangle, name, description, "Try it out" and the price button
// with their labels, and the hover box that shows the hint (strictly inside its edges).
TEST_F(ShopPage, AnItemStandsInItsCellWithItsPartsAndItsHintBox)
{
    // With the anchor at 512, 300 this cell is at x = 512 - 425 + 290 = 377, y = 300 - 230 + 136 =
    // 206.
    const double x = itemX(1), y = itemY(1);
    struct HintCase
    {
        double mouseX, mouseY;
        bool hinted;
    };
    // The first two points are opposite corners one pixel inside the box; the other four each put
    // one coordinate on an edge and keep the other inside. For this cell the box runs from 329 to
    // 609 across and from 160 to 256 down, wider than the rectangle drawn at 377 to 599.
    const HintCase hints[] = {{x - 47, y - 45, true}, {x + 231, y + 49, true}, {x - 48, y, false},
                              {x + 232, y, false},    {x, y - 46, false},      {x, y + 50, false}};
    // Six cases of two frames fill frames 4 to 15.
    ASSERT_TRUE(runHub(4 + 2 * int(std::size(hints)), [&](int frame) {
        // Cash equal to the price is enough to buy. One dollar less and the label would lose its
        // "Buy: " and the trial button would not be drawn, failing the checks of frame 3.
        if (frame == 0)
            global(glb::cash) = kTrialPrice;
        if (frame == 1)
            showPage(obj::ShopScreen);
        if (frame == 3) {
            const std::pair<int32_t, std::pair<int, int>> cells[] = {{obj::ShopItemDedazirav, {0, 0}},
                                                                     {obj::ShopItemVodivarudo, {0, 1}},
                                                                     {obj::ShopItemZozezazedez, {1, 1}},
                                                                     {obj::ShopItemColdCall, {2, 2}},
                                                                     {obj::ShopItemDevedidaviza, {2, 3}}};
            for (const auto& [object, cell] : cells) {
                SCOPED_TRACE(object);
                EXPECT_DOUBLE_EQ(first(object).real(builtin::x), itemX(cell.first));
                EXPECT_DOUBLE_EQ(first(object).real(builtin::y), itemY(cell.second));
            }
            // A failed ASSERT returns from this callback only, not from the test body; it keeps
            // the lines after it from using a null pointer.
            ASSERT_NE(box(x, y - 48, x + 222, y + 47), nullptr);
            const Drawn* name = textAt(x + 58, y - 41);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text, u"ZOZEZAZEDEZ");
            EXPECT_EQ(name->font, fnt::Font7);
            EXPECT_EQ(name->color, kWhite);
            const Drawn* description = textAt(x + 58, y - 18);
            ASSERT_NE(description, nullptr);
            EXPECT_EQ(description->text, u"Muffle breaking glass");
            EXPECT_EQ(description->font, fnt::Font3);
            ASSERT_NE(box(x + 58, y + 2, x + 121, y + 37), nullptr);
            ASSERT_NE(box(x + 131, y + 2, x + 219, y + 37), nullptr);
            // The label is centred (halign 1), so its x is the middle of its button: 32 into the
            // 63 wide trial button, 44 into the 88 wide price button.
            const Drawn* trial = textAt(x + 58 + 32, y + 20);
            ASSERT_NE(trial, nullptr);
            EXPECT_EQ(trial->text, u"Try it out");
            EXPECT_EQ(trial->halign, 1);
            const Drawn* price = textAt(x + 131 + 44, y + 20);
            ASSERT_NE(price, nullptr);
            EXPECT_EQ(price->text, u"Buy: $500");
            EXPECT_EQ(sprites(spr::Sprite656).size(), 1u);
            EXPECT_DOUBLE_EQ(sprites(spr::Sprite656)[0]->x1, x);
        }
        // Each hint case: the mouse put there, the MessageBox read two frames later.
        const int hintCase = (frame - 4) / 2;
        // The test on the frame is needed besides the index: integer division rounds toward zero,
        // so frame 3 gives (3 - 4) / 2 = 0 and would pass for case 0.
        if (frame < 4 || hintCase >= int(std::size(hints)))
            return;
        if (frame % 2 == 0) {
            // Emptied before the mouse moves, so that a hint left from the case before cannot
            // count for this one.
            game::setEach(obj::MessageBox, var::message_text, u"");
            mouseAt(hints[hintCase].mouseX, hints[hintCase].mouseY);
        } else {
            SCOPED_TRACE(hintCase);
            const bool hinted = first(obj::MessageBox).text(var::message_text) ==
                                u"Silences the noise when you break a window.";
            EXPECT_EQ(hinted, hints[hintCase].hinted);
        }
    }));
}

// The looks by cash and ownership, on ZOZEZAZEDEZ with and without the mouse over it, and the
// owned, not returnable DEDAZIRAV.
TEST_F(ShopPage, AnItemLooksAffordableDearOrOwned)
{
    const double x = itemX(1), y = itemY(1);
    struct LookCase
    {
        const char* what;
        double cash;
        int owned;
        double mouseX, mouseY;
        const char16_t* label;
        int32_t buttonColour, rectangleColour;
        double rectangleAlpha, priceAlpha, trialAlpha; // trial alpha 0: not drawn
    };
    // Red sits in the low byte, so this blue is 0xBE8C50 as a number and not 0x508CBE.
    const int32_t green = rgb(92, 148, 92), red = rgb(148, 92, 92), blue = rgb(80, 140, 190),
                  grey = rgb(115, 115, 115);
    // Ownership outranks cash: the owned rows have 0 dollars and still offer the return and the
    // trial. Hovering greys the rectangle only while the item can be bought, and lights the price
    // button from anywhere on the item but the trial button, which lights itself instead.
    const LookCase looks[] = {
        {"cash equal to the price", kTrialPrice, 0, 0, 0, u"Buy: $500", green, kBlack, 0.5, 0.6, 0.6},
        {"hovered", kTrialPrice, 0, x + 150, y - 30, u"Buy: $500", green, grey, 0.5, 1, 0.6},
        {"hovered over the trial", kTrialPrice, 0, x + 90, y + 20, u"Buy: $500", green, grey, 0.5, 0.6, 1},
        {"a dollar short", kTrialPrice - 1, 0, 0, 0, u"$500", red, kBlack, 0.2, 0.4, 0},
        {"a dollar short, hovered", kTrialPrice - 1, 0, x + 150, y - 30, u"$500", red, kBlack, 0.2, 0.4, 0},
        {"owned", 0, 1, 0, 0, u"Return: $500", blue, kBlack, 1, 1, 0.6},
        {"owned, hovered over the trial", 0, 1, x + 90, y + 20, u"Return: $500", blue, kBlack, 1, 1, 1},
    };
    // The state is set on a case's first frame and read on its third; the fourth look is set at
    // frame 2 + 3 * 3 = 11 and checked at 13.
    constexpr int kFramesPerCase = 3;
    ASSERT_TRUE(runHub(2 + kFramesPerCase * int(std::size(looks)), [&](int frame) {
        if (frame == 1) {
            showPage(obj::ShopScreen);
            global(glb::cash) = 80;
            // Set once for the whole run; the looks below change only the other item's flag.
            first(obj::ShopItemDedazirav)[var::item_owned] = 1;
        }
        const int index = (frame - 2) / kFramesPerCase, at = (frame - 2) % kFramesPerCase;
        if (frame < 2 || index >= int(std::size(looks)))
            return;
        const LookCase& look = looks[index];
        if (at == 0) {
            global(glb::cash) = look.cash;
            first(kTrialItem)[var::item_owned] = look.owned;
            // Owned from here on: the step keeps the global in line.
            global(glb::zozezazedez_owned) = look.owned;
            mouseAt(look.mouseX, look.mouseY);
            return;
        }
        if (at != kFramesPerCase - 1)
            return;
        SCOPED_TRACE(look.what);
        const Drawn* rectangle = box(x, y - 48, x + 222, y + 47);
        ASSERT_NE(rectangle, nullptr);
        EXPECT_EQ(rectangle->color, look.rectangleColour);
        EXPECT_DOUBLE_EQ(rectangle->alpha, look.rectangleAlpha);
        const Drawn* price = box(x + 131, y + 2, x + 219, y + 37);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->color, look.buttonColour);
        EXPECT_DOUBLE_EQ(price->alpha, look.priceAlpha);
        const Drawn* label = textAt(x + 175, y + 20);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, look.label);
        const Drawn* trial = box(x + 58, y + 2, x + 121, y + 37);
        EXPECT_EQ(text(u"Try it out") != nullptr, look.trialAlpha != 0);
        // The two looks a dollar short end here, where no trial box is expected; the checks below
        // run for the other five.
        if (look.trialAlpha == 0)
            return;
        ASSERT_NE(trial, nullptr);
        EXPECT_DOUBLE_EQ(trial->alpha, look.trialAlpha);
        EXPECT_EQ(trial->color, look.owned ? blue : green);
        // DEDAZIRAV, owned and kept: "Owned" on black.
        const Drawn* owned = textAt(itemX(0) + 175, itemY(0) + 20);
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(owned->text, u"Owned");
        EXPECT_EQ(box(itemX(0) + 131, itemY(0) + 2, itemX(0) + 219, itemY(0) + 37)->color, kBlack);
    }));
}

// The clicks in turn, a press and a release each: the press arms every shown item wherever it is,
// the release acts on the item under it.
TEST_F(ShopPage, AReleaseOverAnArmedItemBuysReturnsOrTriesIt)
{
    const double dedaziravPrice[] = {itemX(0) + 175, itemY(0) + 20};
    const double trialPrice[] = {itemX(1) + 175, itemY(1) + 20};
    const double trialButton[] = {itemX(1) + 90, itemY(1) + 20};
    // This is 912, 20: right of column 2's hover box, which ends at 667 + 232 = 899, and above row
    // 0's, which starts at 70 - 46 = 24.
    const double nowhere[] = {kX + 400, kY - 280};
    struct Step
    {
        const char* what;
        // Both pointers lead to an x, y pair among the arrays above, which outlive the run.
        const double* pressAt;
        const double* releaseAt;
        std::function<void()> before;
        std::function<void(ShopPage& run)> check;
    };
    // The order matters, as cash and sound counts run on through the steps: 1000, 920 after the
    // first purchase, 420 after the second, 920 after the return, then 499 and 500 set outright. A
    // step added or moved shifts the expectations after it.
    const Step steps[] = {
        {"pressed off every item, released over DEDAZIRAV's price: bought", nowhere, dedaziravPrice,
         [] { global(glb::cash) = 1000; },
         [](ShopPage& run) {
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), 920);
             EXPECT_EQ(first(obj::ShopItemDedazirav).integer(var::item_owned), 1);
             EXPECT_EQ(global(glb::dedazirav_owned).integer(), 1);
             EXPECT_EQ(run.timesPlayed(snd::MenuClick), 1);
         }},
        {"DEDAZIRAV is not returnable", dedaziravPrice, dedaziravPrice, [] {},
         [](ShopPage&) {
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), 920);
             EXPECT_EQ(global(glb::dedazirav_owned).integer(), 1);
         }},
        {"pressed on ZOZEZAZEDEZ, released off it: nothing", trialPrice, nowhere, [] {},
         [](ShopPage&) {
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), 920);
             EXPECT_EQ(first(kTrialItem).integer(var::item_owned), 0);
         }},
        {"bought", trialPrice, trialPrice, [] {},
         [](ShopPage& run) {
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), 420);
             EXPECT_EQ(global(glb::zozezazedez_owned).integer(), 1);
             EXPECT_EQ(run.timesPlayed(snd::MenuClick), 2);
         }},
        {"returned in the same visit: the cash as it was", trialPrice, trialPrice, [] {},
         [](ShopPage& run) {
             // The return pays the full price back, 420 + 500 = 920, and plays the other click
             // sound, so the count of MenuClick stays at 2.
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), 920);
             EXPECT_EQ(global(glb::zozezazedez_owned).integer(), 0);
             EXPECT_EQ(run.timesPlayed(snd::MessageClick), 1);
         }},
        {"pressed while the page was hidden: nothing", trialPrice, trialPrice,
         [] { game::setEach(obj::ShopScreen, builtin::visible, 0); },
         [](ShopPage&) {
             // The press arms only what is shown. The page is back by the release, which then
             // finds the item under it not armed.
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), 920);
             EXPECT_EQ(first(kTrialItem).integer(var::item_owned), 0);
         }},
        {"a dollar short, the hidden trial button: nothing", trialButton, trialButton,
         [] { global(glb::cash) = kTrialPrice - 1; },
         [](ShopPage& run) {
             EXPECT_FALSE(fs::exists("Missions.vmk"));
             EXPECT_EQ(run.timesLogged("room_goto_scaled"), 0);
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), kTrialPrice - 1);
         }},
        {"affordable, the trial: the snapshot, sound 67 and room 98", trialButton, trialButton,
         [] { global(glb::cash) = kTrialPrice; },
         [](ShopPage& run) {
             // Trying costs nothing, so the cash stays at 500. This step comes last because it
             // asks for another room.
             EXPECT_TRUE(fs::exists("Missions.vmk"));
             EXPECT_EQ(run.timesPlayed(snd::MenuClick), 3);
             EXPECT_EQ(gml::BuiltinGlobals::transition_kind.to_int(), 21);
             EXPECT_EQ(run.timesLogged("room_goto_scaled " + std::to_string(rm::TrialZozezazedezLaptop)), 1);
             EXPECT_DOUBLE_EQ(global(glb::cash).real(), kTrialPrice);
         }},
    };
    constexpr int kFramesPerStep = 8;
    ASSERT_TRUE(runHub(2 + kFramesPerStep * int(std::size(steps)), [&](int frame) {
        const int index = (frame - 2) / kFramesPerStep, at = (frame - 2) % kFramesPerStep;
        if (frame < 2 || index >= int(std::size(steps)))
            return;
        const Step& step = steps[index];
        // The press is seen three frames after the click, the release four, the global a frame later.
        if (at == 0) {
            // Comes before the step's own preparation, which may hide the page again; the other
            // way round the hidden press would never be tested.
            showPage(obj::ShopScreen);
            step.before();
            mouseAt(step.pressAt[0], step.pressAt[1]);
            click();
        }
        if (at == 3) {
            showPage(obj::ShopScreen);
            // Moved between the press and the release, so that each is seen at its own point.
            mouseAt(step.releaseAt[0], step.releaseAt[1]);
        }
        if (at == 6) {
            SCOPED_TRACE(step.what);
            step.check(*this);
        }
    }));
}

} // namespace
} // namespace vtest
