// The labels the game's pages draw in boxes of a fixed width, measured with the game's own font
// (data/game/fonts, as its descriptor advances each glyph): each fits its box with a pixel to
// spare on either side. The boxes do not change with the screen size: the pages lay themselves
// out from the view's centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/data_kit/images/game_font.h"

namespace {

TEST(GameLabels, EveryLabelFitsItsBoxInTheGamesFont)
{
    vtest::GameFont font;
    ASSERT_TRUE(font.load());

    struct Box
    {
        const char* what;
        int32_t width;
        std::vector<std::string> labels;
    };
    const Box boxes[] = {
        // The main page's rows: the page's 228 px button column less its 12 px margin.
        {"main menu row", 216,
         {"Resume", "Save", "Save (this mission only)", "Saved", "Not saved", "Load savegame", "Options",
          "Change screen size (F1)", "Change res (if things look too small) (F1)", "Level editor", "Back to agency missions",
          "Change res (aborts mission) (F1)", "Skip mission", "Abort mission", "Skip mission (10 left)",
          "Start a new game from scratch", "Quit (and autosave)"}},
        // The other pages' rows, from 230 px left of the view's centre to 140 px right of it.
        {"sub-page row", 370,
         {"Mouse-over descriptions: Off", "Developer commentary: Off", "Highlight objectives: Off",
          "Customise keyboard controls", "Browse Steam Workshop", "Create custom mission",
          "(Preferably not Tab or Esc)", "This'll wipe all your saves"}},
        // The hub's five buttons and their captions.
        {"hub button", 146,
         {"Missions", "Shop", "Upgrades", "Credits", "Menu", "Cash: $100000", "10 available"}},
        {"previous missions", 480, {"Previous missions"}},
        // The shop's "Try it out" button.
        {"try-out button", 63, {"Try it out"}},
    };
    for (const Box& box : boxes) {
        for (const std::string& label : box.labels)
            EXPECT_LE(font.measure(label) + 2, box.width) << box.what << ": \"" << label << "\"";
    }
}

} // namespace
