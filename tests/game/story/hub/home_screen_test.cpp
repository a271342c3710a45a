// The hub's home screen on the story area's hub (anchor X, Y = 512, 300): the layout of the button
// row, its captions and "Previous missions" over the offers the layout placed, and the clicks.
#include <algorithm>
#include <filesystem>

#include "gml/globals.h"
#include "names/test_names.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

using game::count;
using game::global;
using game::Self;
namespace builtin = gml::builtin;

constexpr int32_t kBlack = 0x000000;
constexpr int32_t kGrey = 0x808080;
constexpr int32_t kRed = 0x0000FF;
// A click after frame n is released in frame n + 3: draws act on it in frame n + 4.
constexpr int kClickActed = 4;
constexpr int32_t kWheelDown = 61;

// A campaign with one mission played: the second and the two branching offers on offer.
void threeOffers()
{
    global(glb::level_state_act_one_1) = 1;
    global(glb::level_state_act_one_2) = 0;
    global(glb::level_state_act_two_2) = 0;
    global(glb::level_state_corp_1) = 0;
    global(glb::mission_list_count) = 1;
    global(glb::cash) = 1234;
    global(glb::upgrade_points) = 2;
}

bool shown(int32_t page)
{
    return game::first(page).truthy(builtin::visible);
}

struct ButtonCase
{
    const char16_t* label;
    double left;
    double alpha;
    const char16_t* caption;
};


class HomeScreen : public HubRun
{
protected:
    void expectButton(const ButtonCase& button, double alpha)
    {
        SCOPED_TRACE(button.left);
        const std::vector<const Drawn*> panels = rectangles(kX + button.left, kY + 197, kX + button.left + 146, kY + 277);
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panels[0]->color, kBlack);
        EXPECT_DOUBLE_EQ(panels[0]->alpha, alpha);
        const Drawn* label = text(button.label);
        ASSERT_NE(label, nullptr);
        EXPECT_DOUBLE_EQ(label->x1, kX + button.left + 73);
        EXPECT_DOUBLE_EQ(label->y1, kY + 207);
        EXPECT_EQ(label->font, fnt::Font5);
        if (!button.caption)
            return;
        const Drawn* caption = text(button.caption);
        ASSERT_NE(caption, nullptr);
        EXPECT_DOUBLE_EQ(caption->x1, kX + button.left + 73);
        EXPECT_DOUBLE_EQ(caption->y1, kY + 234);
        EXPECT_EQ(caption->color, kGrey);
    }
};

// A new game: the one first offer at the first list place, its page's button opaque and the
// others half transparent, the captions, and no "Previous missions" before a mission was played.
TEST_F(HomeScreen, ANewGameShowsTheFirstOfferAndTheButtonRow)
{
    ASSERT_TRUE(runHub(2, [&](int frame) {
        // Its one upgrade point spent, so that the two captions differ; the mouse over "Credits".
        if (frame == 0) {
            global(glb::upgrade_points) = 0;
            mouseAt(kX + 38 + 73, kY + 257);
        }
        if (frame != 2)
            return;
        EXPECT_EQ(count(obj::MissionOffer), 1);
        EXPECT_EQ(count(obj::OfferActOne1), 1);
        EXPECT_DOUBLE_EQ(game::first(obj::OfferActOne1).real(builtin::y), kY - 260);
        const ButtonCase buttons[] = {{u"Missions", -460, 1, u"1 available"},
                                      {u"Shop", -294, 0.5, u"Cash: $0"},
                                      {u"Upgrades", -128, 0.5, u"0 available"},
                                      {u"Menu", 204, 0.5, nullptr}};
        for (const ButtonCase& button : buttons)
            expectButton(button, button.alpha);
        const std::vector<const Drawn*> hovered = rectangles(kX + 38, kY + 197, kX + 184, kY + 277);
        ASSERT_EQ(hovered.size(), 1u);
        EXPECT_EQ(hovered[0]->color, kGrey);
        EXPECT_DOUBLE_EQ(hovered[0]->alpha, 0.5);
        EXPECT_EQ(text(u"Previous missions"), nullptr);
        // The pay centred on (X - 262, y + 108): 8 px glyphs, lines 13 px.
        const Drawn* pay = text(u"Pay: $30");
        ASSERT_NE(pay, nullptr);
        EXPECT_NEAR(pay->x1 + 4 * 8, kX - 262, 1);
        EXPECT_NEAR(pay->y1 + 13 * 1.1 / 2, kY - 260 + 108, 1);
    }));
}

// The credits page: 21 lines in five sections, centred at 410 px into the page area and at the
// offer list's top, in white.
TEST_F(HomeScreen, TheCreditsPageDrawsItsTextInThePageArea)
{
    ASSERT_TRUE(runHub(3, [&](int frame) {
        if (frame == 1) {
            game::setEach(obj::MissionOffer, builtin::visible, 0);
            game::setEach(obj::CreditsText, builtin::visible, 1);
        }
        if (frame != 3)
            return;
        const std::u16string credits = game::first(obj::CreditsText).text(var::credits_text);
        EXPECT_EQ(std::count(credits.begin(), credits.end(), u'#'), 20);
        EXPECT_NE(credits.find(u"##THANKS#"), std::u16string::npos);
        const Drawn* drawn = text(credits);
        ASSERT_NE(drawn, nullptr);
        EXPECT_DOUBLE_EQ(drawn->x1, kX + 10);
        EXPECT_DOUBLE_EQ(drawn->y1, kY - 260);
        EXPECT_EQ(drawn->color, 0xFFFFFF);
        EXPECT_EQ(drawn->font, fnt::Font3);
    }));
}

// Three offers on offer: panels 148 px apart from Y - 260, in the order of the hub's instances;
// "Previous missions" 40 px under the last one once a mission was played, but not over the
// button row (from Y + 197): there only after a wheel notch down, 50 px higher.
TEST_F(HomeScreen, ThreeOffersStandUnderOneAnotherAndPreviousMissionsUnderThem)
{
    ASSERT_TRUE(runHub(4, [&](int frame) {
        if (frame == 0)
            threeOffers();
        if (frame == 4) {
            EXPECT_DOUBLE_EQ(game::first(obj::MissionOffer).real(builtin::y), kY - 310);
            const std::vector<const Drawn*> previous = rectangles(kX - 295, kY + 154, kX + 185, kY + 191);
            ASSERT_EQ(previous.size(), 1u);
            EXPECT_DOUBLE_EQ(previous[0]->alpha, 0.5);
            ASSERT_NE(text(u"Previous missions"), nullptr);
        }
        if (frame != 2)
            return;
        const int32_t order[] = {obj::OfferActOne2, obj::OfferActTwo2, obj::OfferActCorp1};
        ASSERT_EQ(count(obj::MissionOffer), 3);
        for (int n = 0; n < 3; ++n) {
            const Self offer = game::nth(obj::MissionOffer, n);
            EXPECT_EQ(offer.object(), order[n]);
            EXPECT_DOUBLE_EQ(offer.real(builtin::y), kY - 260 + 148 * n);
            EXPECT_EQ(rectangles(kX - 464, kY - 260 + 148 * n, kX + 356, kY - 260 + 148 * n + 128).size(), 1u) << n;
        }
        const ButtonCase buttons[] = {{u"Missions", -460, 1, u"3 available"},
                                      {u"Shop", -294, 0.5, u"Cash: $1234"},
                                      {u"Upgrades", -128, 0.5, u"2 available"}};
        for (const ButtonCase& button : buttons)
            expectButton(button, button.alpha);
        EXPECT_TRUE(rectangles(kX - 295, kY + 204, kX + 185, kY + 241).empty());
        EXPECT_EQ(text(u"Previous missions"), nullptr);
        runEvent(game::first(obj::MenuFrame), EventType::Mouse, kWheelDown);
    }));
}

// The clicks in turn, each released strictly inside its box: a click on an edge does nothing, the
// shop hides the offers (sound 66, the progress file written, a leftover results screen gone);
// "Previous missions" acts only over the offers; the menu leaves the pages as they are; a click
// another button took does nothing; the credits leave the hub.
TEST_F(HomeScreen, EachButtonShowsItsPage)
{
    struct Step
    {
        const char* what;
        double x, y;
        bool latchTaken;
        std::function<void(HomeScreen& run)> check;
    };
    const double shopX = kX - 294, row = kY + 197;
    const Step steps[] = {
        {"the menu's left edge", kX + 204, row + 60, false,
         [](HomeScreen&) { EXPECT_EQ(game::first(obj::MenuController).integer(var::menu_open), 0); }},
        {"shop", shopX + 73, row + 60, false,
         [](HomeScreen& run) {
             EXPECT_TRUE(shown(obj::ShopScreen));
             EXPECT_FALSE(shown(obj::MissionOffer));
             EXPECT_EQ(run.timesPlayed(snd::MessageClick), 1);
             EXPECT_TRUE(std::filesystem::exists("Savegames/Progress.vmk"));
             EXPECT_EQ(count(obj::MissionResults), 0);
         }},
        {"previous missions over the shop", kX - 138, kY + 172, false,
         [=](HomeScreen& run) {
             EXPECT_TRUE(shown(obj::ShopScreen));
             EXPECT_FALSE(shown(obj::MissionList));
             EXPECT_EQ(run.rectangles(kX - 294, row, kX - 148, row + 80)[0]->alpha, 1.0);
             EXPECT_EQ(run.rectangles(kX - 460, row, kX - 314, row + 80)[0]->alpha, 0.5);
         }},
        {"missions", kX - 460 + 73, row + 60, false,
         [](HomeScreen&) {
             EXPECT_TRUE(shown(obj::MissionOffer));
             EXPECT_FALSE(shown(obj::ShopScreen));
         }},
        {"previous missions", kX - 138, kY + 172, false,
         [](HomeScreen&) {
             EXPECT_TRUE(shown(obj::MissionList));
             EXPECT_FALSE(shown(obj::MissionOffer));
         }},
        {"upgrades", kX - 128 + 73, row + 60, false,
         [](HomeScreen&) {
             EXPECT_TRUE(shown(obj::UpgradeScreen));
             EXPECT_FALSE(shown(obj::MissionList));
         }},
        {"missions with the click taken", kX - 460 + 73, row + 60, true,
         [](HomeScreen&) {
             EXPECT_TRUE(shown(obj::UpgradeScreen));
             EXPECT_FALSE(shown(obj::MissionOffer));
         }},
        {"credits", kX + 38 + 73, row + 60, false,
         [](HomeScreen& run) {
             EXPECT_FALSE(shown(obj::UpgradeScreen));
             EXPECT_EQ(run.timesLogged("room_goto_scaled " + std::to_string(rm::StoryScene2)), 1);
             // The credits room is not in the area's data: the hub stays.
             EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), rm::Hub);
         }},
        {"menu, last: the pause menu may hold every other instance", kX + 204 + 73, row + 60, false,
         [](HomeScreen&) {
             EXPECT_EQ(game::first(obj::MenuController).integer(var::menu_open), 1);
             EXPECT_FALSE(shown(obj::UpgradeScreen));
         }},
    };
    constexpr int kFramesPerStep = 8;
    ASSERT_TRUE(runHub(int(std::size(steps)) * kFramesPerStep + 2, [&](int frame) {
        if (frame == 0)
            threeOffers();
        // A wheel notch down brings "Previous missions" above the button row, to Y + 154.
        if (frame == 2)
            runEvent(game::first(obj::MenuFrame), EventType::Mouse, kWheelDown);
        const int index = frame / kFramesPerStep - 1, at = frame % kFramesPerStep;
        const bool inStep = index >= 0 && index < int(std::size(steps));
        // The controller's begin step frees the click; without one the test does.
        if (!inStep || !steps[index].latchTaken)
            game::setEach(obj::MenuController, var::click_latch, 0);
        else
            game::setEach(obj::MenuController, var::click_latch, 1);
        if (!inStep)
            return;
        const Step& step = steps[index];
        if (at == 0) {
            SCOPED_TRACE(step.what);
            if (index == 1) {
                std::filesystem::remove("Savegames/Progress.vmk");
                make(obj::MissionResults, 0, 0);
            }
            mouseAt(step.x, step.y);
            click();
        }
        if (at == kClickActed + 1) {
            SCOPED_TRACE(step.what);
            step.check(*this);
        }
    }));
}

// Back from a gadget try-out the hub opens on the shop in its first step, without the try-out's
// results; the auto-load notice stands in red for as many drawn frames as the boot room gave it.
TEST_F(HomeScreen, ATryOutReturnOpensTheShopAndTheNoticeCountsItsFrames)
{
    constexpr int kNoticeFrames = 40;
    ASSERT_TRUE(runHub(kNoticeFrames + 2, [&](int frame) {
        if (frame == 0) {
            global(glb::returned_from_trial) = 1;
            global(glb::autoload_notice_frames) = kNoticeFrames;
            make(obj::MissionResults, 0, 0);
        }
        if (frame == 1) {
            EXPECT_TRUE(shown(obj::ShopScreen));
            EXPECT_FALSE(shown(obj::MissionOffer));
            EXPECT_EQ(global(glb::returned_from_trial).real(), 0);
            EXPECT_EQ(count(obj::MissionResults), 0);
        }
        const Drawn* notice = text(u"Auto-loading saves is disabled.");
        if (frame < 1)
            return;
        if (frame > kNoticeFrames) {
            EXPECT_EQ(notice, nullptr) << frame;
            return;
        }
        ASSERT_NE(notice, nullptr) << frame;
        EXPECT_EQ(notice->color, kRed);
        EXPECT_DOUBLE_EQ(notice->x1, kX);
        EXPECT_DOUBLE_EQ(notice->y1, 100);
    }));
}

// With every offer taken the layout destroys them all and the home screen places the final
// message at the first list place: no button on it, the caption counts it; "Previous missions"
// stands under it.
TEST_F(HomeScreen, WithEveryOfferTakenTheFinalMessageStandsAlone)
{
    const int32_t states[] = {glb::level_state_act_one_1, glb::level_state_act_one_2, glb::level_state_act_one_3,
                              glb::level_state_act_one_4, glb::level_state_act_one_5, glb::level_state_act_two_1,
                              glb::level_state_act_two_2, glb::level_state_act_two_3, glb::level_state_act_two_4,
                              glb::level_state_act_three_1, glb::level_state_corp_1, glb::level_state_corp_2,
                              glb::level_state_corp_3, glb::level_state_corp_4, glb::level_state_corp_offer,
                              glb::level_state_corp_client_offer, glb::level_state_police_1, glb::level_state_police_2,
                              glb::level_state_police_3, glb::level_state_police_4, glb::level_state_police_5};
    ASSERT_TRUE(runHub(3, [&](int frame) {
        if (frame == 0) {
            for (int32_t state : states)
                global(state) = 1;
            global(glb::level_state_act_three_2) = -1;
            global(glb::mission_list_count) = 1;
        }
        if (frame != 3)
            return;
        ASSERT_EQ(count(obj::MissionOffer), 1);
        const Self message = game::first(obj::FinalMessage);
        ASSERT_TRUE(message);
        EXPECT_DOUBLE_EQ(message.real(builtin::y), kY - 260);
        EXPECT_EQ(rectangles(kX - 464, kY - 260, kX + 356, kY - 132).size(), 1u);
        EXPECT_EQ(text(u"Accept"), nullptr);
        EXPECT_NE(text(u"1 available"), nullptr);
        EXPECT_EQ(rectangles(kX - 295, kY - 92, kX + 185, kY - 55).size(), 1u);
    }));
}

// The wheel over the hub moves every offer by 50 px: up while the last offer's bottom lies below
// y + 120 (room for "Previous missions" above the button row), down while the first one's top
// lies above the first list place; the shift lasts. An offer under the button row waits for it.
TEST_F(HomeScreen, TheWheelScrollsTheOffersWithinTheList)
{
    struct Notch
    {
        int sub; // 61 down, 60 up
        double firstTop;
    };
    const Notch notches[] = {{60, kY - 260}, {61, kY - 310}, {61, kY - 360}, {61, kY - 410}, {61, kY - 460},
                             {61, kY - 510}, {61, kY - 560}, {61, kY - 610}, {61, kY - 610}, {60, kY - 560},
                             {60, kY - 510}};
    ASSERT_TRUE(runHub(int(std::size(notches)) + 3, [&](int frame) {
        if (frame == 0) {
            // Five offers: the last one's bottom at y + 460.
            for (int32_t state : {glb::level_state_act_one_2, glb::level_state_act_one_3, glb::level_state_act_one_4,
                                  glb::level_state_act_one_5, glb::level_state_act_two_1})
                global(state) = 0;
            global(glb::level_state_act_one_1) = 1;
        }
        const int index = frame - 2;
        // Before the wheel the fourth and fifth offers reach under the button row: not drawn, no
        // Accept box; the third, above it, has both.
        if (index == 0) {
            EXPECT_EQ(rectangles(kX - 464, kY + 184, kX + 356, kY + 312).size(), 0u);
            EXPECT_DOUBLE_EQ(game::nth(obj::MissionOffer, 3).real(var::accept_left), 0);
            EXPECT_EQ(rectangles(kX - 464, kY + 36, kX + 356, kY + 164).size(), 1u);
            EXPECT_GT(game::nth(obj::MissionOffer, 2).real(var::accept_left), 0);
        }
        if (index > 0 && index <= int(std::size(notches))) {
            EXPECT_DOUBLE_EQ(game::first(obj::MissionOffer).real(builtin::y), notches[index - 1].firstTop) << index;
        }
        if (index >= 0 && index < int(std::size(notches)))
            runEvent(game::first(obj::MenuFrame), EventType::Mouse, notches[index].sub);
    }));
}

} // namespace
} // namespace vtest
