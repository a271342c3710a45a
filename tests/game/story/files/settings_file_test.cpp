// The settings file written and read by the story module's scripts.
#include <filesystem>

#include "game/story/story.h"
#include "gml/globals.h"
#include "tests/game/story/files/files_world.h"
#include "tests/support/full_disk.h"

namespace {

using vtest::FilesWorld;
namespace fs = std::filesystem;

// Checks the settings save and load against files on disk, comparing whole file contents, global
// variables and log messages. After newGame, a test either saves and compares the bytes with
// kNewGame, or writes a file of its own with make and loads it. A load works on globals, so
// several tests first give a global a value that the file does not hold and see whether it
// survives.
constexpr char kSettings[] = "Savegames\\Settings.vmk";
const std::string kNewGame = "0\r\nW, A, S, D\r\n0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n0.4\r\n1\r\n182\r\n1\r\nEND\r\n";

using SettingsFile = FilesWorld;
// The settings swap the key scheme when theirs differs: the arrows then move right.
constexpr double kLetterRight = 'D';
constexpr double kArrowRight = 39;

TEST_F(SettingsFile, ANewGameWritesItsOptionsTheSameTwiceAndReadsThemBack)
{
    newGame();
    story::settings_save(caller);
    EXPECT_EQ(contents(kSettings), kNewGame);
    story::settings_save(caller);
    EXPECT_EQ(contents(kSettings), kNewGame);
    EXPECT_FALSE(exists("Savegames\\Settings.vmk.tmp"));

    story::settings_load(caller);
    EXPECT_EQ(global(glb::music_volume).real(), 0.4);
    EXPECT_EQ(global(glb::movement_scheme_name).text(), u"W, A, S, D");
    EXPECT_EQ(global(glb::key_right).real(), kLetterRight);
    // Saving what was just loaded must give the same bytes, so no value may drift over a round
    // trip.
    story::settings_save(caller);
    EXPECT_EQ(contents(kSettings), kNewGame);
}

TEST_F(SettingsFile, LinesApplyByTheWritersBuildAndTheSchemeInUse)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> file;
        double soundVolume;
        double colourBlind;
        int swaps;
    };
    const std::vector<std::string> old = {"0", "W, A, S, D", "0", "0", "1", "1", "1", "1", "1", "1", "0.4", "1"};
    auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    std::vector<std::string> schemeOne = with(old, {"182", "0.5", "END"});
    schemeOne[2] = "1";
    std::vector<std::string> lowerEnd = with(old, {"182", "0.5", "END"});
    lowerEnd[4] = "end";
    const Case cases[] = {
        {"an old build keeps the sound volume", with(old, {"173", "END"}), 0.75, 1, 0},
        {"build 174 reads it", with(old, {"174", "0.5", "END"}), 0.5, 1, 0},
        {"a differing scheme swaps the keys once", schemeOne, 0.5, 1, 1},
        {"\"end\" is a value, read as 0", lowerEnd, 0.5, 0, 0},
        {"13 values under a new build keep it", with(old, {"182", "END"}), 0.75, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newGame();
        global(glb::sound_volume) = 0.75;
        make(kSettings, lines(c.file));
        story::settings_load(caller);
        EXPECT_EQ(global(glb::sound_volume).real(), c.soundVolume);
        EXPECT_EQ(global(glb::option_colour_blind).real(), c.colourBlind);
        EXPECT_EQ(global(glb::key_right).real(), c.swaps == 1 ? kArrowRight : kLetterRight);
    }
}

// A load takes all or nothing: four of the five refused files start with "1" and "label", yet the
// name stays "kept" and the debug flag 0.
TEST_F(SettingsFile, AFileEndingEarlyIsRefusedAndAWholeOneThenRestoresEverything)
{
    newGame();
    global(glb::movement_scheme_name) = u"kept";
    const struct
    {
        std::string bytes;
        const char* line;
    } refused[] = {
        {lines({"1", "label", "0", "1", "1", "1", "1", "END"}),
         "settings_load: .\\Savegames\\Settings.vmk refused at line 8: END comes before the last value\n"},
        {lines({"1", "label", "0"}), "settings_load: .\\Savegames\\Settings.vmk refused at line 4: the file ends without END\n"},
        {std::string(2000, '1') + "\r\n" + kNewGame,
         "settings_load: .\\Savegames\\Settings.vmk refused at line 1: the line is longer than 1023 bytes\n"},
        {lines({"1", "label", "0", "0", "0", "1", "1", "1", "1", "1", "5", "1", "182", "1", "END"}),
         "settings_load: .\\Savegames\\Settings.vmk refused at line 11: the value is outside what the game gives it\n"},
        {lines({"1", "label", "0", "0", "0", "1", "1", "1", "1", "1", "0.4", "1", "182", "-0.5", "END"}),
         "settings_load: .\\Savegames\\Settings.vmk refused at line 14: the value is outside what the game gives it\n"},
    };
    for (const auto& c : refused) {
        make(kSettings, c.bytes);
        story::settings_load(caller);
        // The line numbers differ from case to case, so a message left by an earlier round cannot
        // satisfy this check.
        EXPECT_TRUE(log.contains(Vudad::MessageError, c.line)) << c.line;
        // Put aside as a refused progress file is, so that the next save does not erase it.
        EXPECT_EQ(contents(std::string(kSettings) + ".refused"), c.bytes) << c.line;
        EXPECT_FALSE(exists(kSettings)) << c.line;
        EXPECT_EQ(global(glb::movement_scheme_name).text(), u"kept");
        EXPECT_EQ(global(glb::debug_keys_enabled).real(), 0);
    }
    make(kSettings, kNewGame);
    story::settings_load(caller);
    EXPECT_EQ(global(glb::movement_scheme_name).text(), u"W, A, S, D");
}

TEST_F(SettingsFile, AFailedWriteKeepsTheOldFile)
{
    newGame();
    make(kSettings, "old");
    {
        const vtest::FullDisk full;
        story::settings_save(caller);
    }
    EXPECT_EQ(contents(kSettings), "old");
    EXPECT_TRUE(log.contains(Vudad::MessageError,
                             "settings_save: .\\Savegames\\Settings.vmk cannot be written: the disk may be full; the old file is kept\n"));
    // A missing file changes nothing.
    fs::remove_all("Savegames");
    // 0.25 differs from a new game's 0.4, so a load that fell back on defaults would show.
    global(glb::music_volume) = 0.25;
    story::settings_load(caller);
    EXPECT_EQ(global(glb::music_volume).real(), 0.25);
}

// A room's creation code runs with no instance: its variables keep nothing, the path included.
TEST_F(SettingsFile, ARoomsCodeSavesAndLoadsTheSameFileAsAnInstance)
{
    newGame();
    story::settings_save(game::Self());
    EXPECT_EQ(contents(kSettings), kNewGame);
    global(glb::music_volume) = 0.9;
    story::settings_load(game::Self());
    EXPECT_EQ(global(glb::music_volume).real(), 0.4);
}

TEST_F(SettingsFile, TheSaveRootIsTheWorkingDirectory)
{
    // The root is the working directory plus a backslash, the prefix seen in the paths of the log
    // messages above.
    gml::BuiltinGlobals::working_directory.assign_string(u".");
    story::save_root_set(caller);
    EXPECT_EQ(global(glb::save_root).text(), u".\\");
}

} // namespace
