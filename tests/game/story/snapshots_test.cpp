// The story's snapshots: the guarded save with its music-flag bracket, the rotating numbered
// autosave, the return to the hub, the logged load, and the start-up resume from the latest
// autosave, on the story's rooms with the runtime's own game_save and game_load.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "game/story/story.h"
#include "game/tables/game.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/variables.h"
#include "tests/game/story/story_world.h"
#include "tests/support/file_contents.h"
#include "tests/support/full_disk.h"
#include "tools/data_kit/save_dump.h"

namespace {

using vtest::StoryWorld;

constexpr int kNotLoaded = -1;

// The boot makes the Player and the controllers.
game::Self first(int32_t object)
{
    return game::first(object);
}

Vellmark::DataKit::Bytes bytesOf(const std::string& file)
{
    const std::string text = vtest::readFileContents(file);
    return Vellmark::DataKit::Bytes(text.begin(), text.end());
}

// The number in the variable of the saved instance of the object, as the save's own reader shows
// it; NaN when the save holds no such instance or variable, or no number in it.
double savedNumber(const std::string& file, int32_t object, int32_t variable)
{
    std::string dump;
    EXPECT_EQ(Vellmark::DataKit::dumpSaveGame(bytesOf(file), dump), 0u) << dump;
    const std::string record = "/record ";
    const std::string ofObject = " object=" + std::to_string(object) + "\n";
    for (size_t at = dump.find(record); at != std::string::npos; at = dump.find(record, at + 1)) {
        const size_t lineStart = dump.rfind('\n', at) + 1;
        const size_t lineEnd = dump.find('\n', at);
        if (dump.compare(lineEnd - ofObject.size() + 1, ofObject.size(), ofObject) != 0)
            continue;
        const std::string wanted = "\n" + dump.substr(lineStart, at - lineStart) + "/var/" + std::to_string(variable) + " ";
        const size_t found = dump.find(wanted);
        if (found == std::string::npos)
            break;
        const size_t valueStart = found + wanted.size();
        const std::string value = dump.substr(valueStart, dump.find('\n', valueStart) - valueStart);
        for (const char* number : {"kind=1 int=", "kind=2 real="}) {
            if (value.starts_with(number))
                return std::stod(value.substr(std::strlen(number)));
        }
        break;
    }
    return std::nan("");
}

// A save taken through game_state_save holds the controller's restart flag at 1 while the game
// keeps its own; a locked game writes nothing; a controller the pause menu deactivated is brought
// back and the game resumed first.
TEST_F(StoryWorld, ASnapshotHoldsTheMusicRestartFlagWhileTheGameKeepsItsOwn)
{
    ASSERT_TRUE(enter(rm::Boot));
    const game::Self caller = first(obj::Player);
    const game::Self music = first(obj::MusicController);
    music[var::track_changed] = 0;
    const game::Value path = game::Value::from_string(u".\\Savegames\\Snap.vmk");

    global(glb::controls_locked).assign_int(1);
    EXPECT_EQ(story::game_state_save(caller, path).to_int(), 0);
    EXPECT_FALSE(exists("Savegames/Snap.vmk"));

    // game_resume clears the caller's menu flag: it is left alone while the controller runs.
    caller[var::menu_open] = 1;
    global(glb::controls_locked).assign_int(0);
    EXPECT_EQ(story::game_state_save(caller, path).to_int(), 1);
    EXPECT_EQ(savedNumber("Savegames/Snap.vmk", obj::MusicController, var::track_changed), 1);
    EXPECT_EQ(music.real(var::track_changed), 0);
    EXPECT_EQ(caller.integer(var::menu_open), 1);

    // A save that cannot be written (a full disk) answers 0 and keeps the snapshot there.
    const std::string kept = vtest::readFileContents("Savegames/Snap.vmk");
    {
        const vtest::FullDisk full;
        EXPECT_EQ(story::game_state_save(caller, path).to_int(), 0);
    }
    EXPECT_EQ(vtest::readFileContents("Savegames/Snap.vmk"), kept);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("Savegames/Snap.vmk.tmp")));

    // The pause menu deactivates every instance but its own.
    gml::instance_deactivate_all(caller.instance(), nullptr, true);
    ASSERT_EQ(count(obj::MusicController), 0);
    std::filesystem::remove("Savegames/Snap.vmk");
    story::game_state_save(caller, path);
    EXPECT_EQ(count(obj::MusicController), 1);
    EXPECT_EQ(caller.integer(var::menu_open), 0);
    EXPECT_EQ(savedNumber("Savegames/Snap.vmk", obj::MusicController, var::track_changed), 1);
    EXPECT_EQ(music.real(var::track_changed), 0);
}

// The load list the pause menu opens stays over the running game, which goes on saving: no save
// holds it (loaded, one brought the list back with the ages of its opening), and it stays open.
TEST_F(StoryWorld, NoSnapshotHoldsTheLoadListThatStaysOpenOverTheGame)
{
    ASSERT_TRUE(enter(rm::Boot));
    const game::Self player = first(obj::Player);
    player[var::autosave_number] = 0;
    const game::Self list = game::Self::of(gml::instance_create(0, 0, game::object(obj::SaveManager).as_object()));
    list[var::fade_alpha] = 1;
    EXPECT_EQ(story::game_state_save(player, game::Value::from_string(u".\\Savegames\\Snap.vmk")).to_int(), 1);
    story::autosave_numbered(player);
    for (const char* file : {"Savegames/Snap.vmk", "Savegames/Save 1.vmk", "Savegames/Latest.vmk"}) {
        ASSERT_TRUE(exists(file)) << file;
        EXPECT_TRUE(std::isnan(savedNumber(file, obj::SaveManager, var::fade_alpha))) << file;
    }
    EXPECT_EQ(count(obj::SaveManager), 1);
    EXPECT_EQ(list.real(var::fade_alpha), 1);
}

// Six autosaves of a level leave saves 2 to 6 and the latest, and no numbered save that an
// earlier level or session left; each first applies the settings file, also when a scene or the
// editor's test play holds the saves back.
TEST_F(StoryWorld, TheSixthAutosaveDeletesTheFirstAndHeldSavesOnlyReadTheSettings)
{
    ASSERT_TRUE(enter(rm::Boot));
    for (const char* earlier : {"Savegames/Save 9.vmk", "Savegames/Save 17.vmk", "Savegames/Save 040.vmk"})
        make(earlier);
    make("Savegames/Save x.vmk");
    const game::Self player = first(obj::Player);
    player[var::autosave_number] = 0;
    for (int save = 0; save < 6; ++save)
        story::autosave_numbered(player);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(exists("Savegames/Save " + std::to_string(n) + ".vmk"), n > 1) << n;
    for (const char* earlier : {"Savegames/Save 9.vmk", "Savegames/Save 17.vmk", "Savegames/Save 040.vmk"})
        EXPECT_FALSE(exists(earlier)) << earlier;
    EXPECT_TRUE(exists("Savegames/Save x.vmk"));
    EXPECT_TRUE(exists("Savegames/Latest.vmk"));
    EXPECT_EQ(player.real(var::autosave_number), 6);
    EXPECT_EQ(savedNumber("Savegames/Save 6.vmk", obj::Player, var::autosave_number), 6);

    const struct
    {
        int32_t global;
        const char* what;
    } holds[] = {{glb::controls_locked, "a scene"}, {glb::editor_mode, "the editor's test play"}};
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.what);
        global(hold.global).assign_int(1);
        global(glb::music_volume).assign_real(0.4);
        story::settings_save(player);
        global(glb::music_volume).assign_real(0.7);
        story::autosave_numbered(player);
        EXPECT_EQ(global(glb::music_volume).to_real(), 0.4);
        EXPECT_FALSE(exists("Savegames/Save 7.vmk"));
        global(hold.global).assign_int(0);
    }
}

// Aborting a gadget try-out copies the equipment back and goes to the hub without the hub
// snapshot; aborting a mission loads the hub snapshot, and one that cannot load is logged while
// the mission goes on.
TEST_F(StoryWorld, AbortingReturnsToTheHubByTheTryOutOrByTheHubSnapshot)
{
    ASSERT_TRUE(enter(rm::Boot));
    const game::Self player = first(obj::Player);
    player[var::trial_run] = 1;
    player[var::held_bullets] = 9;
    global(glb::game_load_failed).assign_int(kNotLoaded);
    story::missions_hub_return(player);
    EXPECT_EQ(global(glb::bullets).to_real(), 9);
    EXPECT_EQ(player.real(var::trial_run), 0);
    EXPECT_EQ(timesLogged("room_goto_scaled 39"), 1);
    EXPECT_EQ(global(glb::game_load_failed).to_int(), kNotLoaded);
    EXPECT_TRUE(exists("Savegames/Settings.vmk"));

    story::missions_hub_return(player);
    EXPECT_EQ(global(glb::game_load_failed).to_int(), 1);
    EXPECT_EQ(timesLogged("missions_hub_return: .\\Savegames\\Missions.vmk cannot be loaded; the mission goes on"), 1);

    story::missions_snapshot_save(player);
    story::missions_hub_return(player);
    EXPECT_EQ(global(glb::game_load_failed).to_int(), 0);
    EXPECT_EQ(gml::BuiltinGlobals::game_load_request.as_string(), u".\\Savegames\\Missions.vmk");
    EXPECT_EQ(timesLogged("room_goto_scaled 39"), 1);
}

// A load from the load menu counts in the statistics log only on a level's first visit while
// logging is on.
TEST_F(StoryWorld, ALoggedLoadCountsOnlyOnALevelsFirstVisit)
{
    makeStatLog();
    ASSERT_TRUE(enter(rm::Boot));
    const game::Self player = first(obj::Player);
    gml::game_save(u".\\Savegames\\Save 1.vmk");
    const struct
    {
        int logging;
        int firstVisit;
        const char* entry14;
    } cases[] = {{1, 1, "1"}, {0, 1, "1"}, {1, 0, "1"}, {1, 1, "2"}};
    for (const auto& c : cases) {
        global(glb::stat_log_enabled).assign_int(c.logging);
        global(glb::stat_log_level_new).assign_int(c.firstVisit);
        story::game_load_logged(player, game::Value::from_string(u".\\Savegames\\Save 1.vmk"));
        EXPECT_EQ(global(glb::game_load_failed).to_int(), 0);
        const std::string log = vtest::readFileContents("StatLog.vml");
        size_t at = 0;
        for (int line = 1; line < 14; ++line)
            at = log.find("\r\n", at) + 2;
        EXPECT_EQ(log.substr(at, log.find("\r\n", at) - at), c.entry14) << c.logging << c.firstVisit;
    }
}

// A gadget that uses charge is owned when the Zevizovore, the Zozezazedez or the Dezedavi is; a
// charge alone says nothing.
TEST_F(StoryWorld, AChargeGadgetIsOwnedWhenAnyOfTheThreeIs)
{
    ASSERT_TRUE(enter(rm::Boot));
    const int32_t gadgets[] = {glb::zevizovore_owned, glb::zozezazedez_owned, glb::dezedavi_owned};
    for (int32_t owned : gadgets) {
        for (int32_t gadget : gadgets)
            global(gadget).assign_int(gadget == owned ? 1 : 0);
        EXPECT_TRUE(story::gadget_charge_user_owned()) << owned;
    }
    for (int32_t gadget : gadgets)
        global(gadget).assign_int(0);
    global(glb::gadget_charge).assign_real(1);
    EXPECT_FALSE(story::gadget_charge_user_owned());
}

// At start-up the latest autosave of the same display and build is loaded and no room is asked
// for; a new game erases both the progress file and the latest autosave.
TEST_F(StoryWorld, TheStartUpResumesAValidLatestAutosave)
{
    ASSERT_TRUE(enter(rm::Boot));
    make("Settings/Resolution.txt", "800\r\n600\r\n1\r\n0");
    global(glb::cash).assign_int(1234);
    const game::Self player = first(obj::Player);
    story::progress_save(player);
    gml::game_save(u".\\Savegames\\Latest.vmk");
    make("Savegames/Manual save.vmk", "manual");
    global(glb::cash).assign_int(0);
    const int roomChanges = timesLogged("room_goto_scaled 39");

    story::progress_load(player);
    EXPECT_EQ(global(glb::game_load_failed).to_int(), 0);
    EXPECT_EQ(gml::BuiltinGlobals::game_load_request.as_string(), u".\\Savegames\\Latest.vmk");
    EXPECT_EQ(timesLogged("room_goto_scaled 39"), roomChanges);
    EXPECT_EQ(global(glb::cash).to_int(), 0);
    EXPECT_TRUE(exists("Savegames/Manual save.vmk"));

    story::progress_erase(player);
    EXPECT_FALSE(exists("Savegames/Progress.vmk"));
    EXPECT_FALSE(exists("Savegames/Latest.vmk"));
}

} // namespace
