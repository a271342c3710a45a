// The statistics log kept by the story module's scripts, and the equipment and snapshot scripts
// that need no saved game.
#include <filesystem>

#include "game/story/story.h"
#include "gml/globals.h"
#include "tests/game/story/files/files_world.h"

namespace {

using vtest::FilesWorld;
namespace fs = std::filesystem;

// Drives the log scripts with a clock set by hand and compares the whole log file afterwards.
// logOf builds a log by entry number, make puts it on disk and a session start reads it; level
// starts, loads, completions and session ends then build on that. The file carries times from one
// run to the next, so the order of calls matters. The last test leaves the log aside and copies
// equipment between an instance and the globals.
constexpr char kLog[] = "StatLog.vml";
constexpr uint32_t kLevel = 20;

using StatLog = FilesWorld;

// Entries 1 .. count of "0" with the given ones replaced, then "END".
std::string logOf(int count, std::vector<std::pair<int, std::string>> set = {})
{
    // Entry n is line n of the file, at index n - 1. An entry outside 1 to count would write
    // outside the vector, so entry 22 for level 20 needs the longer log.
    std::vector<std::string> entries(size_t(count), "0");
    for (const auto& [entry, text] : set)
        entries[size_t(entry - 1)] = text;
    entries.push_back("END");
    return FilesWorld::lines(entries);
}

void at(int32_t milliseconds)
{
    gml::BuiltinGlobals::current_time.assign_int(milliseconds);
}

// The two globals start as 1 and 7 so that the zeros at the end prove they were cleared. Logging
// depends on the file already being there; none of these calls creates it.
TEST_F(StatLog, WithoutAFileNothingIsMadeAndLoggingIsOff)
{
    global(glb::stat_log_level_new) = 1.0;
    global(glb::stat_log_level_entry) = 7.0;
    story::stat_log_session_start(caller);
    story::stat_log_level_start(caller, game::Value::from_int(kLevel));
    story::stat_log_session_end(caller);
    story::stat_log_mark_completed(caller);
    story::game_load_logged(caller, game::Value::from_string(u"Savegames\\Save 1.vmk"));
    EXPECT_FALSE(exists(kLog));
    EXPECT_EQ(global(glb::stat_log_enabled).real(), 0);
    EXPECT_EQ(global(glb::stat_log_level_new).real(), 0);
    EXPECT_EQ(global(glb::stat_log_level_entry).real(), 0);
}

TEST_F(StatLog, AFirstAttemptIsTimedAcrossRunsAndItsLoadsCounted)
{
    make(kLog, logOf(120));
    at(1000);
    story::stat_log_session_start(caller);
    at(1500);
    story::stat_log_level_start(caller, game::Value::from_int(kLevel));
    EXPECT_EQ(global(glb::stat_log_level_new).real(), 1);
    EXPECT_EQ(global(glb::stat_log_level_entry).real(), kLevel);
    story::game_load_logged(caller, game::Value::from_string(u"Savegames\\Save 1.vmk"));
    at(4000);
    story::stat_log_session_end(caller);
    // The attempt's 2500 ms wait in entry 12; the run's 3000 in entry 6.
    EXPECT_EQ(contents(kLog), logOf(120, {{4, "1000"}, {6, "3000"}, {10, "1500"}, {12, "2500"}, {14, "1"}}));

    // The clock starts again with a new run, so the 1500 in entry 10 belongs to the old one. The
    // attempt goes on from the session start instead: 600 - 100 = 500, plus the waiting 2500,
    // makes 3000 in entry 20. The load count moves from entry 14 to 22.
    at(100);
    story::stat_log_session_start(caller);
    // Set by hand, as this second run calls no level start before completing the level.
    global(glb::stat_log_level_new) = 1.0;
    global(glb::stat_log_level_entry) = double(kLevel);
    at(600);
    story::stat_log_level_complete(caller);
    EXPECT_EQ(contents(kLog),
              logOf(120, {{4, "100"}, {6, "3000"}, {10, "1500"}, {kLevel, "3000"}, {kLevel + 2, "1"}}));
    EXPECT_EQ(global(glb::stat_log_level_new).real(), 0);

    // A level completed before: nothing is recorded, loads are not counted.
    story::stat_log_level_start(caller, game::Value::from_int(kLevel));
    EXPECT_EQ(global(glb::stat_log_level_new).real(), 0);
}

// Entry 2 marks the completed game, and a session start then writes nothing. In a log that is
// accepted and not completed, it puts its time into entry 4.
TEST_F(StatLog, ACompletedGameEndsTheLogAndBadLogsAreLeftAlone)
{
    const struct
    {
        const char* what;
        std::string file;
        std::string after; // the file after a session start at time 5
    } cases[] = {
        {"completed", logOf(20, {{2, "1"}}), logOf(20, {{2, "1"}})},
        {"END keeps its line", logOf(20), logOf(20, {{4, "5"}})},
        {"500 lines without END", FilesWorld::lines(std::vector<std::string>(500, "0")),
         FilesWorld::lines([] {
             // Without END the log is written back as 1000 lines: the 500 given, then 500 empty
             // ones, and still no END.
             std::vector<std::string> all(1000, "");
             std::fill(all.begin(), all.begin() + 500, "0");
             all[3] = "5";
             return all;
         }())},
        {"1001 lines without END", FilesWorld::lines(std::vector<std::string>(1001, "0")),
         FilesWorld::lines(std::vector<std::string>(1001, "0"))},
        // Times are whole milliseconds: a number no int32 holds was converted with undefined
        // behaviour and written back as -2147483648.
        {"a play time of 1e300", logOf(20, {{6, "1e300"}}), logOf(20, {{6, "1e300"}})},
        {"a play time of -3e9", logOf(20, {{6, "-3e9"}}), logOf(20, {{6, "-3e9"}})},
        {"a word reads as 0", logOf(20, {{7, "word"}}), logOf(20, {{4, "5"}, {7, "word"}})},
    };
    at(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(kLog, c.file);
        story::stat_log_session_start(caller);
        EXPECT_EQ(contents(kLog), c.after);
    }
    EXPECT_EQ(logged("LoadStatLog: .\\StatLog.vml refused at line 1001: no END in the first 1000 lines\n"), 1);
    EXPECT_EQ(logged("LoadStatLog: .\\StatLog.vml refused at line 6: the value is outside what the game gives it\n"), 2);

    // The largest play time a line may hold stays there when a session adds to it.
    make(kLog, logOf(20, {{6, "2147483647"}}));
    story::stat_log_session_start(caller);
    // The session would add 60000 - 5 = 59995 to a total already at the int32 maximum; the total
    // stays there instead of wrapping round.
    at(60000);
    story::stat_log_session_end(caller);
    EXPECT_EQ(contents(kLog), logOf(20, {{4, "5"}, {6, "2147483647"}}));
}

TEST_F(StatLog, EquipmentCopiesBothWays)
{
    const std::pair<int32_t, int32_t> pairs[] = {
        {var::held_gadget_charge, glb::gadget_charge},     {var::held_handgun, glb::handgun_owned},
        {var::held_bullets, glb::bullets},                 {var::held_didudevora, glb::didudevora_owned},
        {var::held_devedidaviza, glb::devedidaviza_owned}, {var::held_vodivarudo, glb::vodivarudo_owned},
        {var::held_zevizovore, glb::zevizovore_owned},     {var::held_dezedavi, glb::dezedavi_owned},
        {var::held_ruduzezer, glb::ruduzezer_owned},       {var::held_zozezazedez, glb::zozezazedez_owned}};
    // Ten different values, 1 to 10, so that two items copied crosswise would be noticed.
    double value = 1;
    for (const auto& [held, owned] : pairs)
        global(owned) = value++;
    story::player_equipment_from_globals(caller);
    for (const auto& [held, owned] : pairs) {
        EXPECT_EQ(caller.real(held), global(owned).real()) << held;
        // Times ten, so the copy back has to change each global: the first from 1 to 10, the last
        // from 10 to 100.
        caller[held] = global(owned).real() * 10;
    }
    story::player_equipment_to_globals(caller);
    for (const auto& [held, owned] : pairs)
        EXPECT_EQ(global(owned).real(), caller.real(held)) << owned;
}

} // namespace
