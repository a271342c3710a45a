// The mission list page on the hub (its centre X, Y = 512, 300): the table's columns and band, the
// rows that fit, the highlight of "A+" and "Play", scrolling by the Down and Up keys within the
// rows, replaying a row, and the header alone before any mission.
#include "game/story/story.h"
#include "gml/globals.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

using game::count;
using game::global;
using game::Self;
namespace builtin = gml::builtin;

constexpr int32_t kBlack = 0x000000;
constexpr int32_t kHighlight = 92 | 148 << 8 | 92 << 16;
constexpr int kFramesPerStep = 8;
// The engine's key values of W and S, the Up and Down keys of the boot room's bindings.
constexpr int32_t kKeyW = 49, kKeyS = 45;

class MissionList : public HubRun
{
protected:
    // The list page alone, with that many entries: "Mission n", rating "B" ("A+" for entry 1),
    // time "1:0n", badges "SWIFT"; entry 3 named with a word the swear filter masks.
    static void listOf(int entries)
    {
        global(glb::mission_list_count) = entries;
        global(glb::option_swearing) = 0;
        for (int n = 0; n < entries; ++n) {
            const uint32_t at = uint32_t(n);
            const std::string name = n == 3 ? "shit job" : "Mission " + std::to_string(n);
            global(glb::mission_list_name)[at] = std::u16string(name.begin(), name.end());
            global(glb::mission_list_rating)[at] = n == 1 ? u"A+" : u"B";
            global(glb::mission_list_time)[at] = u"1:0" + std::u16string(1, char16_t('0' + n % 10));
            global(glb::mission_list_badges)[at] = u"SWIFT";
            global(glb::mission_list_room)[at] = game::room(rm::ActOne1Brief + n % 2);
            global(glb::mission_list_objective)[at] = u"#objective";
        }
    }
    static void showList()
    {
        game::setEach(obj::MissionOffer, builtin::visible, 0);
        game::setEach(obj::MissionList, builtin::visible, 1);
    }
    static double scroll() { return game::first(obj::MissionList).real(var::list_scroll); }
    double rowTop(int row) const { return kY - 245 + 40 * row; }
};

TEST_F(MissionList, TwelveRowsScrollTwoRowsAndReplayARow)
{
    struct Step
    {
        const char* what;
        int32_t key;   // up, down, or 0 a click on row 2's Play
        double scroll; // after a key
    };
    const Step steps[] = {{"up at the top", kKeyW, 0},      {"down", kKeyS, -40}, {"down again", kKeyS, -80},
                          {"down past the last row", kKeyS, -80}, {"up", kKeyW, -40},   {"play row 2", 0, 0}};
    const int frames = (int(std::size(steps)) + 1) * kFramesPerStep;
    ASSERT_TRUE(runHub(frames, [&](int frame) {
        game::setEach(obj::MenuController, var::click_latch, 0);
        if (frame == 0)
            listOf(12);
        if (frame == 1) {
            showList();
        }
        if (frame == 3) {
            const std::vector<const Drawn*> header = rectangles(kX - 460, kY - 285, kX - 185, kY - 255);
            ASSERT_EQ(header.size(), 1u);
            EXPECT_DOUBLE_EQ(header[0]->alpha, 1);
            EXPECT_EQ(header[0]->color, kBlack);
            const Drawn* mission = text(u"Mission");
            ASSERT_NE(mission, nullptr);
            EXPECT_DOUBLE_EQ(mission->x1, 189);
            EXPECT_DOUBLE_EQ(mission->y1, kY - 270);
            EXPECT_EQ(mission->font, fnt::Font3);
            for (const auto& [left, right] : {std::pair{-175.0, -130.0}, {-120.0, -75.0}, {-65.0, 250.0}})
                EXPECT_EQ(rectangles(kX + left, kY - 285, kX + right, kY - 255).size(), 1u) << left;
            const std::vector<const Drawn*> row0 = rectangles(kX - 460, rowTop(0), kX - 185, rowTop(0) + 30);
            ASSERT_EQ(row0.size(), 1u);
            EXPECT_DOUBLE_EQ(row0[0]->alpha, 0.5);
            EXPECT_NE(text(u"Mission 10"), nullptr);
            EXPECT_EQ(text(u"Mission 11"), nullptr);
            EXPECT_EQ(text(u"shit job"), nullptr);
            EXPECT_EQ(rectangles(kX + 260, rowTop(0), kX + 350, rowTop(0) + 30)[0]->color, kHighlight);
            EXPECT_EQ(rectangles(kX - 175, rowTop(1), kX - 130, rowTop(1) + 30)[0]->color, kHighlight);
            EXPECT_EQ(rectangles(kX - 175, rowTop(0), kX - 130, rowTop(0) + 30)[0]->color, kBlack);
        }
        const int index = frame / kFramesPerStep - 1, at = frame % kFramesPerStep;
        if (index < 0 || index >= int(std::size(steps)))
            return;
        const Step& step = steps[index];
        SCOPED_TRACE(step.what);
        if (at == 0 && step.key != 0)
            pressKey(step.key);
        if (at == 0 && step.key == 0) {
            mouseAt(kX + 305, rowTop(2) + scroll() + 15);
            click();
        }
        if (at != kFramesPerStep - 1)
            return;
        if (step.key != 0) {
            EXPECT_DOUBLE_EQ(scroll(), step.scroll);
            return;
        }
        // The row's click and the mission's start each sound it.
        EXPECT_EQ(timesPlayed(snd::MenuClick), 2);
        EXPECT_EQ(global(glb::mission_pay).integer(), 0);
        EXPECT_EQ(global(glb::mission_list_current).integer(), 2);
        // The row keeps its badges through the start's hub snapshot and progress file: an abort
        // goes back to them, and only the replay's results write the row anew.
        EXPECT_TRUE(global(glb::mission_list_badges)[2].text() == u"SWIFT");
        EXPECT_TRUE(global(glb::mission_list_badges)[1].text() == u"SWIFT");
        EXPECT_TRUE(global(glb::mission_list_name)[2].text() == u"Mission 2");
        EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::ActOne1Brief)), 1);
        EXPECT_EQ(game::first(obj::MenuController).integer(var::results_to_record), 1);
    }));
}

// Before any mission the table is its header alone, and the keys scroll nothing.
TEST_F(MissionList, AnEmptyListIsItsHeaderAndDoesNotScroll)
{
    ASSERT_TRUE(runHub(3 * kFramesPerStep, [&](int frame) {
        if (frame == 1)
            showList();
        if (frame == 3) {
            EXPECT_NE(text(u"Badges"), nullptr);
            EXPECT_EQ(text(u"Play"), nullptr);
            EXPECT_EQ(rectangles(kX - 460, kY - 245, kX - 185, kY - 215).size(), 0u);
        }
        if (frame == kFramesPerStep)
            pressKey(kKeyS);
        if (frame == 2 * kFramesPerStep)
            pressKey(kKeyW);
        if (frame > kFramesPerStep) {
            EXPECT_DOUBLE_EQ(scroll(), 0) << frame;
        }
    }));
}

// A release seen by two draws of the list in one step (two instances, or a draw run twice) starts
// one mission: the first takes the click.
TEST_F(MissionList, TwoDrawsOfOneReleaseStartOneMission)
{
    constexpr int kClicked = 2, kReleased = kClicked + 3;
    ASSERT_TRUE(runHub(kReleased, [&](int frame) {
        game::setEach(obj::MenuController, var::click_latch, 0);
        if (frame == 0)
            listOf(2);
        if (frame == kClicked) {
            mouseAt(0, 0);
            click();
        }
        if (frame != kReleased)
            return;
        // The page stays hidden: only these two calls draw it.
        const Self list = game::first(obj::MissionList);
        putMouse(kX + 305, rowTop(0) + 15);
        story::MissionListDraw(list);
        story::MissionListDraw(list);
        EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::ActOne1Brief)), 1);
        EXPECT_EQ(global(glb::mission_list_current).integer(), 0);
    }));
}

// A count far beyond the list (a damaged snapshot's) draws the rows that fit and stops at 1000.
TEST_F(MissionList, AHugeCountDrawsAtMostAThousandRows)
{
    ASSERT_TRUE(runHub(3, [&](int frame) {
        if (frame == 0)
            listOf(2);
        if (frame == 1) {
            global(glb::mission_list_count) = 100000000;
            showList();
        }
        if (frame == 3) {
            EXPECT_NE(text(u"Mission 1"), nullptr);
            const Self list = game::first(obj::MissionList);
            EXPECT_DOUBLE_EQ(list.real(var::rows_bottom), kY - 245 + 40 * 999 + 30);
        }
    }));
}

} // namespace
} // namespace vtest
