#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text/bitmap_font_file.h"
#include "app/text/text_layout.h"
#include "tests/app/text/test_font.h"

namespace {

std::unique_ptr<shell::BitmapFontFile> testFont(bool withPercent = true)
{
    return shell::createBitmapFontFile(vtest::descriptorText(vtest::testFont(withPercent)).c_str(), "Test");
}

struct Quad
{
    float left, right, top, bottom, u0, u1, vTop, vBottom;
};

std::vector<Quad> layOut(const shell::BitmapFontFile& font, std::u16string_view text, int32_t h, int32_t v,
                         int32_t separation = -1, uint32_t maxQuads = shell::TextLayout::kMaxQuads)
{
    std::vector<shell::TextLayout::Vertex> vertices(size_t(shell::TextLayout::CountQuads(font, text)) * 4 +
                                                    4);
    const uint32_t quads =
        shell::TextLayout::LayOut(font, text, {h, v, separation, 64.0f, 64.0f}, vertices.data(), maxQuads);
    std::vector<Quad> result;
    for (uint32_t k = 0; k < quads; ++k) {
        const shell::TextLayout::Vertex* q = &vertices[size_t(k) * 4];
        // Corners: left-bottom, left-top, right-bottom, right-top.
        EXPECT_EQ(q[0].m_position[0], q[1].m_position[0]);
        EXPECT_EQ(q[2].m_position[1], q[0].m_position[1]);
        EXPECT_EQ(q[3].m_position[1], q[1].m_position[1]);
        EXPECT_EQ(q[0].m_position[2], 0.0f);
        result.push_back({q[0].m_position[0], q[2].m_position[0], q[1].m_position[1], q[0].m_position[1],
                          q[0].m_st[0], q[2].m_st[0], q[1].m_st[1], q[0].m_st[1]});
    }
    return result;
}

} // namespace

TEST(TextLayout, WidthsAndHeightsFollowTheBreakEscapeKerningAndFallbackRules)
{
    const auto font = testFont();
    const auto bare = testFont(false);
    const struct
    {
        const shell::BitmapFontFile& font;
        std::u16string text;
        int32_t separation;
        int32_t width, height;
    } cases[] = {
        {*font, u"ab#cde", -1, 18, 20},   // the wider second line; one break
        {*font, u"ab#cde", 4, 18, 14},    // a separation of its own
        {*font, u"ab", -1, 11, 10},       // kerning (a, b)
        {*font, u"ba", -1, 12, 10},       // only in that order
        {*font, u"a\\#b", -1, 20, 10},    // the escape adds nothing, "#" takes "%"
        {*font, u"a\nb", -1, 6, 20},      // a newline breaks
        {*font, u"a\\\nb", -1, 14, 20},   // even after a backslash, which is drawn
        {*font, u"z", -1, 8, 10},         // no glyph: "%"
        {*bare, u"aza", -1, 12, 10},      // neither: nothing
        {*font, u"", -1, 0, 10},
        {*font, u"###", 3, 0, 19},
    };
    for (const auto& c : cases) {
        const std::string name(c.text.begin(), c.text.end());
        EXPECT_EQ(shell::TextLayout::StringWidth(c.font, c.text), c.width) << name;
        EXPECT_EQ(shell::TextLayout::StringHeight(c.font, c.text, c.separation), c.height) << name;
    }
    EXPECT_EQ(shell::TextLayout::LineWidth(*font, u"ab#cde", 3), 18);
    EXPECT_EQ(shell::TextLayout::CountQuads(*bare, u"aza"), 2u);
    EXPECT_EQ(shell::TextLayout::CountQuads(*font, u"a\\#b"), 3u);
    EXPECT_EQ(shell::TextLayout::CountQuads(*font, u"###"), 0u);
}

TEST(TextLayout, AGlyphHangsBelowThePenWithItsPageRectangle)
{
    const auto font = testFont();
    const std::vector<Quad> quads = layOut(*font, u"a", 0, 3);
    ASSERT_EQ(quads.size(), 1u);
    const Quad& a = quads[0];
    EXPECT_EQ(a.left, 1.0f);
    EXPECT_EQ(a.right, 5.0f);
    EXPECT_EQ(a.top, -2.0f);
    EXPECT_EQ(a.bottom, -8.0f);
    EXPECT_EQ(a.u0, 0.0f);
    EXPECT_EQ(a.u1, 4.0f / 64.0f);
    EXPECT_EQ(a.vTop, 1.0f);
    EXPECT_EQ(a.vBottom, 1.0f - 6.0f / 64.0f);
    // The pen moves by the advance and the kerning with the next character.
    const std::vector<Quad> ab = layOut(*font, u"ab", 0, 3);
    ASSERT_EQ(ab.size(), 2u);
    EXPECT_EQ(ab[1].left, 1.0f + 5.0f);
    EXPECT_EQ(ab[1].u0, 4.0f / 64.0f);
}

TEST(TextLayout, EachLineIsAlignedOnItsOwnWidthAndTheBlockOnItsHeight)
{
    const auto font = testFont();
    const struct
    {
        int32_t h, v;
        float firstLineStart, secondLineStart, penY;
    } cases[] = {
        {1, 4, -5.0f, -9.0f, 10.0f},  // centre, middle: "ab" 11, "cde" 18, height 20
        {4, 1, -5.0f, -9.0f, 10.0f},  // 1 and 4 alike in either direction
        {2, 5, -11.0f, -18.0f, 20.0f}, // right, bottom
        {0, 3, 0.0f, 0.0f, 0.0f},
        {7, -1, 0.0f, 0.0f, 0.0f},    // codes outside 0..5: left and top
        {3, 2, 0.0f, 0.0f, 0.0f},     // a vertical code as horizontal and the reverse
    };
    for (const auto& c : cases) {
        const std::vector<Quad> quads = layOut(*font, u"ab#cde", c.h, c.v);
        ASSERT_EQ(quads.size(), 5u);
        EXPECT_EQ(quads[0].left, c.firstLineStart + 1.0f) << c.h << "," << c.v;
        EXPECT_EQ(quads[2].left, c.secondLineStart + 1.0f) << c.h << "," << c.v;
        EXPECT_EQ(quads[0].top, c.penY - 2.0f) << c.h << "," << c.v;
        EXPECT_EQ(quads[2].top, c.penY - 12.0f) << c.h << "," << c.v;
    }
    // A separation of its own moves the second line.
    EXPECT_EQ(layOut(*font, u"a#b", 0, 3, 4)[1].top, -6.0f);
}

TEST(TextLayout, LayingOutStopsAtTheQuadsGiven)
{
    const auto font = testFont();
    EXPECT_EQ(layOut(*font, u"abcde", 0, 3, -1, 2).size(), 2u);
    EXPECT_EQ(layOut(*font, u"", 0, 3).size(), 0u);
}

// Forged advances and kernings: sums are held at the 32-bit range, never overflowing.
TEST(TextLayout, HugeAdvancesAreHeldAtTheLimits)
{
    Vellmark::DataKit::FontDescriptor descriptor = vtest::testFont();
    descriptor.m_chars[0].m_xAdvance = 0x7fffffff;
    descriptor.m_common.m_lineHeight = 0x7fffffff;
    const auto font = shell::createBitmapFontFile(vtest::descriptorText(descriptor).c_str());
    EXPECT_EQ(shell::TextLayout::StringWidth(*font, u"aaaa"), 0x7fffffff);
    EXPECT_EQ(shell::TextLayout::StringHeight(*font, u"a#a#a", -1), 0x7fffffff);
    EXPECT_EQ(layOut(*font, u"aaaa", 1, 4).size(), 4u);
}

// Words of 10 pixels a character, blank and "#" included.
TEST(TextLayout, WrappingBreaksBeforeTheWordThatReachesTheWidthAndGivesEveryCharacterOnce)
{
    const auto font =
        shell::createBitmapFontFile(vtest::descriptorText(vtest::tenPixelFont()).c_str(), "Ten");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        std::u16string text;
        double width;
        std::u16string wrapped;
    } cases[] = {
        {u"aa bb cc", 65, u"aa bb \ncc"},             // 60 fits, 80 does not: the blank stays
        {u"aa#bb", 65, u"aa#bb"},                    // a "#" that fits breaks by itself
        {u"aa bb\ncc dd", 65, u"aa bb\ncc dd"},       // as a newline does
        {u"abcdefghij", 30, u"abcdefghij"},           // too wide alone: no empty line before it
        {u"abcdefghij cc", 30, u"abcdefghij \ncc"},
        {u"aa abcdefghij#bb", 50, u"aa \nabcdefghij#bb"}, // ends at its own break
        {u"aa bb", 50, u"aa \nbb"},                   // 50 is not below 50
        {u"a\\#b c", 40, u"a\\#b \nc"},               // the escape is one word, 40 wide
        {u"aa bb cc", 0, u"aa \nbb \ncc"},
        {u"aa bb", -5, u"aa \nbb"},
        {u"aa bb", nan, u"aa \nbb"},
        {u"a##b", 0, u"a##b"},
        {u"aa bb", 1e300, u"aa bb"},
        {u"", 10, u""},
    };
    for (const auto& c : cases) {
        const std::string name(c.text.begin(), c.text.end());
        EXPECT_EQ(shell::TextLayout::WrapText(*font, c.text, c.width), c.wrapped)
            << name << " at " << c.width;
    }
}
