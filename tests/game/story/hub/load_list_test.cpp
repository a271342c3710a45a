// The load list that the pause menu's "Load savegame" opens, reached as a player reaches it (Escape,
// then the button). In a level the game goes on under it and goes on saving; a load from it ends
// it, and so does the load of a save an earlier build wrote with the list in it; no save holds it.
// In the hub it stands over the button row and offers no mission to restart.
#include "app/save/game_save.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "tests/game/story/hub/hub_run.h"
#include "tests/support/file_contents.h"
#include "tools/data_kit/save_dump.h"

#include <string>

namespace vtest {
namespace {

using game::count;
using game::first;
using game::global;
using game::Self;

// The engine's values of the keys.
constexpr int32_t kEscape = 63;
constexpr int32_t kKeyOne = 53;
constexpr int32_t kKeyR = 44;
// What a load logs as it lets the running game's room go.
constexpr char kLevelLeft[] = "Releasing room 60";
constexpr char kHubLeft[] = "Releasing room 39";
// Frames a load is given to happen once its key is let go.
constexpr int kLoadFrames = 30;
// Longer than any of these runs: the Player's timed saves and its seconds wait for the case.
constexpr int kHeld = 100000;

// Whether the save holds an instance of the object, as the save's own reader shows it.
bool holdsInstanceOf(const std::string& file, int32_t object)
{
    const std::string bytes = readFileContents(file);
    std::string dump;
    EXPECT_EQ(Vellmark::DataKit::dumpSaveGame(Vellmark::DataKit::Bytes(bytes.begin(), bytes.end()), dump), 0u)
        << file;
    return dump.find(" object=" + std::to_string(object) + "\n") != std::string::npos;
}

std::string autosaveFile(double number)
{
    return "Savegames/Save " + std::to_string(int(number)) + ".vmk";
}

class LoadList : public HubRun
{
protected:
    // Opens the list as a player does, the frame after `from`: Escape opens the pause menu, and
    // "Load savegame", clicked where it was drawn, resumes the game with the list over it. True on
    // the frame the list is there.
    bool opened(int frame, int from)
    {
        if (frame == from)
            pressKey(kEscape);
        const Drawn* button = text(u"Load savegame");
        if (frame > from && !m_clicked && button) {
            mouseAt(button->x1, button->y1 + 10);
            click();
            m_clicked = true;
        }
        if (count(obj::SaveManager) == 0)
            return false;
        m_clicked = false;
        return true;
    }

private:
    bool m_clicked = false;
};

// In a level (act three's first mission): an autosave written while the list is open, loaded from
// it by 1, leaves no list over the loaded game, and the autosave after holds none; a save holding
// the list (as an earlier build wrote them) loads without it too.
TEST_F(LoadList, ALoadEndsTheListAndNoSaveHoldsIt)
{
    enum class Stage
    {
        Opening,
        Saving,
        Loading,
        Loaded,
        SavedAfter,
        EarlierSave,
        Done
    };
    Stage stage = Stage::Opening;
    double listed = 0;
    int waited = 0;
    ASSERT_TRUE(runHub(
        260,
        [&](int frame) {
            switch (stage) {
            case Stage::Opening:
                if (frame < 20 || !opened(frame, 20))
                    return;
                // The save an earlier build wrote here held the list.
                ASSERT_EQ(gml::game_save(u"Savegames\\Earlier.vmk"), Vudad::Result::Ok);
                EXPECT_TRUE(holdsInstanceOf("Savegames/Earlier.vmk", obj::SaveManager));
                listed = player().real(var::autosave_number);
                player().alarm(game::player_alarm::Autosave) = 1;
                stage = Stage::Saving;
                return;
            case Stage::Saving:
                if (player().real(var::autosave_number) == listed)
                    return;
                // The Player's timed save, written under the open list, which stays open.
                EXPECT_FALSE(holdsInstanceOf(autosaveFile(listed + 1), obj::SaveManager));
                EXPECT_EQ(count(obj::SaveManager), 1);
                pressKey(kKeyOne);
                stage = Stage::Loading;
                return;
            case Stage::Loading:
                if (timesLogged(kLevelLeft) == 0) {
                    if (++waited == kLoadFrames)
                        ADD_FAILURE() << "1 loaded nothing";
                    return;
                }
                stage = Stage::Loaded;
                return;
            case Stage::Loaded:
                EXPECT_EQ(count(obj::SaveManager), 0);
                EXPECT_EQ(player().real(var::autosave_number), listed + 1);
                player().alarm(game::player_alarm::Autosave) = 1;
                stage = Stage::SavedAfter;
                return;
            case Stage::SavedAfter:
                if (player().real(var::autosave_number) == listed + 1)
                    return;
                EXPECT_FALSE(holdsInstanceOf(autosaveFile(listed + 2), obj::SaveManager));
                EXPECT_EQ(count(obj::SaveManager), 0);
                gml::game_load(u"Savegames\\Earlier.vmk");
                stage = Stage::EarlierSave;
                return;
            case Stage::EarlierSave:
                if (timesLogged(kLevelLeft) < 2)
                    return;
                EXPECT_EQ(global(glb::game_load_failed).real(), 0);
                EXPECT_EQ(count(obj::SaveManager), 0);
                stage = Stage::Done;
                return;
            case Stage::Done:
                return;
            }
        },
        rm::ActThree1));
    EXPECT_EQ(stage, Stage::Done);
}

// In the hub after a mission, its restart save still on disk: the list names the autosaves and the
// manual save, no restart, and stands over the button row; R loads nothing there.
TEST_F(LoadList, TheHubsListStandsOverItsButtonsWithoutARestart)
{
    bool shown = false;
    bool checked = false;
    int afterR = -1000;
    ASSERT_TRUE(runHub(40, [&](int frame) {
        if (frame == 1) {
            player().alarm(game::player_alarm::Autosave) = kHeld;
            player().alarm(game::player_alarm::Seconds) = kHeld;
            player()[var::autosave_number] = 2;
            player()[var::autosave_age] = 4;
            ASSERT_EQ(gml::game_save(u"Savegames\\Restart.vmk"), Vudad::Result::Ok);
            for (const char16_t* file :
                 {u"Savegames\\Save 2.vmk", u"Savegames\\Save 1.vmk", u"Savegames\\Manual save.vmk"})
                ASSERT_EQ(gml::game_save(file), Vudad::Result::Ok);
        }
        if (frame < 10 || !opened(frame, 10))
            return;
        const Self list = first(obj::SaveManager);
        const Drawn* listText = text(list.text(var::message_text));
        if (!shown && listText) {
            shown = true;
            EXPECT_EQ(list.text(var::message_text),
                      u"Load a saved game:##1. Autosaved 4 seconds ago.##"
                      u"2. Autosaved 9 seconds ago.####4. Last manual save.####Esc. Back");
            // Drawn after the button row, over the "Menu" button's panel.
            const std::vector<const Drawn*> menuButton = rectangles(kX + 204, kY + 197, kX + 350, kY + 277);
            ASSERT_EQ(menuButton.size(), 1u);
            EXPECT_GT(listText, menuButton[0]);
            pressKey(kKeyR);
            afterR = frame;
        }
        if (frame == afterR + 8) {
            EXPECT_EQ(timesLogged(kHubLeft), 0);
            EXPECT_EQ(count(obj::SaveManager), 1);
            checked = true;
        }
    }));
    EXPECT_TRUE(checked);
}

} // namespace
} // namespace vtest
