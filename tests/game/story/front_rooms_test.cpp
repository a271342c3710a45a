#include <filesystem>

#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "game/tables/game.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "game/frontend/frontend.h"
#include "tests/game/story/story_world.h"
#include "tests/support/without_permission_override.h"

namespace {

using gml::GMLVarKind;
using vtest::StoryWorld;

constexpr char kRestart[] = "Savegames/RestartGame.vmk";

void setMenu(int32_t n, int32_t value)
{
    for (gml::GMLObjectInstance* menu : gml::getOrCreateGMLObject(obj::MenuController)->GetInstanceList())
        menu->instanceVar(n)->assign_int(value);
}

// The chooser opens the menu on its resolution page, windowed only right after a display reset.
TEST_F(StoryWorld, TheResolutionChooserIsWindowedOnlyAfterAReset)
{
    ASSERT_TRUE(enter(rm::Boot));
    EXPECT_EQ(value(obj::MenuController, var::display_reset).to_int(), 1);
    EXPECT_EQ(global(glb::full_screen).to_int(), 0);
    ASSERT_TRUE(enter(rm::ResolutionChooser));
    EXPECT_EQ(value(obj::MenuController, var::menu_open).to_int(), 1);
    EXPECT_EQ(value(obj::MenuController, var::menu_page).as_string(), u"Resolution");
    EXPECT_EQ(global(glb::full_screen).to_int(), 1);
    EXPECT_EQ(value(obj::MenuController, var::display_reset).to_int(), 0);

    global(glb::full_screen).assign_int(0);
    setMenu(var::menu_open, 0);
    gml::instance_activate_all();
    ASSERT_TRUE(enter(rm::Results));
    ASSERT_TRUE(enter(rm::ResolutionChooser));
    EXPECT_EQ(value(obj::MenuController, var::menu_open).to_int(), 1);
    EXPECT_EQ(global(glb::full_screen).to_int(), 0);
}

TEST_F(StoryWorld, TheEditorRoomMakesTheEditorAndShortensThePoliceTimeOnlyWithResults)
{
    // In edit mode: in play mode the editor removes itself at once.
    global(glb::editor_mode).assign_int(1);
    ASSERT_TRUE(enter(rm::Editor));
    ASSERT_EQ(count(obj::LevelEditor), 1);
    gml::GMLObjectInstance* editor = gml::getOrCreateGMLObject(obj::LevelEditor)->firstInstance();
    EXPECT_EQ(editor->instanceVar(gml::builtin::x)->to_real(), -200);
    EXPECT_EQ(editor->instanceVar(gml::builtin::y)->to_real(), -200);
    EXPECT_EQ(count(obj::MissionResults), 0);
    EXPECT_EQ(value(obj::MissionResults, var::police_response_time).type(), GMLVarKind::None);

    ASSERT_TRUE(enter(rm::Boot));
    global(glb::editor_mode).assign_int(1);
    ASSERT_TRUE(enter(rm::Editor));
    EXPECT_EQ(value(obj::MissionResults, var::police_response_time).to_int(), 2);
}

// Leaving a level played in the editor room: a level the player may edit loads the editor's
// snapshot; another player's Workshop item goes to the menu's level-editor page in the hub; outside
// such a play nothing happens. The play runs in the editor room and on the results page it opened
// (its Continue leads back to the editor room); the played level's name alone is no such play, as
// saves an earlier build made after test play was left for the hub still carry it.
TEST_F(StoryWorld, LeavingALevelPlayedInTheEditorGoesBackToTheEditorOrToTheMenu)
{
    ASSERT_TRUE(enter(rm::Boot));
    gml::game_save(u".\\Savegames\\EditorSave.vmk");
    ASSERT_TRUE(exists("Savegames/EditorSave.vmk"));
    struct Case
    {
        int32_t room;
        int32_t next; // the room the results page's Continue goes on to
        const char16_t* level;
        int editing;
        int steam;
        const char16_t* item;
        bool loads;
        bool toMenu;
    };
    const Case cases[] = {
        {rm::Editor, rm::Hub, u"", 0, 0, u"0", false, false},
        {rm::Editor, rm::Hub, u"Mine", 1, 0, u"0", false, false},
        {rm::Editor, rm::Hub, u"Mine", 0, 0, u"77", true, false},
        {rm::Editor, rm::Hub, u"Mine", 0, 1, u"0", true, false},
        {rm::Editor, rm::Hub, u"Theirs", 0, 1, u"77", false, true},
        {rm::Results, rm::Editor, u"Mine", 0, 0, u"0", true, false},
        {rm::Results, rm::Editor, u"Theirs", 0, 1, u"77", false, true},
        {rm::Results, rm::ActOne1Debrief, u"Mine", 0, 0, u"0", false, false},
        {rm::Hub, rm::Editor, u"Mine", 0, 0, u"0", false, false},
        {rm::Hub, rm::Editor, u"Theirs", 0, 1, u"77", false, false},
        {rm::ActOne2, rm::Results, u"Mine", 0, 1, u"0", false, false},
    };
    constexpr int kNotLoaded = -1;
    for (const Case& c : cases) {
        const std::u16string level = c.level;
        SCOPED_TRACE(testing::Message() << "room " << c.room << ", " << std::string(level.begin(), level.end()));
        // Consecutive cases in one room stay in it.
        enter(c.room);
        ASSERT_EQ(rooms->GetCurrentRoomIndex(), c.room);
        global(glb::editor_level_name).assign_string(c.level);
        global(glb::editor_mode).assign_int(c.editing);
        global(glb::steam_available).assign_int(c.steam);
        global(glb::workshop_item_id).assign_string(c.item);
        global(glb::game_load_failed).assign_int(kNotLoaded);
        global(glb::menu_page).assign_string(u"");
        game::setEach(obj::MenuController, var::next_room, game::room(c.next));
        const int toMenu = timesLogged("room_goto_scaled 39");
        game::entries().editor_return_from_play(game::Self());
        EXPECT_EQ(global(glb::game_load_failed).to_int(), c.loads ? 0 : kNotLoaded);
        EXPECT_EQ(timesLogged("room_goto_scaled 39") - toMenu, c.toMenu ? 1 : 0);
        EXPECT_EQ(global(glb::menu_page).as_string(), c.toMenu ? u"Level editor" : u"");
        if (c.toMenu) {
            EXPECT_EQ(value(obj::MenuController, var::menu_open).to_int(), 1);
        }
    }
}

// Every arrival saves the progress; before the first mission each also leaves a restart snapshot.
TEST_F(StoryWorld, TheHubKeepsARestartSnapshotUntilTheFirstMissionIsEntered)
{
    ASSERT_TRUE(enter(rm::Boot));
    for (int arrival = 0; arrival < 2; ++arrival) {
        ASSERT_TRUE(enter(rm::Results));
        std::filesystem::remove(kRestart);
        ASSERT_TRUE(enter(rm::Hub));
        EXPECT_TRUE(exists(kRestart)) << arrival;
    }
    EXPECT_TRUE(exists("Savegames/Progress.vmk"));
    EXPECT_NE(value(obj::MenuController, var::menu_open).to_int(), 1);
    EXPECT_EQ(value(obj::MusicController, var::music_track).to_int(), snd::TrackShop);
    EXPECT_EQ(value(obj::MessageBox, gml::builtin::visible).to_int(), 1);
    EXPECT_EQ(value(obj::Player, gml::builtin::visible).to_int(), 0);
    EXPECT_EQ(value(obj::MenuController, var::menu_room).to_int(), 1);

    ASSERT_TRUE(enter(rm::ActOne1));
    EXPECT_EQ(global(glb::level_state_act_one_1).to_int(), 1);
    std::filesystem::remove(kRestart);
    ASSERT_TRUE(enter(rm::Hub));
    EXPECT_FALSE(exists(kRestart));
}

// After a display-mode change the hub opens the pause menu once for each menu controller.
// A second, persistent controller goes with the placed one into the hub: both take the open menu,
// and the first one's pause leaves only itself active.
TEST_F(StoryWorld, TheHubReopensThePauseMenuAfterADisplayChange)
{
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_NE(gml::getOrCreateGMLObject(obj::MenuController)->createInstance(-1), nullptr);
    setMenu(var::display_reapply, 1);
    ASSERT_TRUE(enter(rm::Hub));
    gml::instance_activate_all();
    ASSERT_EQ(count(obj::MenuController), 2);
    for (gml::GMLObjectInstance* menu : gml::getOrCreateGMLObject(obj::MenuController)->GetInstanceList()) {
        EXPECT_EQ(menu->instanceVar(var::display_reapply)->to_int(), 0);
        EXPECT_EQ(menu->instanceVar(var::menu_open)->to_int(), 1);
    }
}

TEST_F(StoryWorld, TheResultsRoomShowsTheMessageBoxAndHoldsThePlayer)
{
    ASSERT_TRUE(enter(rm::Boot));
    global(glb::player_can_act).assign_int(1);
    ASSERT_TRUE(enter(rm::Results));
    EXPECT_EQ(value(obj::MessageBox, gml::builtin::visible).to_int(), 1);
    for (int32_t held : {gml::builtin::visible, gml::builtin::gravity, gml::builtin::vspeed})
        EXPECT_EQ(value(obj::Player, held).to_int(), 0) << held;
    EXPECT_EQ(global(glb::player_can_act).to_int(), 0);
    EXPECT_EQ(value(obj::MenuController, var::menu_room).to_int(), 1);
    EXPECT_FALSE(exists("Savegames/Progress.vmk"));
}

// A save folder the game may not write in (read-only for the player) is said as such: the quit
// from the hub stops once, its autosave and the progress save each name the true reason in the
// log, "kept" only of the progress file that is there, and the player's notice says it too, not a
// full disk. Root writes in any folder: the quit runs in a child without that override.
TEST_F(StoryWorld, AQuitFromTheHubIntoASaveFolderTheGameMayNotWriteInSaysWhy)
{
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_TRUE(enter(rm::Hub));
    ASSERT_TRUE(exists("Savegames/Progress.vmk"));
    std::filesystem::remove("Savegames/Latest.vmk");
    global(glb::controls_locked).assign_int(0);
    global(glb::editor_mode).assign_int(0);
    namespace fs = std::filesystem;
    fs::permissions("Savegames", fs::perms::owner_read | fs::perms::owner_exec);
    const int ran = vtest::runWithoutOverridingPermissions([this] {
        log.lines.clear();
        int passed = 0;
        passed |= frontend::game_quit_cleanup(game::first(obj::MenuController)) ? 0 : 1;
        passed |= timesLogged("game_save: Savegames\\Latest.vmk cannot be written: no permission to write there") == 1 ? 2 : 0;
        passed |= timesLogged("progress_save: .\\Savegames\\Progress.vmk cannot be written: no permission to write "
                              "there; the old file is kept") == 1
                      ? 4
                      : 0;
        passed |= global(glb::player_notice).as_string() ==
                          u"Your progress was not saved: there is no permission to write in the Savegames folder. Quit "
                          u"again to leave without saving."
                      ? 8
                      : 0;
        return passed;
    });
    fs::permissions("Savegames", fs::perms::owner_all);
    if (ran < 0)
        GTEST_SKIP() << "a folder the game may not write in needs a process without root's permission override";
    EXPECT_EQ(ran, 15) << "1 the quit stops, 2 the autosave's line, 4 the progress's line, 8 the notice";
}

} // namespace
