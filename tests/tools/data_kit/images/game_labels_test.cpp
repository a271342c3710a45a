// The labels the game's pages draw in boxes of a fixed width, measured with the game's own font
// (data/game/fonts, as its descriptor advances each glyph): each fits its box with a pixel to
// spare on either side. The boxes do not change with the screen size: the pages lay themselves
// out from the view's centre.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/data_kit/data_source.h"
#include "tools/data_kit/font_descriptor.h"
#include "tools/data_kit/image_description.h"
#include "tests/support/program_dir.h"

namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

// The drawn extent of a line: every glyph's advance but the last's, then the last's width.
int32_t measure(const std::map<int32_t, Glyph>& glyphs, const std::string& text)
{
    int32_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyphs.at(text[i]);
        width += i + 1 < text.size() ? glyph.m_xAdvance : glyph.m_width;
    }
    return width;
}

TEST(GameLabels, EveryLabelFitsItsBoxInTheGamesFont)
{
    std::string text;
    ASSERT_EQ(loadFile(vtest::fromProgram(VELLMARK_GAME_SOURCE "/fonts/fnt_frontend.txt"), text), Result::Ok);
    ImageDescription font;
    ASSERT_EQ(renderImageDescription(text, "fnt_frontend.txt", font), Result::Ok);
    FontDescriptor descriptor;
    ASSERT_EQ(parseFontSource(fontSourceOf(font, "fnt_frontend"), "fnt_frontend.txt", descriptor), Result::Ok);
    std::map<int32_t, Glyph> glyphs;
    for (const Glyph& glyph : descriptor.m_chars)
        glyphs[glyph.m_id] = glyph;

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
            EXPECT_LE(measure(glyphs, label) + 2, box.width) << box.what << ": \"" << label << "\"";
    }
}

} // namespace
