#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

namespace {

struct StatsReceiver : CCallbackBase
{
    StatsReceiver() { SteamAPI_RegisterCallback(this, UserStatsReceived_t::k_iCallback); }
    ~StatsReceiver() override { SteamAPI_UnregisterCallback(this); }
    void Run(void* parameter) override { answers.push_back(*static_cast<UserStatsReceived_t*>(parameter)); }

    std::vector<UserStatsReceived_t> answers;
};

std::vector<std::string> g_warnings;

void recordWarning(int severity, const char* text)
{
    g_warnings.push_back(std::to_string(severity) + ":" + text);
}

// The stand-in started in a folder of its own, and stopped again.
class SteamStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(m_folder.path());
        ASSERT_TRUE(SteamAPI_Init());
        g_warnings.clear();
    }
    void TearDown() override
    {
        SteamAPI_Shutdown();
        std::filesystem::current_path(m_previous);
    }

    std::filesystem::path m_previous = std::filesystem::current_path();
    vtest::TempDir m_folder;
};

TEST_F(SteamStandIn, TheStatsAnswerArrivesAtTheNextRunOfTheCallbacksNotInsideTheRequest)
{
    StatsReceiver receiver;
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    EXPECT_TRUE(receiver.answers.empty());
    SteamAPI_RunCallbacks();
    ASSERT_EQ(receiver.answers.size(), 1u);
    EXPECT_EQ(receiver.answers[0].m_eResult, k_EResultOK);
    EXPECT_EQ(receiver.answers[0].m_steamIDUser, SteamUser()->GetSteamID());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(receiver.answers.size(), 1u);
}

TEST_F(SteamStandIn, WarningsReachTheHookAtTheNextRunOfTheCallbacks)
{
    SteamClient()->SetWarningMessageHook(recordWarning);
    Vudad::Platform::steamStandInWarning(1, "low disk\n");
    EXPECT_TRUE(g_warnings.empty());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(g_warnings, std::vector<std::string>{"1:low disk\n"});
}

TEST_F(SteamStandIn, CallsOutsideInitAndShutdownFailQuietly)
{
    StatsReceiver receiver;
    EXPECT_FALSE(SteamAPI_Init()); // already started
    SteamAPI_Shutdown();
    EXPECT_FALSE(SteamUserStats()->RequestCurrentStats());
    EXPECT_EQ(SteamUser()->GetSteamID().ConvertToUint64(), 0u);
    SteamAPI_SetMiniDumpComment("late");
    SteamAPI_WriteMiniDump(11, nullptr, 182);
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(receiver.answers.empty());
    EXPECT_TRUE(SteamAPI_Init());
}

TEST_F(SteamStandIn, TheMiniDumpWritesTheCommentTheCodeAndTheBuildUnderSteam)
{
    SteamAPI_SetMiniDumpComment("Room ID: 12\nGPU: x\n");
    SteamAPI_WriteMiniDump(11, nullptr, 182);
    EXPECT_EQ(vtest::readFileContents("Steam/minidump_comment.txt"),
              "Room ID: 12\nGPU: x\nException code: 11\nBuild: 182\n");
}

} // namespace

namespace {

// The statistics go through the checked replace step: a full disk keeps the file there. The data
// set's list stands beside it, so a file that was cut or lost costs unlocks, not achievements.
TEST_F(SteamStandIn, StoredStatsSurviveAFullDiskAndACutFileKeepsTheDataSetsList)
{
    std::filesystem::create_directories("Steam");
    vtest::writeFileContents("Steam/achievements.txt", "First 0\nSecond 0\n");
    vtest::writeFileContents("Steam/stats.txt", "First 1\n");
    const auto request = [] {
        ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
        SteamAPI_RunCallbacks();
    };
    request();
    bool achieved = true;
    ASSERT_TRUE(SteamUserStats()->GetAchievement("Second", &achieved));
    EXPECT_FALSE(achieved);
    ASSERT_TRUE(SteamUserStats()->GetAchievement("First", &achieved));
    EXPECT_TRUE(achieved);

    ASSERT_TRUE(SteamUserStats()->SetAchievement("Second"));
    std::filesystem::create_symlink("/dev/full", "Steam/stats.txt.tmp");
    EXPECT_FALSE(SteamUserStats()->StoreStats());
    EXPECT_EQ(vtest::readFileContents("Steam/stats.txt"), "First 1\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("Steam/stats.txt.tmp")));
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_EQ(vtest::readFileContents("Steam/stats.txt"), "First 1\nSecond 1\n");

    vtest::writeFileContents("Steam/stats.txt", "First 1\nSec");
    request();
    ASSERT_TRUE(SteamUserStats()->GetAchievement("Second", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_TRUE(SteamUserStats()->SetAchievement("Second"));
}

TEST_F(SteamStandIn, TheOverlayIsNeverOpenedButItsAddressIsLoggedAtTheNextCallbacks)
{
    SteamClient()->SetWarningMessageHook(recordWarning);
    SteamFriends()->ActivateGameOverlayToWebPage("https://example.org/p?id=1");
    EXPECT_TRUE(g_warnings.empty());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(g_warnings, std::vector<std::string>{"0:Steam overlay: web page https://example.org/p?id=1\n"});
    Vudad::Platform::steamStandInInjectFailure("ActivateGameOverlayToWebPage");
    SteamFriends()->ActivateGameOverlayToWebPage("https://example.org/");
    SteamAPI_RunCallbacks();
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST(SteamStandInNames, EveryNameBecomesOneHarmlessName)
{
    struct Case
    {
        std::string name;
        std::string escaped;
    };
    const Case cases[] = {
        {"level.lvl", "level.lvl"},     {"../../x.lvl", "%2E.%2F..%2Fx.lvl"}, {"..", "%2E."},
        {"a\\b", "a%5Cb"},              {".hidden", "%2Ehidden"},             {"50%", "50%25"},
        {"tab\tline\n", "tab%09line%0A"}, {"caf\xe9", "caf%E9"},              {"", ""},
    };
    for (const Case& c : cases) {
        const std::string escaped = Vudad::Platform::steamStandInEscapeName(c.name);
        EXPECT_EQ(escaped, c.escaped);
        EXPECT_EQ(escaped.find('/'), std::string::npos);
    }
}

} // namespace
