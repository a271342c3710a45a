// The pause menu's pages in room F1 and as in the hub, the editor and the free-skip rooms, drawn by
// the first MenuController with the view centred at (512, 300), clicked with real button and key
// releases. The rows above the front end (saves, progress, the mission's end, the level list) are
// recorders.
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/menu_steps.h"
#include "tests/game/frontend/run/upper_stand_ins.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::count;
using game::global;
using game::Self;
using game::Value;
using Kind = Drawn::Kind;

constexpr uint32_t kEngineKeyF1 = 64;
constexpr int32_t kF1 = 112;
// The main page's rows from the top: 56 apart, 46 high, x 618..834.
constexpr double kMainLeft = 618, kMainRight = 834;
double mainRowTop(int row)
{
    return 60 + 56 * row;
}
// The mouse over a main-page row.
constexpr double kMainX = 700;
double overMainRow(int row)
{
    return mainRowTop(row) + 20;
}

void page(const char16_t* name)
{
    global(glb::menu_page) = name;
}

std::u16string shownPage()
{
    return global(glb::menu_page).text();
}

// The story's and the editor's rows the pages call, recorded beside the stand-ins.
void recordMore()
{
    game::Entries table = game::entries();
    table.mission_complete_leave = [](Self) { upperCalls().push_back("mission_complete_leave"); };
    table.missions_hub_return = [](Self) { upperCalls().push_back("missions_hub_return"); };
    table.player_equipment_to_globals = [](Self) { upperCalls().push_back("player_equipment_to_globals"); };
    table.progress_erase = [](Self) { upperCalls().push_back("progress_erase"); };
    table.level_browser_draw = [](Self self) {
        upperCalls().push_back("level_browser_draw " + std::to_string(int(self.real(var::list_cursor))));
    };
    table.editor_autosave_counter_reset = [] { upperCalls().push_back("editor_autosave_counter_reset"); };
    table.editor_campaign_leave = [](Self) { upperCalls().push_back("editor_campaign_leave"); };
    game::installEntries(table);
}

// The game paused as the menu's opening pauses it, the stand-ins installed.
void paused()
{
    installUpperStandIns();
    recordMore();
    frontend::game_pause(controller(), controller());
    upperCalls().clear();
}

class MenuPagesRun : public FrontendRun
{
};

// In a mission room: the rows in order down from the page's top, each 46 high.
TEST_F(MenuPagesRun, TheMainPageListsAMissionsRowsRightOfTheHelpPanel)
{
    ASSERT_TRUE(run(1, [&](int) {
        paused();
        page(u"Main");
        global(glb::mission_skips_left) = 2;
        const std::vector<Drawn> drawn = drawPage(rm::FrontendF1, 0, 0);
        const std::u16string rows[] = {u"Resume",
                                       u"Save (this mission only)",
                                       u"Load savegame",
                                       u"Options",
                                       u"Change res (aborts mission) (F1)",
                                       u"Abort mission",
                                       u"Skip mission (2 left)",
                                       u"Start a new game from scratch",
                                       u"Quit (and autosave)"};
        for (size_t n = 0; n < std::size(rows); ++n) {
            SCOPED_TRACE(std::string(rows[n].begin(), rows[n].end()));
            const Drawn row = rowOf(drawn, rows[n]);
            ASSERT_EQ(row.kind, Kind::Rectangle);
            EXPECT_EQ(row.x1, kMainLeft);
            EXPECT_EQ(row.x2, kMainRight);
            EXPECT_EQ(row.y1, mainRowTop(int(n)));
            EXPECT_EQ(row.y2, mainRowTop(int(n)) + 46);
        }
        // The counted skip hidden (698), and the rooms with a row set of their own.
        controller()[var::skip_button_hidden] = 1;
        EXPECT_EQ(rowOf(drawPage(rm::FrontendF1, 0, 0), u"Skip mission (2 left)").kind, Kind::Text);
        controller()[var::skip_button_hidden] = 0;
        struct Case
        {
            int32_t room;
            double chosenWidth;
            std::vector<std::u16string> rows; // rows 4 onwards, up to the new game
        };
        const Case cases[] = {
            {rm::Hub, 1920, {u"Change res (if things look too small) (F1)", u"Level editor"}},
            {rm::Hub, 1680, {u"Change screen size (F1)", u"Level editor"}},
            {rm::Editor, 1024, {u"Level editor", u"Back to agency missions"}},
            {rm::Intro, 1024, {u"Change res (aborts mission) (F1)", u"Skip mission"}},
            {rm::IntroPart2, 1024, {u"Change res (aborts mission) (F1)", u"Skip mission"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.room);
            global(glb::chosen_width) = c.chosenWidth;
            const std::vector<std::u16string> texts = textsOf(drawPage(c.room, 0, 0));
            const auto first = std::find(texts.begin(), texts.end(), u"Options");
            ASSERT_NE(first, texts.end());
            const std::vector<std::u16string> shown(first + 1, std::find(first, texts.end(), u"Start a new game from scratch"));
            EXPECT_EQ(shown, c.rows);
        }
    }));
}

// Escape goes back one page at a time: "Controls" to "Options" to the main page, which resumes;
// leaving a sub-page in the hub saves the progress.
TEST_F(MenuPagesRun, EscapeWalksBackThePagesAndResumesFromTheMainPage)
{
    ASSERT_TRUE(run(1, [&](int) {
        paused();
        global(glb::steam_available) = 1;
        struct Case
        {
            const char16_t* from;
            int32_t room;
            const char16_t* to;
            std::vector<std::string> calls;
        };
        const Case cases[] = {
            {u"Controls", rm::FrontendF1, u"Options", {}},
            {u"Options", rm::FrontendF1, u"Main", {}},
            {u"Controls", rm::Hub, u"Options", {"progress_save"}},
            {u"Options", rm::Hub, u"Main", {"progress_save"}},
            {u"Level editor", rm::Hub, u"Main", {"level_browser_draw 106"}},
            {u"New game", rm::Hub, u"Main", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.from, c.from + std::char_traits<char16_t>::length(c.from)));
            upperCalls().clear();
            page(c.from);
            drawPage(c.room, 0, 0, true);
            EXPECT_EQ(shownPage(), c.to);
            EXPECT_EQ(controller().real(var::escape_released), 0);
            EXPECT_EQ(controller().real(var::menu_open), 1);
            EXPECT_EQ(upperCalls(), c.calls);
        }
        upperCalls().clear();
        page(u"Main");
        drawPage(rm::FrontendF1, 0, 0, true);
        EXPECT_EQ(controller().real(var::menu_open), 0);
        EXPECT_EQ(count(obj::Player), 1);
        EXPECT_EQ(upperCalls(), std::vector<std::string>{"settings_save"});
    }));
}

// The save snapshots the world and keeps the menu up, labelled "Saved", or "Not saved" when the
// snapshot could not be written; the skip costs one skip in a mission and nothing in rooms 88
// and 150; a counted skip with none left does nothing; in a trial it leaves as the exit does.
TEST_F(MenuPagesRun, TheMainPagesSaveSkipAndAbortRows)
{
    MenuSteps steps;
    steps.then(now(paused))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, kMainX, overMainRow(1));
            EXPECT_EQ(upperCalls(), (std::vector<std::string>{"settings_save", "game_state_save .\\Savegames\\Manual save.vmk"}));
            EXPECT_EQ(controller().text(var::save_label), u"Saved");
            EXPECT_EQ(controller().real(var::menu_open), 1);
            EXPECT_EQ(count(obj::Player), 0);
            EXPECT_EQ(count(obj::MenuController), 1);
            upperSavesWrite() = false;
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, kMainX, overMainRow(1));
            EXPECT_EQ(controller().text(var::save_label), u"Not saved");
            EXPECT_EQ(controller().real(var::menu_open), 1);
            upperSavesWrite() = true;
            global(glb::mission_skips_left) = 2;
            upperCalls().clear();
        }))
        .then(afterClick([] {
            drawPage(rm::Intro, kMainX, overMainRow(5));
            EXPECT_EQ(global(glb::mission_skips_left).real(), 2);
            EXPECT_EQ(controller().real(var::skip_mission_flag), 1);
            EXPECT_EQ(upperCalls(), (std::vector<std::string>{"settings_save", "mission_complete_leave"}));
            paused();
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, kMainX, overMainRow(6));
            EXPECT_EQ(global(glb::mission_skips_left).real(), 1);
            EXPECT_EQ(upperCalls(), (std::vector<std::string>{"settings_save", "mission_complete_leave"}));
            paused();
            global(glb::mission_skips_left) = 0;
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, kMainX, overMainRow(6));
            EXPECT_EQ(global(glb::mission_skips_left).real(), 0);
            EXPECT_TRUE(upperCalls().empty());
            EXPECT_EQ(controller().real(var::menu_open), 1);
            global(glb::mission_skips_left) = 2;
            frontend::game_resume(controller());
            player()[var::trial_run] = 1;
            global(glb::returned_from_trial) = 0;
            controller()[var::skip_mission_flag] = 0;
            paused();
        }))
        .then(afterClick([] {
            // A trial has no mission to skip: it ends as its exit ends it, for the hub, no skip
            // taken, the loan handed back.
            drawPage(rm::FrontendF1, kMainX, overMainRow(6));
            EXPECT_EQ(global(glb::mission_skips_left).real(), 2);
            EXPECT_EQ(controller().real(var::skip_mission_flag), 0);
            EXPECT_EQ(upperCalls(), (std::vector<std::string>{"settings_save", "player_equipment_to_globals",
                                                              "mission_complete_leave"}));
            EXPECT_EQ(global(glb::returned_from_trial).real(), 1);
            EXPECT_EQ(controller()[var::next_room].value().to_int(), rm::Hub);
            EXPECT_EQ(player().real(var::trial_run), 0);
            paused();
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, kMainX, overMainRow(5));
            EXPECT_EQ(upperCalls(), (std::vector<std::string>{"settings_save", "missions_hub_return"}));
            EXPECT_EQ(controller().real(var::menu_open), 0);
            paused();
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, kMainX, overMainRow(8));
            EXPECT_EQ(controller().real(var::quit_request), 1);
            controller()[var::quit_request] = 0;
            frontend::game_resume(controller());
        }));
    ASSERT_TRUE(run(60, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

// F1 in a mission: the room to come back to, the autosave gone, every sound stopped, the
// resolution room with its page. In the hub F1 opens the page in place.
TEST_F(MenuPagesRun, F1LeavesAMissionForTheResolutionRoomAndOpensThePageInTheHub)
{
    std::optional<LogCapture> log;
    MenuSteps steps;
    steps.then(now([&] {
             log.emplace();
             paused();
             fs::create_directories("Savegames");
             std::ofstream("Savegames/Latest.vmk") << "latest";
             page(u"Main");
             global(glb::chosen_width) = 1366;
             global(glb::backup_chosen_width) = 0;
         }))
        .then(afterKey(kEngineKeyF1, kF1, [&] {
            drawPage(rm::Hub, 0, 0);
            EXPECT_EQ(shownPage(), u"Resolution");
            EXPECT_TRUE(fs::exists("Savegames/Latest.vmk"));
            EXPECT_FALSE(log->contains(Vudad::MessageTrace, "room_goto_scaled 162\n"));
            EXPECT_EQ(global(glb::backup_chosen_width).integer(), 1366) << "the settings backed up";
            page(u"Main");
            drawPage(rm::FrontendF1, 0, 0);
            EXPECT_EQ(global(glb::chooser_exit_room).integer(), rm::Hub);
            EXPECT_FALSE(fs::exists("Savegames/Latest.vmk"));
            EXPECT_EQ(shownPage(), u"Resolution");
            EXPECT_TRUE(log->contains(Vudad::MessageTrace, "room_goto_scaled 162\n"));
            // The free-skip rooms are come back to.
            for (int32_t room : {rm::Intro, rm::IntroPart2}) {
                page(u"Main");
                drawPage(room, 0, 0);
                EXPECT_EQ(global(glb::chooser_exit_room).integer(), room);
            }
        }));
    // The capture goes while the program still runs.
    steps.then(now([&] { log.reset(); }));
    ASSERT_TRUE(run(30, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

// "New game" confirmed: the progress erased, the music stopped, the game resumed, the marker
// holding the one byte "1" and the boot room; a save root leading out of the game's folder
// writes no marker and says so.
TEST_F(MenuPagesRun, ConfirmingANewGameLeavesTheMarkerAndGoesToTheBootRoom)
{
    std::optional<LogCapture> log;
    MenuSteps steps;
    steps.then(now([&] {
             log.emplace();
             paused();
             fs::create_directories("Settings");
             page(u"New game");
         }))
        .then(afterClick([&] {
            // The one row: 190..280.
            drawPage(rm::FrontendF1, 400, 230);
            EXPECT_EQ(upperCalls(), (std::vector<std::string>{"progress_erase", "settings_save"}));
            EXPECT_EQ(shownPage(), u"Main");
            EXPECT_EQ(controller().real(var::menu_open), 0);
            std::ifstream marker("Settings/SkipResolution.txt", std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(marker), {}};
            EXPECT_EQ(bytes, "1");
            EXPECT_TRUE(log->contains(Vudad::MessageTrace, "room_goto_scaled 16\n"));
            paused();
            page(u"New game");
            global(glb::save_root) = u"..\\";
        }))
        .then(afterClick([&] {
            drawPage(rm::FrontendF1, 400, 230);
            EXPECT_FALSE(fs::exists("../Settings/SkipResolution.txt"));
            EXPECT_TRUE(std::any_of(log->lines.begin(), log->lines.end(), [](const auto& line) {
                return line.second.find("Settings/SkipResolution.txt") != std::string::npos;
            }));
            global(glb::save_root) = u".\\";
        }));
    // The capture goes while the program still runs.
    steps.then(now([&] { log.reset(); }));
    ASSERT_TRUE(run(40, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

// The options flip their globals on a click; VSync also switches the synchronisation; the
// keyboard row opens "Controls", whose reset gives the default keys.
TEST_F(MenuPagesRun, TheOptionsAndControlsPagesRows)
{
    MenuSteps steps;
    steps.then(now([] {
             paused();
             page(u"Options");
             const std::vector<std::u16string> texts = textsOf(drawPage(rm::FrontendF1, 0, 0));
             global(glb::option_swearing) = 1;
             const std::vector<std::u16string> expected = {u"Customise keyboard controls",
                                                           u"Swearing: ",
                                                           u"Colour-blind mode: ",
                                                           u"Mouse-over descriptions: ",
                                                           u"Control tips: ",
                                                           u"Tutorial boxes: ",
                                                           u"Highlight objectives: ",
                                                           u"VSync enabled: ",
                                                           u"Music volume: ",
                                                           u"Sound volume: ",
                                                           u"Back"};
             ASSERT_EQ(texts.size(), expected.size());
             for (size_t n = 0; n < texts.size(); ++n)
                 EXPECT_EQ(texts[n].substr(0, expected[n].size()), expected[n]) << n;
         }))
        // "Colour-blind mode:" is the third row: 25 + 2 * 41.
        .then(afterClick([] {
            global(glb::option_colour_blind) = 0;
            drawPage(rm::FrontendF1, 400, 120);
            EXPECT_EQ(global(glb::option_colour_blind).real(), 1);
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, 400, 120);
            EXPECT_EQ(global(glb::option_colour_blind).real(), 0);
            global(glb::vertical_sync) = 0;
        }))
        // "VSync enabled:" is the eighth: 25 + 7 * 41.
        .then(afterClick([] {
            drawPage(rm::FrontendF1, 400, 330);
            EXPECT_EQ(global(glb::vertical_sync).real(), 1);
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, 400, 40);
            EXPECT_EQ(shownPage(), u"Controls");
            global(glb::key_right) = 'L';
            global(glb::key_dedazirav) = 'K';
        }))
        // "Reset to defaults" below the caption and ten rows: 25 + 60 + 10 * 42.
        .then(afterClick([] {
            drawPage(rm::FrontendF1, 400, 520);
            EXPECT_EQ(global(glb::key_right).real(), 'D');
            EXPECT_EQ(global(glb::key_dedazirav).real(), 18);
            frontend::game_resume(controller());
        }));
    ASSERT_TRUE(run(60, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

// The commentary row comes first only while the introduction's first clip is installed, 45 high;
// switching it off forgets the commentator, on again sets it back.
TEST_F(MenuPagesRun, TheCommentaryRowShowsWhileItsClipIsInstalled)
{
    MenuSteps steps;
    steps.then(now([] {
             paused();
             page(u"Options");
             EXPECT_EQ(textsOf(drawPage(rm::FrontendF1, 0, 0)).front(), u"Customise keyboard controls");
             fs::create_directories("Extras/Commentary");
             std::ofstream("Extras/Commentary/IntroCommentatorA.ogg") << "clip";
             global(glb::commentary_on) = 1;
             const std::vector<Drawn> drawn = drawPage(rm::FrontendF1, 0, 0);
             const Drawn row = rowOf(drawn, u"Developer commentary: On");
             EXPECT_EQ(row.y1, 25);
             EXPECT_EQ(row.y2, 70);
             EXPECT_EQ(rowOf(drawn, u"Customise keyboard controls").y1, 76);
             EXPECT_EQ(rowOf(drawn, u"Customise keyboard controls").y2, 111);
             global(glb::commentary_character) = 5;
         }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, 400, 40);
            EXPECT_EQ(global(glb::commentary_on).real(), 0);
            EXPECT_EQ(global(glb::commentary_character).kind(), game::GMLVarKind::None);
        }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, 400, 40);
            EXPECT_EQ(global(glb::commentary_on).real(), 1);
            frontend::game_resume(controller());
        }));
    ASSERT_TRUE(run(30, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

// "Load savegame" resumes and offers the saves at the controller; the editor's way back leaves
// editing for the hub, where the campaign the editor kept comes back.
TEST_F(MenuPagesRun, LoadingOffersTheSavesAndTheEditorGoesBackToTheHub)
{
    std::optional<LogCapture> log;
    MenuSteps steps;
    steps.then(now([&] {
             log.emplace();
             paused();
             page(u"Main");
         }))
        .then(afterClick([] {
            drawPage(rm::FrontendF1, kMainX, overMainRow(2));
            EXPECT_EQ(controller().real(var::menu_open), 0);
            ASSERT_EQ(count(obj::SaveManager), 1);
            EXPECT_EQ(game::first(obj::SaveManager).real(gml::builtin::x), controller().real(gml::builtin::x));
            paused();
            page(u"Main");
            global(glb::editor_mode) = 1;
        }))
        .then(afterClick([&] {
            drawPage(rm::Editor, kMainX, overMainRow(5));
            EXPECT_EQ(upperCalls(), std::vector<std::string>{"editor_campaign_leave"});
            EXPECT_EQ(global(glb::editor_mode).real(), 0);
            EXPECT_EQ(shownPage(), u"Main");
            EXPECT_TRUE(log->contains(Vudad::MessageTrace, "room_goto_scaled 39\n"));
            frontend::game_resume(controller());
        }));
    steps.then(now([&] { log.reset(); }));
    ASSERT_TRUE(run(30, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

// A custom mission from the "Level editor" page: the game resumed, a new level's globals, the
// editor room; the Workshop row only with Steam.
TEST_F(MenuPagesRun, TheLevelEditorPageStartsANewLevelAndListsTheLevels)
{
    std::optional<LogCapture> log;
    MenuSteps steps;
    steps.then(now([&] {
             log.emplace();
             paused();
             page(u"Level editor");
             global(glb::steam_available) = 0;
             std::vector<std::u16string> texts = textsOf(drawPage(rm::Hub, 0, 0));
             EXPECT_EQ(texts, (std::vector<std::u16string>{u"Create custom mission", u"Back"}));
             EXPECT_EQ(upperCalls(), std::vector<std::string>{"level_browser_draw 78"});
             global(glb::steam_available) = 1;
             texts = textsOf(drawPage(rm::Hub, 0, 0));
             EXPECT_EQ(texts, (std::vector<std::u16string>{u"Create custom mission", u"Browse Steam Workshop", u"Back"}));
             upperCalls().clear();
         }))
        .then(afterClick([&] {
            // The open menu's own draws listed the levels meanwhile.
            upperCalls().clear();
            global(glb::editor_level_name) = u"old";
            drawPage(rm::Hub, 400, 40);
            EXPECT_EQ(shownPage(), u"Main");
            EXPECT_EQ(global(glb::editor_level_name).text(), u"");
            EXPECT_EQ(global(glb::editor_mode).real(), 1);
            EXPECT_EQ(global(glb::workshop_item_id).text(), u"0");
            EXPECT_EQ(controller().real(var::menu_open), 0);
            EXPECT_EQ(upperCalls(), (std::vector<std::string>{"settings_save", "editor_autosave_counter_reset", "level_browser_draw 106"}));
            EXPECT_TRUE(log->contains(Vudad::MessageTrace, "room_goto_scaled 102\n"));
            global(glb::editor_mode) = 0;
        }));
    // The capture goes while the program still runs.
    steps.then(now([&] { log.reset(); }));
    ASSERT_TRUE(run(30, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
}

} // namespace
} // namespace vtest
