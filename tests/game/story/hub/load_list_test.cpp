// The load list that the pause menu's "Load savegame" opens, reached as a player reaches it (Escape,
// then the button). In the hub it stands over the button row and offers no mission to restart.
#include "app/save/game_save.h"
#include "game/player/player.h"
#include "gml/globals.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

using game::count;
using game::first;
using game::Self;

// The engine's values of the keys.
constexpr int32_t kEscape = 63;
constexpr int32_t kKeyR = 44;
// What a load logs as it lets the running game's room go.
constexpr char kHubLeft[] = "Releasing room 39";
// Longer than any of these runs: the Player's timed saves and its seconds wait for the case.
constexpr int kHeld = 100000;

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
