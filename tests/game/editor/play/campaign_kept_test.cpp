// The campaign a player has in progress, through the editor and its test play: whatever a played
// level gives or spends, the hub saves the progress the campaign had when the editor opened.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/save/game_save.h"
#include "game/editor/editor_scripts.h"
#include "game/tables/entries.h"
#include "game/tables/self.h"
#include "gml/crt.h"
#include "gml/deferred_destroys.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/variables.h"
#include "tests/game/story/story_world.h"
#include "tests/support/file_contents.h"
#include "tests/support/full_disk.h"

namespace {

using game::Self;
using vtest::StoryWorld;

constexpr int32_t kMarkers[] = {obj::GadgetGrantDedazirav, obj::GadgetGrantDarodire, obj::GadgetGrantZuruzovu};
// The template: the ground, the start marker and every Equipment marker.
const std::string kTemplate = vtest::crlfLines({"1", "489", "0", "704", "606", "96", "672", "612", "200", "672", "613",
                                                "232", "672", "614", "264", "672"});
constexpr char kProgress[] = "Savegames/Progress.vmk";
constexpr int kChosenKey = 'J';

// What the player was told (the MessageBox is the front end's).
std::vector<std::u16string> g_notices;

// A file of the working folder as game code names it.
std::u16string gamePath(std::string relative)
{
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return u".\\" + gml::widenLatin1(relative);
}

struct Campaign
{
    int handgun;
    int bullets;
    double charge;
};

struct CampaignRun : StoryWorld
{
    CampaignRun()
    {
        // The start values of every campaign global, as the program's first room sets them.
        EXPECT_TRUE(enter(rm::Boot));
        global(glb::save_root).assign_string(u".\\");
        global(glb::progress_file_path).assign_string(u".\\Savegames\\Progress.vmk");
        global(glb::workshop_item_id).assign_string(u"0");
        global(glb::undo_level_name).assign_string(u"");
        global(glb::debug_allowed).assign_int(1);
        make("Levels/Template/Template.lvl", kTemplate);
    }

    // The campaign in the hub: no Dedazirav nor Darodire, the Resolver and rounds as given, some
    // money; the hub's arrival writes its progress.
    std::string inTheHub(const Campaign& campaign)
    {
        global(glb::handgun_owned).assign_int(campaign.handgun);
        global(glb::bullets).assign_int(campaign.bullets);
        global(glb::gadget_charge).assign_real(campaign.charge);
        global(glb::dedazirav_owned).assign_int(0);
        global(glb::darodire_owned).assign_int(0);
        global(glb::cash).assign_int(250);
        rooms->RequestRoom(rm::Hub);
        EXPECT_EQ(follow(), rm::Hub);
        return vtest::readFileContents(kProgress);
    }

    // The menu's "Create custom mission", then Play: the level of every marker played in the
    // editor room, each marker's step taken, and a round and some charge spent.
    void testPlayTheMarkers(bool snapshotWritable)
    {
        global(glb::editor_level_name).assign_string(u"");
        global(glb::editor_mode).assign_int(1);
        game::entries().editor_autosave_counter_reset();
        rooms->RequestRoom(rm::Editor);
        ASSERT_EQ(follow(), rm::Editor);
        {
            // The level (a few bytes) is written; the snapshot, larger, is not.
            const std::optional<vtest::FullDisk> full =
                snapshotWritable ? std::nullopt : std::optional<vtest::FullDisk>(4096);
            editor::TestPlayLevel(game::first(obj::LevelEditor));
        }
        ASSERT_EQ(std::filesystem::exists("Savegames/EditorSave.vmk"), snapshotWritable);
        rooms->RequestRoom(rm::Editor);
        ASSERT_EQ(follow(), rm::Editor);
        ASSERT_EQ(count(obj::LevelEditor), 0);
        for (const int32_t marker : kMarkers) {
            const Self placed = game::first(marker);
            ASSERT_TRUE(placed.exists()) << marker;
            gml::objectEvent(marker, EventType::Step, EventSub::NormalStep)(placed.instance(), nullptr);
        }
        gml::processDeferredDestroys();
        EXPECT_EQ(global(glb::handgun_owned).to_int(), 1);
        EXPECT_EQ(global(glb::bullets).to_int(), 6);
        EXPECT_EQ(global(glb::dedazirav_owned).to_int(), 1);
        EXPECT_EQ(global(glb::darodire_owned).to_int(), 1);
        global(glb::bullets).assign_int(5);
        global(glb::gadget_charge).assign_real(0.25);
    }

    // The pause menu's "Back to agency missions" in the editor room, and the hub's arrival.
    void backToAgencyMissions()
    {
        game::entries().editor_campaign_leave(game::first(obj::MenuController));
        global(glb::menu_page).assign_string(u"Main");
        global(glb::editor_mode).assign_int(0);
        rooms->RequestRoom(rm::Hub);
        ASSERT_EQ(follow(), rm::Hub);
    }
};

// Left for the hub through the pause menu, test play's gadgets, rounds and charge never reach the
// progress file, whether the editor's snapshot was written or not (a full disk); nor does the
// hub's save on quitting. The Enter key's way back without a snapshot brings the campaign's back
// into the editor as well.
TEST_F(CampaignRun, TestPlayGivesTheCampaignNothing)
{
    struct Case
    {
        Campaign campaign;
        bool snapshotWritable;
    };
    for (const Case& c : {Case{{0, -1, 1}, true}, Case{{0, -1, 1}, false}, Case{{1, 12, 0.5}, true},
                          Case{{1, 12, 0.5}, false}}) {
        SCOPED_TRACE(testing::Message() << c.campaign.bullets << " rounds, snapshot " << c.snapshotWritable);
        const std::string progress = inTheHub(c.campaign);
        testPlayTheMarkers(c.snapshotWritable);
        backToAgencyMissions();
        EXPECT_EQ(vtest::readFileContents(kProgress), progress);
        game::entries().progress_save(game::first(obj::MenuController));
        EXPECT_EQ(vtest::readFileContents(kProgress), progress);
        EXPECT_EQ(global(glb::bullets).to_int(), c.campaign.bullets);
        EXPECT_EQ(global(glb::dedazirav_owned).to_int(), 0);

        // Enter in play: the snapshot brings the editor back, and what it kept with it; without
        // one the level opens in the editor with the campaign's.
        testPlayTheMarkers(c.snapshotWritable);
        game::entries().editor_return_from_play(game::first(obj::Player));
        gml::processDeferredGameLoad();
        if (c.snapshotWritable) {
            ASSERT_EQ(follow(), rm::Editor);
        } else {
            EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
            EXPECT_EQ(global(glb::handgun_owned).to_int(), c.campaign.handgun);
            EXPECT_EQ(global(glb::bullets).to_int(), c.campaign.bullets);
            EXPECT_EQ(global(glb::gadget_charge).to_real(), c.campaign.charge);
            EXPECT_EQ(global(glb::darodire_owned).to_int(), 0);
        }
        backToAgencyMissions();
        EXPECT_EQ(vtest::readFileContents(kProgress), progress);
        EXPECT_EQ(global(glb::handgun_owned).to_int(), c.campaign.handgun);
    }
    // Each came back from what the editor room kept, snapshot or not: none was lost.
    for (const std::string& line : lines())
        EXPECT_FALSE(line.starts_with("The campaign's progress as the level editor found it is lost")) << line;
    // The key the player chose in the editor's menu stays his.
    testPlayTheMarkers(true);
    global(glb::key_left).assign_int(kChosenKey);
    backToAgencyMissions();
    EXPECT_EQ(global(glb::key_left).to_int(), kChosenKey);
    EXPECT_EQ(global(glb::darodire_owned).to_int(), 0);
}

// Test play ends in the hub. Enter, bound to the way back in every room, and a results screen's
// Continue then find no level to go back to: the editor's snapshot, holding the campaign as the
// editor found it, never comes back over what was played since. Test play's latest autosave is
// gone, so a start after the hub resumes the hub, not test play.
TEST_F(CampaignRun, TestPlayEndsInTheHub)
{
    inTheHub({0, -1, 1});
    make("Settings/Resolution.txt", "800\r\n600\r\n1\r\n0");
    testPlayTheMarkers(true);
    // As test play's Player saves when the level starts.
    gml::game_save(u".\\Savegames\\Latest.vmk");
    backToAgencyMissions();
    EXPECT_EQ(global(glb::editor_level_name).as_string(), u"");
    EXPECT_FALSE(std::filesystem::exists("Savegames/Latest.vmk"));

    // A mission played since: its pay, saved by the hub.
    global(glb::cash).assign_int(900);
    game::entries().progress_save(game::first(obj::MenuController));
    const std::string progress = vtest::readFileContents(kProgress);
    game::entries().editor_return_from_play(game::first(obj::Player));
    gml::processDeferredGameLoad();
    EXPECT_EQ(follow(), rm::Hub);
    EXPECT_EQ(count(obj::LevelEditor), 0);
    EXPECT_EQ(global(glb::cash).to_int(), 900);
    EXPECT_EQ(vtest::readFileContents(kProgress), progress);

    // The next start, as the boot room makes it.
    global(glb::cash).assign_int(0);
    game::entries().progress_load(game::first(obj::MenuController));
    gml::processDeferredGameLoad();
    EXPECT_EQ(follow(), rm::Hub);
    EXPECT_EQ(global(glb::cash).to_int(), 900);
}

// A test play that reached its results page has no campaign mission to abort: the pause menu's
// "Abort mission" there ends it in the hub with the campaign as the editor found it. The hub
// snapshot is the hub as the last campaign mission found it: loaded, it took back that mission's
// pay and whatever the hub saved since.
TEST_F(CampaignRun, AbortingTestPlaysResultsKeepsTheCampaign)
{
    inTheHub({0, -1, 1});
    // A mission started (its hub snapshot), played and paid, the hub saving its progress.
    ASSERT_EQ(gml::game_save(u".\\Savegames\\Missions.vmk"), Vudad::Result::Ok);
    global(glb::cash).assign_int(900);
    game::entries().progress_save(game::first(obj::MenuController));
    const std::string progress = vtest::readFileContents(kProgress);

    testPlayTheMarkers(true);
    rooms->RequestRoom(rm::Results);
    ASSERT_EQ(follow(), rm::Results);
    const int hubChanges = timesLogged("room_goto_scaled 39");
    game::entries().missions_hub_return(game::first(obj::MenuController));
    gml::processDeferredGameLoad();
    EXPECT_EQ(timesLogged("room_goto_scaled 39"), hubChanges + 1);
    rooms->RequestRoom(rm::Hub);
    ASSERT_EQ(follow(), rm::Hub);
    EXPECT_EQ(global(glb::cash).to_int(), 900);
    EXPECT_EQ(global(glb::darodire_owned).to_int(), 0);
    EXPECT_EQ(global(glb::bullets).to_int(), -1);
    EXPECT_EQ(global(glb::editor_level_name).as_string(), u"");
    EXPECT_EQ(vtest::readFileContents(kProgress), progress);
    game::entries().progress_save(game::first(obj::MenuController));
    EXPECT_EQ(vtest::readFileContents(kProgress), progress);
}

// Saves an earlier build made after a test play was left through the pause menu still name the
// played level: the hub's latest save and a later mission's autosave, each after a campaign
// mission completed since. Resumed at the start or from the load menu, their rooms run no room
// code, so no arrival in the hub ends that play: Enter there stays where it is, and the editor's
// snapshot, the campaign as the editor found it, never comes back over that mission. The
// progress file is the one the same saves without the name give.
TEST_F(CampaignRun, OlderSavesNamingAPlayedLevelKeepTheMissionsSince)
{
    inTheHub({0, -1, 1});
    testPlayTheMarkers(true);
    const std::u16string played = global(glb::editor_level_name).as_string();
    ASSERT_FALSE(played.empty());
    backToAgencyMissions();

    // A campaign mission completed since: its list entry, pay and upgrade point.
    const int32_t entry = global(glb::mission_list_count).to_int();
    game::global(glb::mission_list_room)[uint32_t(entry)] = game::room(rm::ActOne1);
    game::global(glb::mission_list_name)[uint32_t(entry)] = u"Nightshift";
    game::global(glb::mission_list_rating)[uint32_t(entry)] = u"Silent";
    global(glb::mission_list_count).assign_int(entry + 1);
    global(glb::cash).assign_int(1150);
    global(glb::upgrade_points).assign_int(2);
    rooms->RequestRoom(rm::Hub);
    ASSERT_EQ(follow(), rm::Hub);
    const std::string progress = vtest::readFileContents(kProgress);

    struct Road
    {
        const char* what;
        int32_t room;
        const char* file;
        bool atTheStart;
    };
    const Road roads[] = {{"the hub's latest save, resumed at the start", rm::Hub, "Savegames/Latest.vmk", true},
                          {"the next mission's autosave, from the load menu", rm::ActOne2, "Savegames/Save 1.vmk",
                           false}};
    // The saves as the earlier build wrote them, and the same without the name.
    for (const Road& road : roads) {
        if (road.room != rm::Hub) {
            rooms->RequestRoom(road.room);
            ASSERT_EQ(follow(), road.room);
        }
        for (const bool named : {true, false}) {
            global(glb::editor_level_name).assign_string(named ? played : u"");
            ASSERT_EQ(gml::game_save(gamePath(std::string(road.file) + (named ? ".named" : ".plain"))),
                      Vudad::Result::Ok);
        }
    }
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        std::string given[2];
        for (const bool named : {true, false}) {
            SCOPED_TRACE(named ? "named" : "without the name");
            std::filesystem::copy_file(std::string(road.file) + (named ? ".named" : ".plain"), road.file,
                                       std::filesystem::copy_options::overwrite_existing);
            make(kProgress, progress);
            const Self menu = game::first(obj::MenuController);
            if (road.atTheStart)
                game::entries().progress_load(menu);
            else
                game::entries().game_load_logged(menu, game::Value::from_string(gamePath(road.file)));
            ASSERT_EQ(global(glb::game_load_failed).to_int(), 0);
            gml::processDeferredGameLoad();
            ASSERT_EQ(follow(), road.room);
            EXPECT_EQ(global(glb::editor_level_name).as_string(), u"");

            game::entries().editor_return_from_play(game::first(obj::Player));
            gml::processDeferredGameLoad();
            EXPECT_EQ(follow(), road.room);
            EXPECT_EQ(count(obj::LevelEditor), 0);
            // The play goes on to the hub, which saves the progress.
            rooms->RequestRoom(rm::Hub);
            ASSERT_EQ(follow(), rm::Hub);
            EXPECT_EQ(global(glb::cash).to_int(), 1150);
            EXPECT_EQ(global(glb::mission_list_count).to_int(), entry + 1);
            given[named] = vtest::readFileContents(kProgress);
        }
        EXPECT_EQ(given[true], given[false]);
    }
}

// The saves of a level played from the editor, made in the editor room or on the results page
// that play opened, resume that play wherever they are loaded from: the way back still leads to
// the editor.
TEST_F(CampaignRun, ATestPlaysOwnSavesStillLeadBackToTheEditor)
{
    inTheHub({0, -1, 1});
    testPlayTheMarkers(true);
    const std::u16string played = global(glb::editor_level_name).as_string();
    ASSERT_EQ(gml::game_save(u".\\Savegames\\Save 1.vmk"), Vudad::Result::Ok);
    rooms->RequestRoom(rm::Results);
    ASSERT_EQ(follow(), rm::Results);
    ASSERT_EQ(gml::game_save(u".\\Savegames\\Manual save.vmk"), Vudad::Result::Ok);
    game::entries().missions_hub_return(game::first(obj::MenuController));
    rooms->RequestRoom(rm::Hub);
    ASSERT_EQ(follow(), rm::Hub);

    struct Saved
    {
        const char16_t* file;
        int32_t room;
    };
    for (const Saved& saved : {Saved{u".\\Savegames\\Save 1.vmk", rm::Editor},
                               Saved{u".\\Savegames\\Manual save.vmk", rm::Results}}) {
        SCOPED_TRACE(saved.room);
        game::entries().game_load_logged(game::first(obj::MenuController), game::Value::from_string(saved.file));
        gml::processDeferredGameLoad();
        ASSERT_EQ(follow(), saved.room);
        EXPECT_EQ(global(glb::editor_level_name).as_string(), played);
        game::entries().editor_return_from_play(game::first(obj::Player));
        gml::processDeferredGameLoad();
        ASSERT_EQ(follow(), rm::Editor);
        EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
        EXPECT_EQ(count(obj::LevelEditor), 1);
        backToAgencyMissions();
    }
}

// The editor room holding no campaign of its own (a save from before it kept one, loaded there):
// the campaign comes back from the progress file as the hub last saved it; without that file the
// hub saves nothing of what the level gave. The player is told either way.
TEST_F(CampaignRun, ACampaignTheEditorDoesNotHoldComesBackFromTheProgressFile)
{
    game::Entries table = game::entries();
    table.player_notice_show = [](const game::Value& text) { g_notices.push_back(text.as_string()); };
    game::installEntries(table);
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere);
        g_notices.clear();
        log.lines.clear();
        const std::string progress = inTheHub({0, -1, 1});
        testPlayTheMarkers(true);
        game::global(glb::editor_campaign_kept) = game::Value::none();
        if (!fileThere)
            std::filesystem::remove(kProgress);
        backToAgencyMissions();
        EXPECT_EQ(std::filesystem::exists(kProgress), fileThere);
        if (fileThere) {
            EXPECT_EQ(vtest::readFileContents(kProgress), progress);
            EXPECT_EQ(global(glb::handgun_owned).to_int(), 0);
            EXPECT_EQ(global(glb::bullets).to_int(), -1);
            EXPECT_EQ(global(glb::gadget_charge).to_real(), 1);
            EXPECT_EQ(global(glb::dedazirav_owned).to_int(), 0);
        }
        EXPECT_EQ(g_notices, std::vector<std::u16string>{
                                 fileThere ? u"The level editor's test play was taken back: your progress is as "
                                             u"it was last saved."
                                           : u"Your progress was not saved: the level editor's test play could "
                                             u"not be taken back."});
        EXPECT_EQ(timesLogged(std::string("The campaign's progress as the level editor found it is lost; ") +
                              (fileThere ? "the progress file's is brought back"
                                         : "the hub keeps its progress file as it was")),
                  1);
        EXPECT_EQ(global(glb::editor_campaign_kept).type(), gml::GMLVarKind::None);
    }
}

} // namespace
