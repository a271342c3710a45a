// The mission offers on the hub (anchor X, Y = 512, 300): accepting each kind of offer (the
// parent's click, an own objective, the act-three choice, the final offer's optional target), the
// requirement box, the test-build notice, and a click where a hidden offer's button stood.
#include <filesystem>

#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::count;
using game::global;
using game::Self;
namespace builtin = gml::builtin;

constexpr int kDrawn = 3;
constexpr int kClicked = 4;
// A click after frame n is released in frame n + 3, when the mouse events act on it.
constexpr int kAccepted = kClicked + 4;
constexpr int kNone = -1;

struct Setting
{
    int32_t global;
    int32_t value;
};

struct AcceptCase
{
    const char* name;
    std::vector<Setting> campaign;
    int32_t offer;
    int32_t room;
    int32_t pay;
    int32_t header;
    int32_t objective;
    int32_t choice; // global 1168 after the click
};

void PrintTo(const AcceptCase& c, std::ostream* out)
{
    *out << c.name;
}

std::u16string storyText(int32_t key)
{
    return game::storyText(key);
}

// The centre of the offer's Accept button as it was last drawn.
std::pair<double, double> acceptCentre(Self offer)
{
    return {(offer.real(var::accept_drawn_left) + offer.real(var::accept_drawn_right)) / 2,
            (offer.real(var::accept_drawn_top) + offer.real(var::accept_drawn_bottom)) / 2};
}

class OfferAccepted : public HubRun, public testing::WithParamInterface<AcceptCase>
{
};

// A new entry at 1129 gets room, header and objective; the pay is the offer's, 1129 itself is
// unchanged, the hub snapshot and the progress file are written (in that order), the menu
// click sounds, the mission is unrecorded and the room is asked for with a fade.
TEST_P(OfferAccepted, RecordsTheEntryAndStartsTheMission)
{
    const AcceptCase& c = GetParam();
    int32_t entries = 0;
    ASSERT_TRUE(runHub(kAccepted, [&](int frame) {
        if (frame == 0) {
            for (const Setting& setting : c.campaign)
                global(setting.global) = setting.value;
            entries = global(glb::mission_list_count).integer();
        }
        const Self offer = game::first(c.offer);
        if (frame == kClicked) {
            ASSERT_TRUE(offer);
            const auto [x, y] = acceptCentre(offer);
            EXPECT_NEAR(x, kX + 306, 1);
            EXPECT_NEAR(y, offer.real(builtin::y) + 108, 1);
            mouseAt(x, y);
            fs::remove("Savegames/Missions.vmk");
            fs::remove("Savegames/Progress.vmk");
            click();
        }
        if (frame != kAccepted)
            return;
        EXPECT_EQ(global(glb::mission_pay).integer(), c.pay);
        EXPECT_EQ(global(glb::mission_list_count).integer(), entries);
        EXPECT_EQ(global(glb::mission_list_current).integer(), entries);
        const uint32_t at = uint32_t(entries);
        EXPECT_EQ(global(glb::mission_list_room)[at].integer(), c.room);
        EXPECT_TRUE(global(glb::mission_list_name)[at].text() == storyText(c.header));
        EXPECT_TRUE(global(glb::mission_list_objective)[at].text() == storyText(c.objective));
        EXPECT_EQ(global(glb::act_three_choice).integer(), c.choice);
        EXPECT_EQ(game::first(obj::MenuController).integer(var::results_to_record), 1);
        EXPECT_EQ(gml::BuiltinGlobals::transition_kind.to_int(), 21);
        EXPECT_EQ(timesPlayed(snd::MenuClick), 1);
        EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(c.room)), 1);
        ASSERT_TRUE(fs::exists("Savegames/Missions.vmk"));
        ASSERT_TRUE(fs::exists("Savegames/Progress.vmk"));
        EXPECT_LE(fs::last_write_time("Savegames/Missions.vmk"), fs::last_write_time("Savegames/Progress.vmk"));
    }));
}

// A campaign after the first mission with only the offer (or offers) of the case on offer.
std::vector<Setting> after(std::initializer_list<Setting> offered)
{
    std::vector<Setting> settings = {{glb::level_state_act_one_1, 1}, {glb::mission_list_count, 1}};
    settings.insert(settings.end(), offered);
    return settings;
}

const AcceptCase kAcceptCases[] = {
    {"NewGame", {}, obj::OfferActOne1, rm::ActOne1Brief, 30, txt::OfferActOne1Header, txt::OfferActOne1Message, 1},
    {"OwnObjective", after({{glb::level_state_act_one_4, 0}}), obj::OfferActOne4, rm::ActOne4, 50,
     txt::OfferActOne4Header, txt::OfferActOne4Objective, 1},
    {"ParentClickOfALaterOffer", after({{glb::level_state_corp_offer, 0}}), obj::OfferCorpAccept, rm::CorpOffer, 450,
     txt::OfferCorpAcceptHeader, txt::OfferCorpAcceptMessage, 1},
    {"Erasing", after({{glb::level_state_act_three_1, 0}, {glb::act_three_choice, 0}}), obj::OfferActThreeWipe,
     rm::ActThree1, 8000, txt::OfferActThreeWipeHeader, txt::OfferActThreeWipeObjective, 1},
    {"Publishing", after({{glb::level_state_act_three_1, 0}}), obj::OfferActThreeUpload, rm::ActThree1, 8000,
     txt::OfferActThreeUploadHeader, txt::OfferActThreeUploadObjective, 0},
    {"FinaleAfterErasing",
     after({{glb::level_state_act_three_2, 0}, {glb::devedidaviza_owned, 1}, {glb::handgun_owned, 1}}),
     obj::OfferFinale, rm::ActThree2, 0, txt::OfferFinaleHeader, txt::OfferFinaleObjectiveTwoTargets, 1},
    {"FinaleAfterPublishing",
     after({{glb::level_state_act_three_2, 0}, {glb::devedidaviza_owned, 1}, {glb::handgun_owned, 1},
            {glb::act_three_choice, 0}}),
     obj::OfferFinale, rm::ActThree2, 0, txt::OfferFinaleHeader, txt::OfferFinaleObjective, 0},
};
INSTANTIATE_TEST_SUITE_P(Offers, OfferAccepted, testing::ValuesIn(kAcceptCases),
                         [](const testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

class MissionOffers : public HubRun
{
};

// Two offers that need gadgets: the requirement box stands right-aligned at X + 346 with the
// gadgets' names; clicking it sounds and opens the shop; once the gadget is owned the offer's
// next step brings the button back. The final offer needs both of its gadgets.
TEST_F(MissionOffers, AMissingGadgetShowsTheRequirementBoxThatOpensTheShop)
{
    constexpr int kBought = kAccepted + 1;
    ASSERT_TRUE(runHub(kBought + 1, [&](int frame) {
        if (frame == 0) {
            for (const Setting& setting : after({{glb::level_state_act_one_3, 0},
                                                 {glb::level_state_act_three_2, 0},
                                                 {glb::devedidaviza_owned, 1}}))
                global(setting.global) = setting.value;
        }
        const Self rewiring = game::first(obj::OfferActOne3);
        if (frame == kClicked) {
            for (const char16_t* required : {u"Requires Dedazirav", u"Requires Devedidaviza, Resolver"}) {
                const Drawn* box = text(required);
                ASSERT_NE(box, nullptr);
                EXPECT_DOUBLE_EQ(box->x1, kX + 336);
                EXPECT_EQ(box->halign, 2);
            }
            EXPECT_EQ(text(u"Accept"), nullptr);
            EXPECT_DOUBLE_EQ(rewiring.real(var::requirement_right), kX + 346);
            mouseAt((rewiring.real(var::requirement_left) + rewiring.real(var::requirement_right)) / 2,
                    (rewiring.real(var::requirement_top) + rewiring.real(var::requirement_bottom)) / 2);
            click();
        }
        if (frame == kAccepted) {
            EXPECT_TRUE(game::first(obj::ShopScreen).truthy(builtin::visible));
            EXPECT_FALSE(rewiring.truthy(builtin::visible));
            EXPECT_GE(timesPlayed(snd::MessageClick), 1);
            EXPECT_EQ(rewiring.integer(var::requirement_met), 0);
            global(glb::dedazirav_owned) = 1;
        }
        if (frame == kBought) {
            EXPECT_EQ(rewiring.integer(var::requirement_met), 1);
            EXPECT_EQ(game::first(obj::OfferFinale).integer(var::requirement_met), 0);
        }
    }));
}

// The test-build notice goes to the opening level with the pay 0: no list entry, no snapshot.
TEST_F(MissionOffers, TheTestBuildNoticeGoesToTheOpeningLevelAlone)
{
    ASSERT_TRUE(runHub(kAccepted, [&](int frame) {
        if (frame == 0) {
            global(glb::level_state_act_one_1) = 1;
            global(glb::level_state_intro) = 0;
            global(glb::mission_pay) = 99;
        }
        if (frame == kClicked) {
            ASSERT_EQ(count(obj::MissionOffer), 1);
            const auto [x, y] = acceptCentre(game::first(obj::TestBuildNotice));
            mouseAt(x, y);
            fs::remove("Savegames/Missions.vmk");
            click();
        }
        if (frame != kAccepted)
            return;
        EXPECT_EQ(global(glb::mission_pay).integer(), 0);
        EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::Intro)), 1);
        EXPECT_EQ(global(glb::mission_list_room)[0].integer(), rm::Hub);
        EXPECT_TRUE(global(glb::mission_list_name)[0].text().empty());
        EXPECT_FALSE(fs::exists("Savegames/Missions.vmk"));
    }));
}

// Once the shop hides the offers, a release where the Accept button stood does nothing.
TEST_F(MissionOffers, AHiddenOfferTakesNoClick)
{
    constexpr int kShopClick = kClicked, kAcceptClick = kAccepted + 1;
    double acceptX = 0, acceptY = 0;
    ASSERT_TRUE(runHub(kAcceptClick + 5, [&](int frame) {
        game::setEach(obj::MenuController, var::click_latch, 0);
        if (frame == kShopClick) {
            std::tie(acceptX, acceptY) = acceptCentre(game::first(obj::OfferActOne1));
            mouseAt(kX - 294 + 73, kY + 257);
            click();
        }
        if (frame == kAcceptClick) {
            ASSERT_TRUE(game::first(obj::ShopScreen).truthy(builtin::visible));
            mouseAt(acceptX, acceptY);
            click();
        }
        if (frame == kAcceptClick + 5) {
            EXPECT_TRUE(global(glb::mission_list_name)[0].text().empty());
            EXPECT_EQ(timesLogged("room_goto_scaled"), 0);
            EXPECT_EQ(timesPlayed(snd::MenuClick), 0);
        }
    }));
}

} // namespace
} // namespace vtest
