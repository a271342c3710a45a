#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/steam/steam_workshop.h"
#include "app/steam/workshop_builtins.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "gml/string_builtins.h"
#include "names/globals.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using namespace gml;
namespace fs = std::filesystem;

namespace {

// The low 32 bits of a Steam id are the account number. This one is 76561197960265728 + 1, account
// 1, which is where the 1 in the folder names below comes from; the other user is account 2.
constexpr uint64_t kLocalUser = 76561197960265729ull;
constexpr uint64_t kOtherUser = 76561197960265730ull;
constexpr uint32_t kUpdated = 1700000000; // Nov 2023: any copy written by a test is newer
const std::string kMy = "Levels/Workshop/1/My/";
const std::string kSubscriptions = "Levels/Workshop/1/Subscriptions/";

// The Workshop service over the stand-in, in a folder of its own whose store the test seeds as
// files before the service starts.
class WorkshopService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GMLPools::Initialize();
        createGlobalVariableTable();
        // Known starting values, so that a test can tell a global the service wrote from one it
        // left alone. They need the table created just above.
        globalVar(glb::workshop_item_id)->assign_string(u"0");
        globalVar(glb::workshop_publish_busy)->assign_int(1);
        fs::current_path(m_folder.path());
        ASSERT_TRUE(SteamAPI_Init());
    }
    void TearDown() override
    {
        // The service goes first: it uses the Steam interfaces and writes GML globals, so both
        // have to outlive it.
        m_workshop.reset();
        SteamAPI_Shutdown();
        releaseGlobalVariableTable();
        fs::current_path(m_previous);
    }

    // An item in the store: its record, its file and whether the user is subscribed.
    static void seed(uint64_t item, uint64_t owner, const std::string& title, const std::string& bytes,
                     bool subscribed = true)
    {
        const fs::path folder = "Steam/workshop/" + std::to_string(item);
        fs::create_directories(folder);
        std::ofstream(folder / "item.txt", std::ios::binary)
            << "owner " << owner << "\ntitle " << title << "\nauthor Ada\nfile " << title << ".lvl\nupdated "
            << kUpdated << "\n";
        std::ofstream(folder / (title + ".lvl"), std::ios::binary) << bytes;
        // Appended, so each seeded item adds its line to the same list.
        if (subscribed)
            std::ofstream("Steam/workshop/subscriptions.txt", std::ios::app) << item << "\n";
    }
    static void writeFile(const std::string& path, const std::string& bytes, bool old = false)
    {
        // A file written now is newer than kUpdated and counts as current. With old set, its time
        // moves back about twenty years, before kUpdated, so the service sees an outdated copy.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        if (old)
            fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(24 * 365 * 20));
    }
    void start()
    {
        // The constructor already sends its first requests; their answers arrive in deliver. A
        // test that has to act between the two does both steps itself.
        m_workshop = std::make_unique<shell::SteamWorkshop>();
        deliver();
    }
    // One frame runs the callbacks and then releases the requests they finished. An answer often
    // leads to another request, from list to details to download to file, so several frames are
    // needed before things settle.
    void deliver(int frames = 8)
    {
        for (int frame = 0; frame < frames; ++frame) {
            SteamAPI_RunCallbacks();
            m_workshop->ReleaseFinishedCalls();
        }
    }
    // The calls of the log that start with the name.
    static std::vector<std::string> calls(const std::string& name)
    {
        // Matches by prefix and keeps the order of the calls, so a name alone finds every call of
        // that function and a name with arguments narrows it down.
        std::vector<std::string> found;
        for (const std::string& call : Vudad::Platform::steamStandInCallLog())
            if (call.starts_with(name))
                found.push_back(call);
        return found;
    }
    // Whether a warning holds the text.
    bool warned(const std::string& text) const
    {
        for (const auto& [level, line] : m_log.lines)
            if (level == Vudad::MessageWarning && line.find(text) != std::string::npos)
                return true;
        return false;
    }
    static std::string global(int32_t index)
    {
        // Any value is turned into GML text first, so numbers are compared as text such as "0".
        // Each UTF-16 unit is narrowed to a char, which is right for ASCII only.
        const std::u16string value = gml::string(*globalVar(index)).as_string();
        return std::string(value.begin(), value.end());
    }

    // Read when the fixture is constructed, before SetUp changes the working folder.
    fs::path m_previous = fs::current_path();
    vtest::TempDir m_folder;
    vtest::LogCapture m_log;
    std::unique_ptr<shell::SteamWorkshop> m_workshop;
};

TEST_F(WorkshopService, StartUpKeepsCurrentCopiesRefreshesOlderOnesAndDeletesLeftovers)
{
    seed(5, kOtherUser, "Current", "current bytes");
    seed(6, kOtherUser, "Older", "new bytes");
    // The local user owns this item without being subscribed to it, so its copy belongs in kMy and
    // not among the subscriptions.
    seed(77, kLocalUser, "Mine", "my bytes", false);
    writeFile(kSubscriptions + "5.lvl", "current bytes");
    writeFile(kSubscriptions + "6.lvl", "old bytes", true);
    // No item in the store has this number, so the copy is a leftover. The text file beside it has
    // to stay, because only level files are cleaned up.
    writeFile(kSubscriptions + "999.lvl", "left over");
    writeFile(kSubscriptions + "notes.txt", "not a level");
    start();
    EXPECT_FALSE(fs::exists(kSubscriptions + "999.lvl"));
    EXPECT_TRUE(fs::exists(kSubscriptions + "notes.txt"));
    EXPECT_EQ(vtest::readFileContents(kSubscriptions + "5.lvl"), "current bytes");
    EXPECT_EQ(vtest::readFileContents(kSubscriptions + "6.lvl"), "new bytes");
    EXPECT_EQ(vtest::readFileContents(kMy + "77.lvl"), "my bytes");
    // Only the older copy and the missing one were fetched.
    EXPECT_EQ(calls("UGCDownload"), (std::vector<std::string>{"UGCDownload 6001 0", "UGCDownload 77001 0"}));
    EXPECT_EQ(calls("GetPublishedFileDetails 5"), std::vector<std::string>{"GetPublishedFileDetails 5 -1"});
    // The owner's name is asked for once per item first heard of.
    EXPECT_EQ(calls("RequestUserInformation").size(), 3u);
    EXPECT_TRUE(m_workshop->IsOwnItem(77));
    EXPECT_FALSE(m_workshop->IsOwnItem(5));
    EXPECT_STREQ(m_workshop->GetItemAuthorName(5), "Ada");
    EXPECT_EQ(m_workshop->GetLocalItemPath(77), kMy + "77.lvl");
    // An item the service has never heard of gives an empty path.
    EXPECT_EQ(m_workshop->GetLocalItemPath(9), "");
}

TEST_F(WorkshopService, EveryPageOfTheSubscriptionsIsReadBeforeTheCleanUp)
{
    // 120 items at 50 a page take three requests, starting at 0, 50 and 100. Cleaning up after the
    // first page would treat copies from later pages as leftovers.
    for (uint64_t item = 2001; item <= 2120; ++item)
        seed(item, kOtherUser, "L" + std::to_string(item), std::to_string(item));
    writeFile(kSubscriptions + "999.lvl", "left over");
    start();
    EXPECT_EQ(calls("EnumerateUserSubscribedFiles"),
              (std::vector<std::string>{"EnumerateUserSubscribedFiles 0", "EnumerateUserSubscribedFiles 50",
                                        "EnumerateUserSubscribedFiles 100"}));
    for (uint64_t item = 2001; item <= 2120; ++item)
        ASSERT_EQ(vtest::readFileContents(kSubscriptions + std::to_string(item) + ".lvl"), std::to_string(item));
    EXPECT_FALSE(fs::exists(kSubscriptions + "999.lvl"));
}

TEST_F(WorkshopService, AFailedPageDeletesNothing)
{
    // 60 items need a second page, which is the one that fails.
    for (uint64_t item = 2001; item <= 2060; ++item)
        seed(item, kOtherUser, "L" + std::to_string(item), "x");
    writeFile(kSubscriptions + "999.lvl", "left over");
    writeFile(kMy + "998.lvl", "left over");
    // start is not used here, because the failure has to be set after the constructor's requests
    // and before their answers.
    m_workshop = std::make_unique<shell::SteamWorkshop>();
    Vudad::Platform::steamStandInInjectIoFailure("EnumerateUserSubscribedFiles");
    // The constructor's calls are made already: the failures hit the second page and nothing.
    deliver();
    // With part of the list unknown, a copy without an entry may still belong to a subscribed
    // item, so nothing is deleted. The two calls counted next show that the failed page is not
    // asked for again.
    EXPECT_TRUE(fs::exists(kSubscriptions + "999.lvl"));
    EXPECT_EQ(calls("EnumerateUserSubscribedFiles").size(), 2u);
    EXPECT_FALSE(fs::exists(kMy + "998.lvl")); // the published list had one page, which came
    EXPECT_TRUE(warned("listing the items of " + kSubscriptions + " failed"));
}

TEST_F(WorkshopService, ASubscriptionIsFetchedAndAnUnsubscriptionRemovesTheCopy)
{
    // In the store but not subscribed, so start-up does not learn of it.
    seed(1003, kOtherUser, "Other", "level 1003", false);
    start();
    EXPECT_FALSE(m_workshop->IsOwnItem(1003));
    // The service answers null for an unknown title, and the GML function turns that into a fixed
    // error text.
    EXPECT_EQ(m_workshop->GetItemTitle(1003), nullptr);
    EXPECT_EQ(gml::string(workshop_get_item_title(GMLVarHandle::from_int(1003))).as_string(), u"WORKSHOP_ERROR");
    ASSERT_TRUE(Vudad::Platform::steamStandInSubscribe(1003));
    deliver();
    EXPECT_STREQ(m_workshop->GetItemTitle(1003), "Other");
    EXPECT_EQ(vtest::readFileContents(kSubscriptions + "1003.lvl"), "level 1003");
    // The author changes it: a new details result fetches the new content.
    ASSERT_TRUE(Vudad::Platform::steamStandInTouchItem(1003, "level 1003, second"));
    // The copy fetched a moment ago is new; written again with an old date, it is behind the
    // item's update time and has to be fetched again.
    writeFile(kSubscriptions + "1003.lvl", "level 1003", true);
    // Changing the item in the store tells the service nothing. The details it asks for here carry
    // the newer time.
    m_workshop->RequestItemDetails(1003);
    deliver();
    EXPECT_EQ(vtest::readFileContents(kSubscriptions + "1003.lvl"), "level 1003, second");
    ASSERT_TRUE(Vudad::Platform::steamStandInUnsubscribe(1003));
    deliver();
    EXPECT_FALSE(fs::exists(kSubscriptions + "1003.lvl"));
    // A copy already gone is no error.
    ASSERT_TRUE(Vudad::Platform::steamStandInUnsubscribe(1003));
    deliver();
    // Only the file goes with the subscription; the details already received are kept.
    EXPECT_STREQ(m_workshop->GetItemTitle(1003), "Other");
}

TEST_F(WorkshopService, ADownloadOverOneMebibyteIsRefusedAndAFailedWriteKeepsTheOldCopy)
{
    // 1 << 20 is 1048576 bytes, so this file is one byte over the limit.
    seed(5, kOtherUser, "Big", std::string((1 << 20) + 1, 'x'));
    seed(6, kOtherUser, "Kept", "new");
    writeFile(kSubscriptions + "6.lvl", "old", true);
    // The temporary's place is taken by a folder: the write fails.
    fs::create_directories(kSubscriptions + "6.lvl.tmp");
    start();
    EXPECT_FALSE(fs::exists(kSubscriptions + "5.lvl"));
    // The size is known when the download finishes, and the refusal comes before a single byte is
    // read.
    EXPECT_EQ(calls("UGCRead 5001"), std::vector<std::string>{});
    EXPECT_TRUE(warned("refused the download of content 5001: 1048577 bytes"));
    EXPECT_EQ(vtest::readFileContents(kSubscriptions + "6.lvl"), "old");
    EXPECT_TRUE(warned("cannot write the copy " + kSubscriptions + "6.lvl; the old one is kept"));
}

TEST_F(WorkshopService, APublishWritesTheRemoteFilesAndItsResultEndsThePublish)
{
    start();
    const std::string level = "1\r\n";
    const std::string preview = "PNG";
    ASSERT_TRUE(m_workshop->PublishItem("T.lvl", "T", "d", level.data(), 3, preview.data(), 3));
    // Both files are written and the publish is requested before PublishItem returns; only the
    // result needs callbacks. The preview takes the level's file name with .png added.
    EXPECT_EQ(calls("FileWrite"), (std::vector<std::string>{"FileWrite T.lvl 3", "FileWrite T.lvl.png 3"}));
    EXPECT_EQ(calls("PublishWorkshopFile"), std::vector<std::string>{"PublishWorkshopFile T.lvl T.lvl.png 480 T 2 0"});
    deliver();
    EXPECT_EQ(calls("GetPublishedFileDetails 1001"), std::vector<std::string>{"GetPublishedFileDetails 1001 -1"});
    EXPECT_EQ(calls("ActivateGameOverlayToWebPage"),
              std::vector<std::string>{
                  "ActivateGameOverlayToWebPage https://steamcommunity.com/sharedfiles/filedetails/?id=1001"});
    // The result stores the new item's id and clears the busy flag. The level then comes back as a
    // download into the user's own folder.
    EXPECT_EQ(global(glb::workshop_item_id), "1001");
    EXPECT_EQ(global(glb::workshop_publish_busy), "0");
    EXPECT_EQ(vtest::readFileContents(kMy + "1001.lvl"), level);

    // An update sends file, title and preview, never the description, and keeps 58.
    globalVar(glb::workshop_publish_busy)->assign_int(1);
    // A null preview of size 0 is accepted: an update may come without a new picture.
    ASSERT_TRUE(m_workshop->UpdateItem("T2.lvl", "T2", "new description", level.data(), 3, nullptr, 0, 1001));
    EXPECT_EQ(calls("UpdatePublishedFileDescription"), std::vector<std::string>{});
    deliver();
    EXPECT_STREQ(m_workshop->GetItemTitle(1001), "T2");
    EXPECT_EQ(global(glb::workshop_publish_busy), "0");
    EXPECT_EQ(global(glb::workshop_item_id), "1001");
}

TEST_F(WorkshopService, FailedPublishesLeaveTheItemAndARefusedResultKeepsThePublishForItsFailureScreen)
{
    seed(5, kOtherUser, "Theirs", "x");
    start();
    // Neither the starting "0" nor an id from the store, so any write to it by a failed publish
    // would show.
    globalVar(glb::workshop_item_id)->assign_string(u"42");
    const std::string level = "1\r\n";
    // Failed writes or calls: false, nothing armed, 57 left to the caller.
    Vudad::Platform::steamStandInInjectFailure("FileWrite");
    EXPECT_FALSE(m_workshop->PublishItem("T.lvl", "T", "", level.data(), 3, nullptr, 0));
    Vudad::Platform::steamStandInInjectFailure("PublishWorkshopFile");
    EXPECT_FALSE(m_workshop->PublishItem("T.lvl", "T", "", level.data(), 3, nullptr, 0));
    Vudad::Platform::steamStandInInjectFailure("CommitPublishedFileUpdate");
    EXPECT_FALSE(m_workshop->UpdateItem("T.lvl", "T", "", level.data(), 3, nullptr, 0, 77));
    // Nothing may be waiting after those failures, so running callbacks must leave the busy flag
    // alone.
    deliver();
    EXPECT_EQ(global(glb::workshop_publish_busy), "1");
    // A failed result (someone else's item) turns the publish into a refused one: 57 stays for
    // the editor's failure screen, 1272 := 0, 58 unchanged.
    globalVar(glb::workshop_publish_result)->assign_int(1);
    // True only means that Steam took the request. That the item belongs to someone else comes out
    // in the result, which deliver brings.
    ASSERT_TRUE(m_workshop->UpdateItem("T.lvl", "T", "", level.data(), 3, nullptr, 0, 5));
    deliver();
    EXPECT_EQ(global(glb::workshop_publish_busy), "1");
    EXPECT_EQ(global(glb::workshop_publish_result), "0");
    EXPECT_EQ(global(glb::workshop_item_id), "42");
    EXPECT_EQ(calls("ActivateGameOverlayToWebPage"), std::vector<std::string>{});
    EXPECT_TRUE(warned("the update of item 5 failed (result 15)"));
}

TEST_F(WorkshopService, FinishedRequestsAreReleasedAndADeletedServiceHearsNoMore)
{
    seed(5, kOtherUser, "T", "x");
    start();
    m_workshop->RequestItemDetails(5);
    // Two requests for details are under way at once, one to succeed and one to fail, and both
    // have to be released.
    m_workshop->RequestItemDetails(9); // an item that does not exist: its answer fails
    SteamAPI_RunCallbacks();
    m_workshop->ReleaseFinishedCalls();
    // Both details came; the current copy needs no download.
    EXPECT_EQ(calls("UGCDownload").size(), 1u);
    // This request, the subscription and the publish below are all still unanswered when the
    // service is deleted.
    m_workshop->RequestItemDetails(5);
    ASSERT_TRUE(Vudad::Platform::steamStandInSubscribe(5));
    globalVar(glb::workshop_publish_busy)->assign_int(1);
    const std::string level = "1\r\n";
    ASSERT_TRUE(m_workshop->PublishItem("T.lvl", "T", "", level.data(), 3, nullptr, 0));
    m_workshop.reset();
    // Answers are still delivered after the service is gone. A callback that stayed registered
    // would reach freed memory, and a publish result would change the two globals, which have to
    // keep their values.
    SteamAPI_RunCallbacks();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(global(glb::workshop_publish_busy), "1");
    EXPECT_EQ(global(glb::workshop_item_id), "0");
}

TEST_F(WorkshopService, TextsAndIdsOfTheService)
{
    EXPECT_EQ(shell::steamAccountIdText(), "1");
    EXPECT_EQ(shell::workshopUserFolder(), "Levels/Workshop/1");
    // The largest 64-bit number, 2 to the power 64 less 1; going through a signed type would print
    // -1.
    EXPECT_EQ(shell::uint64ToText(18446744073709551615ull), "18446744073709551615");
    // Parsing takes the leading digits and stops at the first other character, so "12abc" gives
    // 12. Text without leading digits gives 0, the same as a real zero.
    const std::pair<const char*, uint64_t> cases[] = {{"", 0}, {"abc", 0}, {"12abc", 12}, {"1004", 1004}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(shell::parseUInt64(text), value) << text;
    // Starting the service creates its folders even when the store is empty.
    start();
    for (const char* folder : {"Levels", "Levels/Workshop", "Levels/Workshop/1/My", "Levels/Workshop/1/Subscriptions"})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

} // namespace
