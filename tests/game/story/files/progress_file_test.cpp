// The progress file written and read by the story module's scripts.
#include <filesystem>

#include "game/story/story.h"
#include "gml/globals.h"
#include "tests/game/story/files/files_world.h"
#include "tests/game/story/files/progress_lines.h"

namespace {

using vtest::FilesWorld;
using vtest::ProgressLines;
namespace fs = std::filesystem;

constexpr char kProgress[] = "Savegames\\Progress.vmk";
constexpr char kRefused[] = "Savegames\\Progress.vmk.refused";
constexpr char kResolution[] = "Settings\\Resolution.txt";
constexpr char kLatest[] = "Savegames\\Latest.vmk";

using ProgressFile = FilesWorld;

TEST_F(ProgressFile, ANewGameWritesNinetyFourLinesAndEveryCountReadsBackByteForByte)
{
    newGame();
    story::progress_save(caller);
    const std::string written = contents(kProgress);
    EXPECT_EQ(written, lines(ProgressLines::newGame().lines));
    const ProgressLines read = ProgressLines::of(written);
    ASSERT_EQ(read.lines.size(), 94u);
    EXPECT_EQ(read.lines[0], "182");
    EXPECT_EQ(read.lines[4], "0");
    for (size_t line : {3, 5, 26})
        EXPECT_EQ(read.lines[line], "-1") << line + 1;
    EXPECT_EQ(read.tail(9), "1");
    EXPECT_EQ(read.tail(26), "0.0166667");
    EXPECT_EQ(read.tail(49), "18");
    EXPECT_EQ(read.tail(50), "16");

    make(kResolution, "1");
    for (int entries : {1, 1000, 0}) {
        SCOPED_TRACE(entries);
        const std::string file = lines(ProgressLines::newGame().withEntries(entries).lines);
        make(kProgress, file);
        story::progress_load(caller);
        EXPECT_EQ(global(glb::mission_list_count).integer(), entries);
        story::progress_save(caller);
        EXPECT_EQ(contents(kProgress), file);
    }
    // N 0 blanks entry 0 after reading.
    EXPECT_EQ(global(glb::mission_list_room)[0].integer(), rm::Hub);
}

TEST_F(ProgressFile, ValuesComeBackAsTheRulesSay)
{
    struct Case
    {
        const char* what;
        ProgressLines file;
        int32_t global;
        double expected;
    };
    const ProgressLines game = ProgressLines::newGame();
    const Case cases[] = {
        {"the overlay comes back on", game.withTail(23, "0"), glb::device_overlay_on, 1},
        {"a deflector of 2 is owned", game.withTail(41, "2"), glb::vodivarudo_owned, 1},
        {"its upgrade level 30 is kept", game.withTail(41, "30"), glb::vodivarudo_owned, 30},
        {"the saved step length is ignored", game.withTail(26, "5"), glb::step_time, 1.0 / 60},
        {"END at T48 keeps the keys", game.endingAt(48).withTail(28, "77"), glb::key_dedazirav, 99},
        {"and sets the sound volume to 1", game.endingAt(48), glb::sound_volume, 1},
        {"an old file keeps the upgrade levels", game.endingAt(60), glb::cold_call_level, 3},
        {"a new file reads them", game.withTail(60, "2"), glb::cold_call_level, 2},
        {"an older file keeps COLD CALL bought", game.endingAt(62), glb::cold_call_owned, 1},
        {"and its uses", game.endingAt(62), glb::cold_call_uses, 3},
        {"and DROPSHOT", game.endingAt(62), glb::safe_landing_speed, 22},
        {"a new file reads COLD CALL", game.withTail(62, "-1"), glb::cold_call_owned, -1},
        {"and its uses", game.withTail(63, "7"), glb::cold_call_uses, 7},
        {"and DROPSHOT", game.withTail(64, "17"), glb::safe_landing_speed, 17},
    };
    make(kResolution, "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newGame();
        global(glb::key_dedazirav) = 99.0;
        global(glb::sound_volume) = 0.5;
        global(glb::cold_call_level) = 3.0;
        global(glb::cold_call_owned) = 1.0;
        global(glb::cold_call_uses) = 3.0;
        global(glb::safe_landing_speed) = 22.0;
        make(kProgress, lines(c.file.lines));
        story::progress_load(caller);
        EXPECT_EQ(global(c.global).real(), c.expected);
        EXPECT_FALSE(exists(kRefused));
    }
}

TEST_F(ProgressFile, AnOldBuildLosesTheDisplaySettings)
{
    newGame();
    make(kResolution, "1600\r\n900\r\n1\r\n1");
    make(kProgress, lines(ProgressLines::newGame().withHead(1, "91").lines));
    global(glb::chosen_width) = 1280;
    story::progress_load(caller);
    EXPECT_FALSE(exists(kResolution));
    EXPECT_EQ(global(glb::chosen_width).integer(), 1024);
    EXPECT_EQ(global(glb::chosen_height).integer(), 600);
    EXPECT_EQ(global(glb::full_screen).integer(), 0);
    EXPECT_EQ(global(glb::vertical_sync).integer(), 0);
}

TEST_F(ProgressFile, ADamagedFileIsRefusedPutAsideAndChangesNothing)
{
    const ProgressLines game = ProgressLines::newGame();
    ProgressLines twoEntries = game.withEntries(3);
    twoEntries.lines.erase(twoEntries.lines.begin() + 29, twoEntries.lines.begin() + 34);
    ProgressLines longLine = game;
    longLine.lines[30] = std::string(2000, '7');
    const struct
    {
        const char* what;
        ProgressLines file;
        const char* line;
    } cases[] = {
        {"END at T40", game.endingAt(40), "refused at line 69: END comes before the options and keys"},
        {"N 1e9", game.withHead(29, "1e9"), "refused at line 29: the entry count is no whole number in 0..1000"},
        {"N 2.5", game.withHead(29, "2.5"), "refused at line 29: the entry count is no whole number in 0..1000"},
        {"N -1", game.withHead(29, "-1"), "refused at line 29: the entry count is no whole number in 0..1000"},
        {"N 3 with two entries", twoEntries, "refused at line 40: the entry's room is neither the hub nor a mission's"},
        {"current 5 of 2", game.withEntries(2).withHead(28, "5"),
         "refused at line 28: the current entry is no whole number in 0..the entry count"},
        {"list room 16", game.withEntries(1).withHead(30, "16"),
         "refused at line 30: the entry's room is neither the hub nor a mission's"},
        {"cash abc", game.withTail(28, "abc"), "refused at line 57: the line is no number"},
        {"a 2000-byte line", longLine, "refused at line 31: the line is longer than 1023 bytes"},
        // Values the game never gives, which bound the upgrades page's and the HUD's loops.
        {"leap speed 1e9", game.withTail(34, "1e9"), "refused at line 63: the value is outside what the game gives it"},
        {"capacity 1e6", game.withTail(31, "1e6"), "refused at line 60: the value is outside what the game gives it"},
        {"charge-up time -1", game.withTail(33, "-1"), "refused at line 62: the value is outside what the game gives it"},
        {"key 1e300", game.withTail(49, "1e300"), "refused at line 78: the value is outside what the game gives it"},
        {"landing speed 99", game.withTail(64, "99"), "refused at line 93: the value is outside what the game gives it"},
        {"cash 1e999", game.withTail(28, "1e999"), "refused at line 57: the value is outside what the game gives it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newGame();
        global(glb::cash) = 55.0;
        make(kLatest, "old campaign");
        const std::string file = lines(c.file.lines);
        make(kProgress, file);
        const std::string refusal = std::string("progress_load: .\\Savegames\\Progress.vmk ") + c.line + "\n";
        const int before = logged(refusal);
        FilesWorld::notices().clear();
        story::progress_load(caller);
        EXPECT_EQ(logged(refusal) - before, 1);
        // No autosave resumed: the campaign starts again, and the player is told.
        EXPECT_EQ(FilesWorld::notices(), std::vector<std::u16string>{u"Your progress file was damaged. It was kept as "
                                                                    u"Progress.vmk.refused and the campaign starts again."});
        EXPECT_EQ(contents(kRefused), file);
        EXPECT_EQ(global(glb::cash).real(), 55);
        EXPECT_TRUE(exists(kLatest));
        // A fresh file from the values in use, on the way to the resolution room.
        EXPECT_EQ(contents(kProgress), lines(ProgressLines::newGame().withTail(28, "55").lines));
        fs::remove(fs::path("Savegames") / "Progress.vmk.refused");
    }
}

// A refused file still leads to a working game: the display settings are those of the
// resolution file, and the hub is entered at them.
TEST_F(ProgressFile, ADamagedFileLeadsToTheHubAtTheSavedResolution)
{
    newGame();
    make(kResolution, "1600\r\n900\r\n0\r\n1");
    make(kProgress, "garbage\r\n");
    global(glb::chosen_width) = 0;
    global(glb::chosen_height) = 0;
    story::progress_load(caller);
    EXPECT_EQ(contents(kRefused), "garbage\r\n");
    EXPECT_EQ(global(glb::chosen_width).integer(), 1600);
    EXPECT_EQ(global(glb::chosen_height).integer(), 900);
    EXPECT_EQ(global(glb::vertical_sync).integer(), 1);
    EXPECT_EQ(logged("room_goto_scaled 39\n"), 1);
}

// "Start a new game from scratch" wipes the saves: the progress, the latest autosave and every
// snapshot of the campaign; the player's levels and settings stay.
TEST_F(ProgressFile, ANewGameWipesEverySnapshotOfTheCampaign)
{
    const char* wiped[] = {kProgress, kLatest, "Savegames\\Save 1.vmk", "Savegames\\Save 17.vmk",
                           "Savegames\\Manual save.vmk", "Savegames\\Restart.vmk", "Savegames\\Missions.vmk",
                           "Savegames\\RestartGame.vmk"};
    const char* kept[] = {"Savegames\\Settings.vmk", "Savegames\\EditorSave.vmk", "Savegames\\Save 1.vmk.txt",
                          "Levels\\Mine.lvl", kResolution};
    for (const char* name : wiped)
        make(name, "1");
    for (const char* name : kept)
        make(name, "1");
    story::progress_erase(caller);
    for (const char* name : wiped)
        EXPECT_FALSE(exists(name)) << name;
    for (const char* name : kept)
        EXPECT_TRUE(exists(name)) << name;
}

TEST_F(ProgressFile, TheLatestAutosaveResumesOnlyOnTheSameDisplayAndBuild)
{
    newGame();
    make(kResolution, "1");
    make(kProgress, lines(ProgressLines::newGame().withTail(28, "1234").lines));
    make(kLatest, "not a snapshot");
    make("Savegames\\Manual save.vmk", "manual");
    // Without a valid snapshot the load is refused: the manual save goes and the file is read.
    story::progress_load(caller);
    EXPECT_EQ(global(glb::game_load_failed).integer(), 1);
    EXPECT_FALSE(exists("Savegames\\Manual save.vmk"));
    EXPECT_EQ(global(glb::cash).real(), 1234);
    EXPECT_EQ(logged("room_goto_scaled 39\n"), 1);

    // Another display: read, the latest autosave kept.
    global(glb::display_width) = 800.0;
    global(glb::cash) = 0.0;
    story::progress_load(caller);
    EXPECT_EQ(global(glb::cash).real(), 1234);
    EXPECT_TRUE(exists(kLatest));

    // No resolution file: saved afresh, the latest autosave deleted, the resolution room.
    fs::remove(fs::path("Settings") / "Resolution.txt");
    story::progress_load(caller);
    EXPECT_FALSE(exists(kLatest));
    EXPECT_EQ(logged("room_goto_scaled 162\n"), 1);

    story::progress_erase(caller);
    EXPECT_FALSE(exists(kProgress));
}

} // namespace
