// The menu's level browser in the program over the editor area's test data, drawn by the test
// through its entry row as a MenuController whose column runs from x 300 to 700, rows 25 high with
// a gap of 3 from y 100 (as the level-editor page lays it out); the Steam stand-in's store seeded
// as files. Clicks are injected taps, the browser drawn every frame with the pointer on the row
// and then put back over nothing, so one frame takes the click.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "app/drawing/drawing_builtins.h"
#include "engine/framework/input_injection.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "game/tables/entries.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"
#include "tests/game/editor/run/workshop_store.h"
#include "tests/support/file_contents.h"

namespace {

namespace fs = std::filesystem;
using game::Self;
using vtest::globalText;
using vtest::standInCalls;
using vtest::PlayerRun;

constexpr uint32_t kLeftButtonValue = 11;
constexpr uint32_t kEngineKeyDelete = 99; // the game's key 46
constexpr uint64_t kLocalUser = vtest::kStandInUser;
constexpr uint64_t kOtherUser = vtest::kStandInOtherUser;
constexpr double kLeft = 300, kRight = 700, kTop = 100;
const std::string kSubscriptions = "Levels/Workshop/1/Subscriptions/";

std::vector<std::u16string> g_texts;

void recordText(const shell::DrawCall& call)
{
    if (call.kind == shell::DrawCall::Kind::Text)
        g_texts.emplace_back(call.text);
}

bool drew(const std::u16string& text)
{
    return std::find(g_texts.begin(), g_texts.end(), text) != g_texts.end();
}

struct BrowserRun : PlayerRun
{
    BrowserRun()
    {
        vtest::seedWorkshopItem(1001, kLocalUser, "Mine", "1\r\n", false);
        vtest::seedWorkshopItem(1002, kOtherUser, "Theirs", "1\r\n0\r\n1\r\n2\r\n", true);
        vtest::seedWorkshopItem(1003, kOtherUser, "Other", "1\r\n", false);
    }
    // The controller the browser runs as, made at the first call.
    static Self controller()
    {
        if (game::count(obj::MenuController) == 0)
            make(obj::MenuController, 0, 0);
        return game::first(obj::MenuController);
    }
    // One frame of the browser on the tab with the pointer at (x, y); the texts it drew.
    static void browse(int tab, double x, double y)
    {
        const Self self = controller();
        self[var::list_left] = kLeft;
        self[var::list_right] = kRight;
        self[var::list_cursor] = kTop;
        self[var::row_height] = 25;
        self[var::test_margin] = 3;
        self[var::click_latch] = 0;
        if (tab >= 0)
            self[var::level_browser_state] = tab;
        gml::BuiltinGlobals::mouse_x.assign_real(x);
        gml::BuiltinGlobals::mouse_y.assign_real(y);
        g_texts.clear();
        game::entries().level_browser_draw(self);
        gml::BuiltinGlobals::mouse_x.assign_real(-1);
        gml::BuiltinGlobals::mouse_y.assign_real(-1);
    }
    static void tapAfter(int frame, std::initializer_list<int> frames)
    {
        if (frame == 1)
            Vudad::PFramework::injectMouseMove(1, 1);
        if (std::find(frames.begin(), frames.end(), frame) == frames.end())
            return;
        Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
        Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
    }
    int played(int32_t sound) const
    {
        return int(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(sound)));
    }
    // The pointer on the subscribed entry's row at x from frame 6 on, with a tap after frame 6 (or
    // Delete pressed and released); `effect` tells, after each frame's browser, whether the click has
    // acted, and checks what it left. The entry row lies below the three tabs and 20: from y 204, 33
    // high; the title to x 628, the view button 631..664, the copy button 667..700.
    bool entryClick(double x, bool deleteKey, const std::function<bool()>& effect)
    {
        bool acted = false;
        EXPECT_TRUE(run(14, [&](int frame) {
            if (!deleteKey)
                BrowserRun::tapAfter(frame, {6});
            if (deleteKey && frame == 6)
                press(kEngineKeyDelete, true);
            if (deleteKey && frame == 7)
                press(kEngineKeyDelete, false);
            game::global(glb::steam_available) = 1;
            if (frame < 6 || acted)
                return;
            BrowserRun::browse(2, x, 204 + 10);
            acted = effect();
        }));
        return acted;
    }
};

// Without the Steam client: no tabs, the ".lvl" files of "Levels" alone, each opening for editing.
// Twenty levels 28 apart from y 100: entries whose top passes 520 are not drawn (16 are) and mark
// more below; scrolled by four rows the last is drawn and nothing lies below. A click opens the
// entry; Delete over an entry removes its file.
TEST_F(BrowserRun, LocalLevelsAreListedScrolledOpenedAndDeleted)
{
    std::set<std::u16string> names;
    for (int n = 0; n < 20; ++n) {
        const std::string name = "L" + std::to_string(100 + n);
        vtest::writeFileContents("Levels/" + name + ".lvl", "1\r\n");
        names.insert(std::u16string(name.begin(), name.end()));
    }
    vtest::writeFileContents("Levels/notes.txt", "x");
    vtest::writeFileContents("Levels/a\\b.lvl", "1\r\n");
    shell::installDrawObserver(recordText);
    std::u16string first, deleted;
    ASSERT_TRUE(run(12, [&](int frame) {
        tapAfter(frame, {4});
        if (frame == 2)
            press(kEngineKeyDelete, true);
        if (frame == 3)
            press(kEngineKeyDelete, false);
        game::global(glb::steam_available) = 0;
        if (frame == 1) {
            browse(0, -1, -1);
            const Self self = controller();
            int listed = 0;
            for (const std::u16string& name : names)
                listed += drew(name);
            EXPECT_EQ(listed, 16);
            EXPECT_FALSE(drew(u"Local Files"));
            EXPECT_FALSE(drew(u"a\\b"));
            EXPECT_EQ(self.integer(var::list_overflow), 1);
            EXPECT_EQ(self.real(var::list_cursor), 520);
            self[var::list_scroll] = -28 * 4;
            browse(0, -1, -1);
            listed = 0;
            for (const std::u16string& name : names)
                listed += drew(name);
            EXPECT_EQ(listed, 16);
            EXPECT_EQ(self.integer(var::list_overflow), 0);
            self[var::list_scroll] = 0;
            first = game::Var(self[var::level_files])[0].value().as_string();
            return;
        }
        // Delete over the first entry (frames 2 to 5), then the click on the new first one.
        if (frame <= 5 && deleted.empty()) {
            browse(0, kLeft + 10, kTop + 10);
            if (!fs::exists("Levels/" + std::string(first.begin(), first.end()) + ".lvl"))
                deleted = first;
            return;
        }
        if (!globalText(glb::editor_level_name).empty())
            return;
        game::global(glb::editor_snapshot_counter) = 7;
        browse(0, kLeft + 10, kTop + 10);
        if (globalText(glb::editor_level_name).empty())
            return;
        const std::u16string opened = game::global(glb::editor_level_name).text();
        EXPECT_TRUE(names.count(opened) && opened != first);
        EXPECT_EQ(globalText(glb::workshop_item_id), "0");
        EXPECT_EQ(game::global(glb::editor_mode).integer(), 1);
        EXPECT_EQ(globalText(glb::menu_page), "Main");
        EXPECT_EQ(game::global(glb::editor_snapshot_counter).integer(), 0);
        EXPECT_EQ(played(snd::MenuClick), 1);
    }));
    shell::installDrawObserver(nullptr);
    EXPECT_EQ(deleted, first);
    EXPECT_TRUE(fs::exists("Levels/notes.txt"));
}

// With the Steam client: the tabs, the player's items under "My Workshop Files" and the
// subscriptions under theirs, as "title (by author)"; an id without details is not shown. A tab
// click selects it (scroll back to 0, sound, latch).
TEST_F(BrowserRun, TheWorkshopTabsListTheItemsWhoseDetailsAreKnown)
{
    shell::installDrawObserver(recordText);
    ASSERT_TRUE(run(10, [&](int frame) {
        tapAfter(frame, {6});
        game::global(glb::steam_available) = 1;
        if (frame == 5) {
            EXPECT_EQ(vtest::readFileContents("Levels/Workshop/1/My/1001.lvl"), "1\r\n");
            vtest::writeFileContents(kSubscriptions + "555.lvl", "1\r\n");
            browse(1, -1, -1);
            EXPECT_TRUE(drew(u"Local Files") && drew(u"My Workshop Files") && drew(u"Workshop Subscriptions"));
            EXPECT_TRUE(drew(u"Mine (by Player)"));
            EXPECT_EQ(globalText(glb::workshop_item_id), "0");
            browse(2, -1, -1);
            EXPECT_TRUE(drew(u"Theirs (by Ada)"));
            EXPECT_FALSE(drew(u"Mine (by Player)"));
            EXPECT_EQ(std::count_if(g_texts.begin(), g_texts.end(),
                                    [](const std::u16string& text) { return text.find(u"(by") != std::u16string::npos; }),
                      1);
            EXPECT_EQ(controller().text(var::level_browser_text), u"Workshop/1/Subscriptions/");
            controller()[var::list_scroll] = -28;
        }
        if (frame > 5 && controller().integer(var::level_browser_state) == 2) {
            // The pointer on the first tab.
            browse(-1, kLeft + 10, kTop + 10);
            if (controller().integer(var::level_browser_state) == 0) {
                EXPECT_EQ(controller().real(var::list_scroll), 0);
                EXPECT_EQ(controller().integer(var::click_latch), 1);
                EXPECT_EQ(played(snd::MenuClick), 1);
                EXPECT_EQ(controller().text(var::level_browser_text), u"");
            }
        }
    }));
    shell::installDrawObserver(nullptr);
}

// A subscribed entry's title opens it to play (1130 0) under its folder.
TEST_F(BrowserRun, ASubscribedEntryOpensToPlay)
{
    EXPECT_TRUE(entryClick(400, false, [] {
        if (globalText(glb::editor_level_name).empty())
            return false;
        EXPECT_EQ(globalText(glb::editor_level_name), "Workshop/1/Subscriptions//1002");
        EXPECT_EQ(globalText(glb::workshop_item_id), "1002");
        EXPECT_EQ(game::global(glb::editor_mode).integer(), 0);
        EXPECT_EQ(globalText(glb::menu_page), "Main");
        return true;
    }));
}

// Its copy button copies the file to "Levels/1002 (Copy).lvl" and opens that for editing as a local
// level; a copy made before is opened as it is (it may hold the player's edits).
TEST_F(BrowserRun, TheCopyButtonOpensALocalCopyAndKeepsAnEarlierOne)
{
    EXPECT_TRUE(entryClick(680, false, [] {
        if (globalText(glb::editor_level_name).empty())
            return false;
        EXPECT_EQ(vtest::readFileContents("Levels/1002 (Copy).lvl"), vtest::readFileContents(kSubscriptions + "1002.lvl"));
        EXPECT_EQ(globalText(glb::editor_level_name), "1002 (Copy)");
        EXPECT_EQ(globalText(glb::workshop_item_id), "0");
        EXPECT_EQ(game::global(glb::editor_mode).integer(), 1);
        return true;
    }));
}

TEST_F(BrowserRun, AnEarlierCopyIsOpenedAsItIs)
{
    vtest::writeFileContents("Levels/1002 (Copy).lvl", "edited\r\n");
    EXPECT_TRUE(entryClick(680, false, [] {
        if (globalText(glb::editor_level_name).empty())
            return false;
        EXPECT_EQ(vtest::readFileContents("Levels/1002 (Copy).lvl"), "edited\r\n");
        EXPECT_EQ(globalText(glb::editor_level_name), "1002 (Copy)");
        return true;
    }));
}

// The view button opens the item's page and nothing else.
TEST_F(BrowserRun, TheViewButtonOpensTheItemsPage)
{
    EXPECT_TRUE(entryClick(640, false, [] {
        if (standInCalls("ActivateGameOverlayToWebPage").empty())
            return false;
        EXPECT_EQ(standInCalls("ActivateGameOverlayToWebPage"),
                  std::vector<std::string>{
                      "ActivateGameOverlayToWebPage https://steamcommunity.com/sharedfiles/filedetails/?id=1002"});
        EXPECT_TRUE(globalText(glb::editor_level_name).empty());
        return true;
    }));
}

// Delete over it unsubscribes and removes the file, so the entry goes.
TEST_F(BrowserRun, DeleteOverASubscribedEntryUnsubscribesAndRemovesIt)
{
    EXPECT_TRUE(entryClick(400, true, [] {
        if (standInCalls("UnsubscribePublishedFile").empty())
            return false;
        EXPECT_EQ(standInCalls("UnsubscribePublishedFile"), std::vector<std::string>{"UnsubscribePublishedFile 1002"});
        EXPECT_FALSE(fs::exists(kSubscriptions + "1002.lvl"));
        return true;
    }));
}

} // namespace
