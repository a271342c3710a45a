/*
 * Measures and wraps text with glyph metrics taken from the game's font description. Loading
 * renders the description, turns the result into font source text and parses that, so the metrics
 * come through the same parser as any other font source. Wrapping relies on measuring, and the
 * widest line on both, so load has to run first.
 */
#include "tests/tools/data_kit/images/game_font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tools/data_kit/byte_emitter.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/image_description.h"
#include "tests/support/program_dir.h"

namespace vtest {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

// A failed step is recorded by EXPECT and the later steps still run; the result says only whether
// any glyph was stored.
bool GameFont::load()
{
    std::string text;
    EXPECT_EQ(loadFile(fromProgram(VELLMARK_GAME_SOURCE "/fonts/fnt_frontend.txt"), text), Result::Ok);
    ImageDescription font;
    EXPECT_EQ(renderImageDescription(text, "fnt_frontend.txt", font), Result::Ok);
    FontDescriptor descriptor;
    EXPECT_EQ(parseFontSource(fontSourceOf(font, "fnt_frontend"), "fnt_frontend.txt", descriptor), Result::Ok);
    for (const Glyph& glyph : descriptor.m_chars)
        m_glyphs[glyph.m_id] = glyph;
    return !m_glyphs.empty();
}

int32_t GameFont::measure(const std::string& line) const
{
    int32_t width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        // The cast keeps bytes above 127 from becoming negative ids.
        const auto found = m_glyphs.find(static_cast<unsigned char>(line[i]));
        if (found == m_glyphs.end()) {
            ADD_FAILURE() << "the game's font has no glyph for '" << line[i] << "' in \"" << line << "\"";
            continue;
        }
        // With an advance of 7 for "A" and a width of 8 for "%", "A%" measures 15.
        width += i + 1 < line.size() ? found->second.m_xAdvance : found->second.m_width;
    }
    return width;
}

std::vector<std::string> GameFont::wrap(const std::string& text, int32_t width) const
{
    std::vector<std::string> lines;
    std::string paragraph;
    auto flush = [&] {
        std::string line;
        size_t at = 0;
        // The <= lets an empty paragraph pass once, so "a##b" gives "a", "" and "b".
        while (at <= paragraph.size()) {
            size_t end = paragraph.find(' ', at);
            if (end == std::string::npos)
                end = paragraph.size();
            const std::string word = paragraph.substr(at, end - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // The joined line is measured afresh because its former last glyph now counts its
            // advance instead of its width.
            if (!line.empty() && measure(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = end + 1;
        }
        lines.push_back(line);
        paragraph.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
            paragraph += '#';
            ++i;
        } else if (text[i] == '#') {
            flush();
        } else {
            paragraph += text[i];
        }
    }
    flush();
    return lines;
}

// The result exceeds the given width when a single word does, which is how callers detect an
// overflow.
int32_t GameFont::widest(const std::string& text, int32_t width) const
{
    int32_t widest = 0;
    for (const std::string& line : wrap(text, width))
        widest = std::max(widest, measure(line));
    return widest;
}

} // namespace vtest
