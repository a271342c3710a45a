/*
 * Drives the achievement built-ins against a simulated Steam client that reads its states from
 * Steam/stats.txt and records the calls it receives. A start is three steps in a fixed order:
 * initialise, request the statistics, run the callbacks that deliver them. Shutting down and
 * starting again reads the file anew, which is how the tests tell a stored change from one that
 * lived in memory alone.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "gml/pools.h"
#include "gml/steam_statistics.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using namespace gml;

namespace {

// The stand-in started in a folder of its own whose statistics define A (locked) and B
// (unlocked), with the statistics received.
class SteamStatistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GMLPools::Initialize();
        std::filesystem::current_path(m_folder.path());
        std::filesystem::create_directory("Steam");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // start reads it. The path is relative, hence the change of directory first.
        std::ofstream("Steam/stats.txt") << "A 0\nB 1\n";
        start();
    }
    void TearDown() override
    {
        SteamAPI_Shutdown();
        std::filesystem::current_path(m_previous);
    }

    static void start()
    {
        // A fatal assertion returns from start alone. After a failure during SetUp gtest skips the
        // test body, but a test that called restart carries on.
        ASSERT_TRUE(SteamAPI_Init());
        steam_request_current_stats();
        SteamAPI_RunCallbacks();
    }

    static void restart()
    {
        SteamAPI_Shutdown();
        start();
    }

    // Zero means either locked or unreadable, so tests that care about the difference also look at
    // the log.
    static int32_t achieved(const char16_t* name)
    {
        return steam_get_achievement(GMLVarHandle::from_cstring(name)).to_int();
    }

    // The calls made since the log had count lines.
    static std::vector<std::string> callsAfter(size_t count)
    {
        // The call log keeps growing across restarts, so count has to be taken just before the
        // calls of interest.
        const std::vector<std::string> calls = Vudad::Platform::steamStandInCallLog();
        return {calls.begin() + static_cast<std::ptrdiff_t>(count), calls.end()};
    }

    std::filesystem::path m_previous = std::filesystem::current_path();
    vtest::TempDir m_folder;
    // Captures from the fixture's construction on, so lines logged during SetUp are in it too.
    vtest::LogCapture m_log;
};

TEST_F(SteamStatistics, AchievementsReadTheirStateAndAnUndefinedNameLogsAndGivesZero)
{
    EXPECT_EQ(achieved(u"A"), 0);
    EXPECT_EQ(achieved(u"B"), 1);
    EXPECT_FALSE(m_log.contains(2, "Unable to get achievement status\n"));
    EXPECT_EQ(achieved(u"Undefined"), 0);
    EXPECT_TRUE(m_log.contains(2, "Unable to get achievement status\n"));
}

TEST_F(SteamStatistics, NothingIsReadBeforeTheRequestedStatisticsHaveArrived)
{
    // Undoes the fixture's start to get a client that has asked for its statistics but not yet
    // received them.
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    steam_request_current_stats(); // answered at the next callbacks only
    EXPECT_EQ(achieved(u"B"), 0);
    EXPECT_TRUE(m_log.contains(2, "Unable to get achievement status\n"));
    SteamAPI_RunCallbacks();
    EXPECT_EQ(achieved(u"B"), 1);
}

TEST_F(SteamStatistics, AFailedChangeIsNeverStoredAndEitherFailureLogsTheBuiltInsText)
{
    struct Case
    {
        std::function<void()> builtIn;
        const char* failingCall;
        // The exact calls in order. When the change itself fails, StoreStats must be missing: a
        // failing SetAchievement leaves just "SetAchievement A", while a failing StoreStats leaves
        // both.
        std::vector<std::string> calls;
        const char* line;
    };
    const auto set = [] { steam_set_achievement(GMLVarHandle::from_cstring(u"A")); };
    const auto clear = [] { steam_clear_achievement(GMLVarHandle::from_cstring(u"B")); };
    const auto reset = [] { steam_reset_all_stats_achievements(); };
    const Case cases[] = {
        {set, "SetAchievement", {"SetAchievement A"}, "Unable to unlock achievement: A \n"},
        {set, "StoreStats", {"SetAchievement A", "StoreStats"}, "Unable to unlock achievement: A \n"},
        {clear, "ClearAchievement", {"ClearAchievement B"}, "Unable to clear achievement: B \n"},
        {clear, "StoreStats", {"ClearAchievement B", "StoreStats"}, "Unable to clear achievement: B \n"},
        {reset, "ResetAllStats", {"ResetAllStats 1"}, "Unable to reset steam user stats and achievements!\n"},
        {reset, "StoreStats", {"ResetAllStats 1", "StoreStats"}, "Unable to reset steam user stats and achievements!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls.front() + " with " + c.failingCall + " failing");
        // Each case begins with a fresh client, and the lines and calls of the restart are kept
        // out of what is compared.
        restart();
        m_log.lines.clear();
        const size_t before = Vudad::Platform::steamStandInCallLog().size();
        // Injected after the restart, so the failure meets the built-in's call and not the
        // startup.
        Vudad::Platform::steamStandInInjectFailure(c.failingCall);
        c.builtIn();
        EXPECT_EQ(callsAfter(before), c.calls);
        EXPECT_TRUE(m_log.contains(2, c.line));
        // Nothing reached the file: a restart reads the states as they were.
        restart();
        EXPECT_EQ(achieved(u"A"), 0);
        EXPECT_EQ(achieved(u"B"), 1);
    }
}

TEST_F(SteamStatistics, StoredChangesOutliveARestartOfTheClient)
{
    steam_set_achievement(GMLVarHandle::from_cstring(u"A"));
    steam_clear_achievement(GMLVarHandle::from_cstring(u"B"));
    // Empty here means that neither the startup nor the two changes logged anything.
    EXPECT_TRUE(m_log.lines.empty());
    restart();
    EXPECT_EQ(achieved(u"A"), 1);
    EXPECT_EQ(achieved(u"B"), 0);
    // A was just stored as unlocked, so reading 0 after the next restart shows that the reset
    // reached the file as well.
    steam_reset_all_stats_achievements();
    restart();
    EXPECT_EQ(achieved(u"A"), 0);
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(SteamStatistics, AFailedRequestIsOnlyLogged)
{
    Vudad::Platform::steamStandInInjectFailure("RequestCurrentStats");
    steam_request_current_stats();
    EXPECT_TRUE(m_log.contains(2, "Unable to fetch user stats!\n"));
    EXPECT_EQ(achieved(u"B"), 1); // the statistics already received stay
}

} // namespace
