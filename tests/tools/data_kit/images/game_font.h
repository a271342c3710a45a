#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/data_kit/font_descriptor.h"

namespace vtest {

// The game's one font (data/game/fonts/fnt_frontend.txt) as its descriptor advances each glyph,
// for tests that measure the texts the game draws.
class GameFont
{
public:
    // Loads the font; false (with a test failure) when it cannot be read.
    bool load();
    // The drawn extent of one line: every glyph's advance but the last's, then the last's width.
    // A character the font lacks fails the test and counts as nothing.
    int32_t measure(const std::string& line) const;
    // The lines of a text wrapped as the game wraps it: "#" breaks a line ("\#" is a hash), and
    // a line wider than the width breaks at its last space that keeps it inside; a word wider
    // than the width stands alone on its line.
    std::vector<std::string> wrap(const std::string& text, int32_t width) const;
    // The widest of the wrapped lines.
    int32_t widest(const std::string& text, int32_t width) const;

private:
    std::map<int32_t, Vellmark::DataKit::Glyph> m_glyphs;
};

} // namespace vtest
