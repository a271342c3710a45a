#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "tests/support/file_contents.h"
#include "tests/support/full_disk.h"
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
    SteamClient()->SetWarningMessageHook(recordWarning);
    {
        const vtest::FullDisk full;
        EXPECT_FALSE(SteamUserStats()->StoreStats());
    }
    SteamAPI_RunCallbacks();
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("/Steam/stats.txt cannot be written; the old file is kept\n"), std::string::npos)
        << g_warnings[0];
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

// A run that records or replays an input log meets every achievement locked, whatever the player
// of the folder has earned: an earned one took the game another way (no pop-up) and the replay
// left its recorded state. What it unlocks is added to the file; nothing it does takes an unlock
// the player earned away.
TEST_F(SteamStandIn, AReplaySeesEveryAchievementLockedAndKeepsThePlayersUnlocks)
{
    std::filesystem::create_directories("Steam");
    vtest::writeFileContents("Steam/stats.txt", "Earned 1\nNew 0\nOther 0\n");
    Vudad::Platform::steamStandInReplayStatistics(true);
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    SteamAPI_RunCallbacks();
    for (const char* name : {"Earned", "New", "Other"}) {
        bool achieved = true;
        ASSERT_TRUE(SteamUserStats()->GetAchievement(name, &achieved)) << name;
        EXPECT_FALSE(achieved) << name;
    }
    EXPECT_TRUE(SteamUserStats()->SetAchievement("New"));
    EXPECT_TRUE(SteamUserStats()->SetAchievement("Earned"));
    EXPECT_TRUE(SteamUserStats()->ClearAchievement("Earned"));
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    Vudad::Platform::steamStandInReplayStatistics(false);
    EXPECT_EQ(vtest::readFileContents("Steam/stats.txt"), "Earned 1\nNew 1\nOther 0\n");

    // A player's own run reads and stores the file as it is.
    ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
    SteamAPI_RunCallbacks();
    bool achieved = false;
    ASSERT_TRUE(SteamUserStats()->GetAchievement("Earned", &achieved));
    EXPECT_TRUE(achieved);
    EXPECT_TRUE(SteamUserStats()->ClearAchievement("Earned"));
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_EQ(vtest::readFileContents("Steam/stats.txt"), "Earned 0\nNew 1\nOther 0\n");
}

// Every file of the Workshop stand-in goes through the checked replace step: a full disk (the
// file size limit, or a small tmpfs that fills where the test runs as root) and a writer
// killed before its write is done keep the old file whole. Truncated in place, unsubscribing one
// of three items could leave none.
TEST_F(SteamStandIn, AFullDiskOrAKilledWriterKeepsEveryWorkshopFileWhole)
{
    namespace fs = std::filesystem;
    using Vudad::Platform::steamStandInAddItem;
    const std::string kOldItem = "old content";
    const auto seed = [&] {
        for (uint64_t item : {1001u, 1002u, 1003u})
            ASSERT_TRUE(steamStandInAddItem(item, 7, "Title", "Ada", true));
        ASSERT_TRUE(Vudad::Platform::steamStandInTouchItem(1001, kOldItem));
        ASSERT_TRUE(SteamRemoteStorage()->FileWrite("level.lvl", kOldItem.data(), int32_t(kOldItem.size())));
    };
    const std::string big(1 << 20, 'x');
    struct Writer
    {
        const char* what;
        std::vector<const char*> files; // the first is the one written first
        std::function<bool()> write;
    };
    const Writer writers[] = {
        {"unsubscribing one of three items", {"Steam/workshop/subscriptions.txt"},
         [] { return Vudad::Platform::steamStandInUnsubscribe(1002); }},
        {"an author's change of an item", {"Steam/workshop/1001/1001.lvl", "Steam/workshop/1001/item.txt"},
         [&] { return Vudad::Platform::steamStandInTouchItem(1001, big); }},
        {"a remote file", {"Steam/remote/level.lvl"},
         [&] { return SteamRemoteStorage()->FileWrite("level.lvl", big.data(), int32_t(big.size())); }},
    };
    // Each failure is set up over the temporary of the first file, runs the write and says
    // whether it should have been refused (a killed writer answers nothing).
    struct Failure
    {
        const char* what;
        std::function<void(const Writer&)> run;
    };
    const Failure failures[] = {
        {"a full disk",
         [](const Writer& writer) {
             const std::string temporary = std::string(writer.files[0]) + ".tmp";
             {
                 const vtest::FullDisk full;
                 EXPECT_FALSE(writer.write());
             }
             EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
         }},
        {"a writer killed before its write is done",
         [](const Writer& writer) {
             // The system ends the writer at its first byte past the first.
             const pid_t child = fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 vtest::killWritesPast(1);
                 _exit(writer.write() ? 0 : 1);
             }
             int status = 0;
             waitpid(child, &status, 0);
             EXPECT_TRUE(WIFSIGNALED(status));
             fs::remove(std::string(writer.files[0]) + ".tmp");
         }},
    };
    for (const Writer& writer : writers) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(writer.what) + ", " + failure.what);
            fs::remove_all("Steam/workshop");
            fs::remove_all("Steam/remote");
            seed();
            std::vector<std::string> before;
            for (const char* file : writer.files)
                before.push_back(vtest::readFileContents(file));
            failure.run(writer);
            for (size_t file = 0; file < writer.files.size(); ++file)
                EXPECT_EQ(vtest::readFileContents(writer.files[file]), before[file]) << writer.files[file];
        }
    }
    EXPECT_EQ(vtest::readFileContents("Steam/workshop/subscriptions.txt"), "1001\n1002\n1003\n");
    // With room on the disk the same writers change their files.
    for (const Writer& writer : writers)
        EXPECT_TRUE(writer.write()) << writer.what;
    EXPECT_EQ(vtest::readFileContents("Steam/workshop/subscriptions.txt"), "1001\n1003\n");
    EXPECT_EQ(vtest::readFileContents("Steam/remote/level.lvl"), big);
}

TEST_F(SteamStandIn, ASmallTmpfsThatFillsKeepsEveryWorkshopFileWhole)
{
    namespace fs = std::filesystem;
    SteamAPI_Shutdown();
    fs::create_directories("Steam");
    const std::string command = "mount -t tmpfs -o size=256k tmpfs Steam 2>/dev/null";
    if (geteuid() != 0 || std::system(command.c_str()) != 0) {
        ASSERT_TRUE(SteamAPI_Init());
        GTEST_SKIP() << "a tmpfs can be mounted only by root; the full disk is checked through the file size limit";
    }
    ASSERT_TRUE(SteamAPI_Init());
    for (uint64_t item : {1001u, 1002u, 1003u})
        EXPECT_TRUE(Vudad::Platform::steamStandInAddItem(item, 7, "Title", "Ada", true));
    EXPECT_TRUE(SteamRemoteStorage()->FileWrite("level.lvl", "old", 3));
    {
        // The rest of the disk filled.
        std::ofstream filler("Steam/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int written = 0; written < 128 && filler.write(block.data(), block.size()).flush(); ++written) {
        }
    }
    const std::string big(64 * 1024, 'x');
    EXPECT_FALSE(Vudad::Platform::steamStandInUnsubscribe(1002));
    EXPECT_FALSE(SteamRemoteStorage()->FileWrite("level.lvl", big.data(), int32_t(big.size())));
    EXPECT_FALSE(Vudad::Platform::steamStandInTouchItem(1001, big));
    const std::string subscriptions = vtest::readFileContents("Steam/workshop/subscriptions.txt");
    const std::string remote = vtest::readFileContents("Steam/remote/level.lvl");
    const bool itemKept = vtest::readFileContents("Steam/workshop/1001/item.txt").find("\ncontent 0\n") != std::string::npos;
    SteamAPI_Shutdown();
    EXPECT_EQ(std::system("umount Steam"), 0);
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_EQ(subscriptions, "1001\n1002\n1003\n");
    EXPECT_EQ(remote, "old");
    EXPECT_TRUE(itemKept);
}

// A pipe at a file the stand-in reads (the statistics and the subscriptions are read at every
// start) is refused at once with one warning line: its open waited for a writer for ever, with the
// game's folder lock held. The call goes on as without the file.
TEST_F(SteamStandIn, APipeAtAFileTheStandInReadsIsRefusedWithALineWithoutWaiting)
{
    namespace fs = std::filesystem;
    SteamClient()->SetWarningMessageHook(recordWarning);
    struct Reader
    {
        const char* file;
        std::function<void()> read; // through the client's calls, the answers delivered
    };
    const auto requestStats = [] {
        ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
        SteamAPI_RunCallbacks();
        bool achieved = true;
        EXPECT_FALSE(SteamUserStats()->GetAchievement("First", &achieved));
    };
    const auto details = [] {
        const SteamAPICall_t call = SteamRemoteStorage()->GetPublishedFileDetails(1001, 0);
        EXPECT_NE(call, k_uAPICallInvalid);
        SteamAPI_RunCallbacks();
    };
    const Reader readers[] = {
        {"Steam/stats.txt", requestStats},
        {"Steam/achievements.txt", requestStats},
        {"Steam/workshop/subscriptions.txt", [] { EXPECT_EQ(SteamUGC()->GetNumSubscribedItems(), 0u); }},
        {"Steam/workshop/1001/item.txt", details},
        {"Steam/workshop/1002/1002.lvl",
         [] {
             char byte = 0;
             EXPECT_EQ(SteamRemoteStorage()->UGCRead(1002 * 1000 + 1, &byte, 1, 0, 0), 0);
         }},
    };
    // A reader that waits is ended by the alarm, and the test with it.
    alarm(60);
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.file);
        fs::remove_all("Steam/workshop");
        ASSERT_TRUE(Vudad::Platform::steamStandInAddItem(1002, 7, "Title", "Ada", false));
        ASSERT_TRUE(Vudad::Platform::steamStandInTouchItem(1002, "level"));
        fs::create_directories(fs::path(reader.file).parent_path());
        fs::remove(reader.file);
        ASSERT_EQ(mkfifo(reader.file, 0600), 0);
        g_warnings.clear();
        reader.read();
        SteamAPI_RunCallbacks();
        const std::string line = std::string(reader.file) + " is not a file (a pipe, a device or a folder in the way): not opened\n";
        ASSERT_EQ(g_warnings.size(), 1u);
        EXPECT_NE(g_warnings[0].find(line), std::string::npos) << g_warnings[0];
        fs::remove(reader.file);
    }
    alarm(0);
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
