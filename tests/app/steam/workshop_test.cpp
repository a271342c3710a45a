#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/steam/steam_workshop.h"
#include "app/steam/workshop_builtins.h"
#include "engine/core/memory.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/png_image.h"

using namespace gml;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kOtherUser = 76561197960265999ull;
// The low 32 bits of a Steam id are the account id, here 1. That is the value the account test
// expects and the folder name in Levels/Workshop/1.
constexpr uint64_t kLocalUser = 76561197960265729ull;

// The frame the publish reads back: 4 x 2, top row red then green, blue, white; bottom row black.
// Stored bottom row first.
uint8_t* captureProbeFrame(uint32_t* width, uint32_t* height)
{
    // Three bytes a pixel in red, green, blue order without row padding: 4 x 2 x 3 = 24. The first
    // 12 bytes are the black bottom row, the last 12 the coloured top row.
    static const uint8_t kFrame[24] = {0,   0, 0, 0, 0, 0, 0, 0,   0,   0,   0,   0,
                                       255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // Each call hands out a new block from the engine's allocator and keeps no pointer to it, so
    // the image belongs to the receiver.
    auto* image = static_cast<uint8_t*>(Vudad::engineAllocate(sizeof(kFrame), 4));
    std::memcpy(image, kFrame, sizeof(kFrame));
    *width = 4;
    *height = 2;
    return image;
}

// Leaves both sizes unwritten, so a caller must test the returned pointer before it reads them.
uint8_t* failingCapture(uint32_t*, uint32_t*)
{
    return nullptr;
}

// The size testFrameSize reports, which is separate from the 4 x 2 of the captured image. It sets
// the room for the PNG: 320 x 240 x 4 = 307200 bytes is ample for the probe frame.
int32_t g_frameWidth = 320, g_frameHeight = 240;

void testFrameSize(int32_t* width, int32_t* height)
{
    *width = g_frameWidth;
    *height = g_frameHeight;
}

GMLVarHandle text(const char16_t* value)
{
    return GMLVarHandle::from_cstring(value);
}

std::u16string textOf(const GMLVarHandle& value)
{
    return value.as_string();
}

// The stand-in in a folder of its own holding someone else's items 5 ("T" by "N") and 6 (no
// author name), both subscribed, and the user's own item 77; the Workshop client made over it with
// the details it asked for delivered.
class Workshop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GMLPools::Initialize();
        createGlobalVariableTable();
        // "0" names no item, so a publish makes a new one unless the test sets another id.
        globalVar(58)->assign_string(u"0");
        fs::current_path(m_folder.path());
        ASSERT_TRUE(SteamAPI_Init());
        ASSERT_TRUE(Vudad::Platform::steamStandInAddItem(5, kOtherUser, "T", "N", true));
        ASSERT_TRUE(Vudad::Platform::steamStandInAddItem(6, kOtherUser + 1, "U", "", true));
        ASSERT_TRUE(Vudad::Platform::steamStandInAddItem(77, kLocalUser, "Mine", "Player", false));
        // The settings are shared by the whole process, so they are kept here for TearDown to put
        // back.
        m_saved = workshopSettings();
        workshopSettings().m_captureFrame = captureProbeFrame;
        workshopSettings().m_frameSize = testFrameSize;
        // Set again for each test, since one of them shrinks the frame and these globals outlive
        // the fixture.
        g_frameWidth = 320;
        g_frameHeight = 240;
        m_workshop = std::make_unique<shell::SteamWorkshop>();
        deliver();
    }
    void TearDown() override
    {
        // The client goes first, while the Steam API it works through is still up.
        m_workshop.reset();
        SteamAPI_Shutdown();
        workshopSettings() = m_saved;
        releaseGlobalVariableTable();
        // Leaves the scratch folder before m_folder is destroyed, which happens only after
        // TearDown.
        fs::current_path(m_previous);
    }

    // Frames of callbacks enough for an enumeration, its details and their downloads.
    void deliver()
    {
        for (int frame = 0; frame < 4; ++frame) {
            SteamAPI_RunCallbacks();
            m_workshop->ReleaseFinishedCalls();
        }
    }

    // Keeps only the web page calls, in the order they were made, so other client traffic does not
    // disturb the comparison.
    static std::vector<std::string> overlayCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : Vudad::Platform::steamStandInCallLog()) {
            if (call.starts_with("ActivateGameOverlayToWebPage"))
                calls.push_back(call);
        }
        return calls;
    }

    // The log's lines other than information (a file loaded).
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> lines;
        for (const auto& [level, line] : m_log.lines) {
            if (level != Vudad::MessageInfo)
                lines.push_back(line);
        }
        return lines;
    }

    // The path is relative, so it finds the record only while the current folder is the one SetUp
    // chose.
    static std::string itemRecord(uint64_t item)
    {
        return vtest::readFileContents("Steam/workshop/" + std::to_string(item) + "/item.txt");
    }

    // Gives the script function's own result: 1 when the publish was started, 0 when it failed at
    // once. A 1 does not mean the item has changed, as the client may still refuse it during the
    // callbacks.
    static GMLVarHandle publish(const char16_t* path, const char16_t* title, const char16_t* description)
    {
        return workshop_publish_level(nullptr, nullptr, text(path), text(title), text(description));
    }

    // Read when the fixture is constructed, before SetUp changes the current folder.
    fs::path m_previous = fs::current_path();
    vtest::TempDir m_folder;
    vtest::LogCapture m_log;
    WorkshopSettings m_saved;
    std::unique_ptr<shell::SteamWorkshop> m_workshop;
};

// Covers ids given as text and as a number. Item 6 is known but has no author name, so asking for
// its title and author together is an error rather than a title with an empty "by".
TEST_F(Workshop, KnownItemsGiveTitleAuthorAndOwnershipAndAnythingElseIsAnError)
{
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"5"))), u"T");
    EXPECT_EQ(textOf(workshop_get_item_title(GMLVarHandle::from_int(5))), u"T");
    EXPECT_EQ(textOf(workshop_get_item_title_and_author(text(u"5"))), u"T (by N)");
    EXPECT_EQ(textOf(workshop_get_item_title_and_author(text(u"6"))), u"WORKSHOP_ERROR");
    EXPECT_EQ(textOf(workshop_get_item_title_and_author(text(u"77"))), u"Mine (by Player)");
    EXPECT_FALSE(workshop_is_own_item(text(u"5")));
    EXPECT_TRUE(workshop_is_own_item(text(u"77")));
    EXPECT_EQ(textOf(steam_get_user_account_id()), u"1");
    // Text that a stream would read a number from the start of names no item.
    for (const char16_t* id : {u"0", u"12", u"5abc", u"5 ", u" 5", u"", u"-5", u"+5", u"18446744073709551621"}) {
        // The last id is 2^64 + 5. Arithmetic that wraps at 64 bits would turn it into 5, a known
        // item, so overflow has to be refused and not just non-digits.
        EXPECT_EQ(textOf(workshop_get_item_title(text(id))), u"WORKSHOP_ERROR") << std::u16string(id).size();
        EXPECT_EQ(textOf(workshop_get_item_title_and_author(text(id))), u"WORKSHOP_ERROR");
        EXPECT_FALSE(workshop_is_own_item(text(id)));
    }
    // The parser itself is lenient: it stops at the first non-digit and gives 0 for no digits.
    // Strictness therefore rests on isWorkshopItemText, whose limit is the largest 64-bit value:
    // ...615 passes, ...616 does not.
    EXPECT_EQ(shell::parseUInt64("12abc"), 12u);
    EXPECT_EQ(shell::parseUInt64(""), 0u);
    EXPECT_FALSE(shell::isWorkshopItemText("18446744073709551616"));
    EXPECT_TRUE(shell::isWorkshopItemText("18446744073709551615"));
}

TEST_F(Workshop, AnUnsubscriptionTakesEffectAtTheNextCallbacksAndTheTitleStaysKnown)
{
    // Item 5 has no file of its own in the store: its copy is written here.
    const std::string copy = "Levels/Workshop/1/Subscriptions/5.lvl";
    std::ofstream(copy) << "L";
    workshop_unsubscribe(nullptr, nullptr, text(u"5abc"));
    workshop_unsubscribe(nullptr, nullptr, text(u"5"));
    // Both subscriptions still count here, because the request is carried out only when callbacks
    // run.
    EXPECT_EQ(SteamUGC()->GetNumSubscribedItems(), 2u);
    deliver();
    // Has room for more than the one item expected, so a subscription left over would show in the
    // returned count instead of being cut off.
    PublishedFileId_t items[4] = {};
    ASSERT_EQ(SteamUGC()->GetSubscribedItems(items, 4), 1u);
    EXPECT_EQ(items[0], 6u);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"5"))), u"T");
}

TEST_F(Workshop, TheOverlayOpensTheBrowseOrTheDetailsPageOfAnItemAndNothingForOtherText)
{
    // "0" leads to the browse page of the whole Workshop, while any other valid id leads to that
    // item's page, even one such as 123 that the client has no details for.
    workshop_open_overlay(text(u"0"));
    workshop_open_overlay(GMLVarHandle::from_int(123));
    EXPECT_EQ(overlayCalls(), (std::vector<std::string>{
                                  "ActivateGameOverlayToWebPage https://steamcommunity.com/workshop/browse/?appid=480",
                                  "ActivateGameOverlayToWebPage https://steamcommunity.com/sharedfiles/filedetails/?id=123",
                              }));
    EXPECT_TRUE(m_log.lines.empty());
    for (const char16_t* id : {u"12 3", u"1&x=2", u"12abc", u"", u"123456789012345678901", u"18446744073709551616"}) {
        // Emptied on each round so that the size check below counts the line of this id alone.
        m_log.lines.clear();
        workshop_open_overlay(text(id));
        ASSERT_EQ(m_log.lines.size(), 1u);
        EXPECT_NE(m_log.lines[0].second.find("names no Workshop item"), std::string::npos);
    }
    // Still the two pages from above: the refused texts were logged but opened nothing.
    EXPECT_EQ(overlayCalls().size(), 2u);
}

TEST_F(Workshop, ALevelIsPublishedWithItsBytesItsDescriptionAndAPreviewOfTheFrame)
{
    std::ofstream("level.lvl", std::ios::binary) << "LEVEL\0bytes\r\n";
    ASSERT_EQ(publish(u"level.lvl", u"Caves", u"a#b#c").to_int(), 1);
    EXPECT_TRUE(warnings().empty());
    deliver();
    const std::string record = itemRecord(1001);
    // Each # in the description becomes a carriage return and line feed, which the record shows
    // percent-encoded: a#b#c gives a%0D%0Ab%0D%0Ac.
    EXPECT_NE(record.find("description a%0D%0Ab%0D%0Ac\n"), std::string::npos) << record;
    EXPECT_EQ(vtest::readFileContents("Steam/workshop/1001/Caves.lvl"), vtest::readFileContents("level.lvl"));
    EXPECT_TRUE(workshop_is_own_item(text(u"1001")));
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"1001"))), u"Caves");

    Vellmark::DataKit::RgbaImage preview;
    const std::string png = vtest::readFileContents("Steam/workshop/1001/Caves.lvl.png");
    // decodePng gives 0 on success. The size asserts that follow must hold before the loop may
    // address pixels.
    ASSERT_EQ(Vellmark::DataKit::decodePng({png.begin(), png.end()}, "preview", preview), 0u);
    ASSERT_EQ(preview.m_width, 4u);
    ASSERT_EQ(preview.m_height, 2u);
    // The capture stores these four pixels last, so finding them in row 0 of the PNG shows that
    // the rows were turned over on the way.
    const uint8_t topRow[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(std::vector<uint8_t>(preview.pixel(x, 0), preview.pixel(x, 0) + 3),
                  std::vector<uint8_t>(topRow[x], topRow[x] + 3));
        // The bytes are unsigned, so the sum is 0 only if red, green and blue are all 0.
        EXPECT_EQ(preview.pixel(x, 1)[0] + preview.pixel(x, 1)[1] + preview.pixel(x, 1)[2], 0);
    }

    // The item named by global 58 is updated, not published again.
    globalVar(58)->assign_string(u"1001");
    ASSERT_EQ(publish(u"level.lvl", u"Caves 2", u"-").to_int(), 1);
    deliver();
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"1001"))), u"Caves 2");
    EXPECT_FALSE(fs::exists("Steam/workshop/1002"));
}

TEST_F(Workshop, GlobalFiftyEightNamesTheItemToUpdateAndOtherTextIsALocalLevel)
{
    std::ofstream("level.lvl") << "L";
    globalVar(58)->assign_string(u"77");
    ASSERT_EQ(publish(u"level.lvl", u"Mine again", u"").to_int(), 1);
    deliver();
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"77"))), u"Mine again");
    EXPECT_FALSE(fs::exists("Steam/workshop/1001"));
    // Someone else's item is refused by the client. Text that names no item is a local level, as
    // the level files and the editor's buttons take it: published as a new item.
    globalVar(58)->assign_string(u"5");
    // The call still gives 1, since the refusal comes later; only the unchanged title after
    // deliver() shows it.
    EXPECT_EQ(publish(u"level.lvl", u"Theirs", u"").to_int(), 1);
    deliver();
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"5"))), u"T");
    for (const char16_t* local : {u"77x", u"", u"0"}) {
        globalVar(58)->assign_string(local);
        EXPECT_FALSE(workshop_level_is_item());
    }
    globalVar(58)->assign_string(u"77x");
    EXPECT_EQ(publish(u"level.lvl", u"Mine", u"").to_int(), 1);
    deliver();
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"1001"))), u"Mine");
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"77"))), u"Mine again");
    // The text was "77x" before the publish and names an item now, because the publish stored the
    // new id in global 58.
    EXPECT_TRUE(workshop_level_is_item());
}

TEST_F(Workshop, WithoutAFrameImageOrRoomForItsPngTheLevelIsPublishedWithoutAPreview)
{
    std::ofstream("level.lvl") << "L";
    workshopSettings().m_captureFrame = failingCapture;
    ASSERT_EQ(publish(u"level.lvl", u"A", u"").to_int(), 1);
    EXPECT_TRUE(warnings().empty());
    deliver();
    // The publish made the level that item; the next one is published anew.
    globalVar(58)->assign_string(u"0");
    // A 4 x 2 frame's w x h x 4 bytes cannot hold its PNG.
    workshopSettings().m_captureFrame = captureProbeFrame;
    // 4 x 2 x 4 gives 32 bytes, but a PNG's signature, header chunk and end chunk alone take 8 +
    // 25 + 12 = 45.
    g_frameWidth = 4;
    g_frameHeight = 2;
    ASSERT_EQ(publish(u"level.lvl", u"B", u"").to_int(), 1);
    // The failed capture of the first publish logged no warning, so this single line belongs to
    // the second one.
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("PNG encoding of a 4x2 image failed"), std::string::npos);
    deliver();
    for (uint64_t item : {1001u, 1002u}) {
        // An empty name after "preview" is how the record shows an item without a preview.
        EXPECT_NE(itemRecord(item).find("preview \n"), std::string::npos) << itemRecord(item);
        EXPECT_TRUE(workshop_is_own_item(GMLVarHandle::from_int(static_cast<int32_t>(item))));
    }
    EXPECT_FALSE(fs::exists("Steam/remote/A.lvl.png"));
}

TEST_F(Workshop, EmptyMissingAndOutsideLevelFilesPublishNothing)
{
    // Opening the stream creates the file and nothing is written, which leaves a level of zero
    // bytes.
    std::ofstream("empty.lvl").flush();
    fs::create_directory("inner");
    std::ofstream("inner/../outside.lvl") << "L";
    for (const char16_t* path : {u"empty.lvl", u"missing.lvl", u"..\\outside.lvl", u"/etc/hostname"})
        EXPECT_EQ(publish(path, u"T", u"").to_int(), 0);
    deliver();
    EXPECT_FALSE(fs::exists("Steam/workshop/1001"));
    // The refusal must come before the client is asked for anything, so the log may hold neither a
    // file write nor a publish.
    for (const std::string& call : Vudad::Platform::steamStandInCallLog())
        EXPECT_FALSE(call.starts_with("PublishWorkshopFile") || call.starts_with("FileWrite")) << call;
}

TEST_F(Workshop, ATitleNamesNoPathOutsideTheClientsFolderAndIsKeptAsTyped)
{
    std::ofstream("level.lvl") << "L";
    // A snapshot of all paths before the first publish; the loop below judges only entries that
    // are not in it.
    const std::set<fs::path> before(fs::recursive_directory_iterator("."), fs::recursive_directory_iterator());
    const char16_t* titles[] = {u"../../x", u"..", u"a\\b/c", u".hidden", u"tab\tand\nline"};
    for (const char16_t* title : titles) {
        // Without this the second title would update the item made by the first, and there would
        // be one item instead of five.
        globalVar(58)->assign_string(u"0");
        ASSERT_EQ(publish(u"level.lvl", title, u"").to_int(), 1);
        deliver();
    }
    // Everything new lies in the client's folder, or is a local copy named by the item's id.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
        if (!before.count(entry.path())) {
            const std::string path = entry.path().string();
            EXPECT_TRUE(path.starts_with("./Steam/") || path == "./Levels/Workshop/1/My" ||
                        (path.starts_with("./Levels/Workshop/1/My/10") && path.ends_with(".lvl")))
                << entry.path();
        }
    }
    EXPECT_FALSE(fs::exists(fs::path(m_folder.path()) / ".." / "x.lvl"));
    // New items are numbered in the order of publishing, so the titles match 1001 to 1005 one by
    // one.
    uint64_t item = 1001;
    for (const char16_t* title : titles)
        EXPECT_EQ(textOf(workshop_get_item_title(GMLVarHandle::from_int(static_cast<int32_t>(item++)))), title);
}

TEST_F(Workshop, FailuresOfTheClientsCallsMakeThePublishFail)
{
    std::ofstream("level.lvl") << "L";
    for (const char* call : {"FileWrite", "PublishWorkshopFile"}) {
        Vudad::Platform::steamStandInInjectFailure(call);
        EXPECT_EQ(publish(u"level.lvl", u"T", u"").to_int(), 0) << call;
    }
    // With an item named, the publish takes the update path, which is where the two calls below
    // are made.
    globalVar(58)->assign_string(u"77");
    for (const char* call : {"CreatePublishedFileUpdateRequest", "CommitPublishedFileUpdate"}) {
        Vudad::Platform::steamStandInInjectFailure(call);
        EXPECT_EQ(publish(u"level.lvl", u"T", u"").to_int(), 0) << call;
    }
    deliver();
    EXPECT_FALSE(fs::exists("Steam/workshop/1001"));
    EXPECT_EQ(textOf(workshop_get_item_title(text(u"77"))), u"Mine");
}

} // namespace
