/*
 * Turns font descriptors into text, parses them with shell::createBitmapFontFile and checks the
 * font that comes out. The tests mostly start from vtest::testFont, change the fields in question
 * and pass the result through read; those on cut or deeply nested input hand raw text to the
 * parser instead. The expected numbers rest on that shared font: glyphs 'a', 'b' and 'c' at x 0, 4
 * and 8, '%' at 20, and one kerning of -1 for 'a' before 'b'. Where log lines matter, a LogCapture
 * is constructed before the parse and outlives it.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/text/bitmap_font_file.h"
#include "tests/app/text/test_font.h"
#include "tests/support/log_capture.h"

namespace {

namespace kit = Vellmark::DataKit;

// The path given here is the one the warnings quote, so the expected log lines below must change
// with it. Callers dereference the result unchecked.
std::unique_ptr<shell::BitmapFontFile> read(const kit::FontDescriptor& font)
{
    return shell::createBitmapFontFile(vtest::descriptorText(font).c_str(), "Fonts/Test.fnt");
}

// Counts lines, not occurrences: a line holding the text twice still adds one, because the
// comparison yields 0 or 1.
size_t linesContaining(const vtest::LogCapture& log, const std::string& text)
{
    size_t count = 0;
    for (const auto& line : log.lines)
        count += line.second.find(text) != std::string::npos;
    return count;
}

} // namespace

TEST(BitmapFontFile, EveryRecognisedValueIsRead)
{
    kit::FontDescriptor descriptor = vtest::testFont();
    // The ampersand must survive XML escaping. Padding and spacing take six different values, so
    // that a swapped order shows in the sums below.
    descriptor.m_info = {.m_face = "Serif & Café", .m_size = 12, .m_bold = 5, .m_italic = 0, .m_charset = "ANSI",
                         .m_unicode = 1, .m_stretchH = 100, .m_smooth = 1, .m_aa = 2, .m_padding = {1, 2, 3, 4},
                         .m_spacing = {5, 6}, .m_outline = 1};
    descriptor.m_common.m_alphaChnl = 1;
    descriptor.m_pages = {{0, "Test_0.png"}, {1, "Test_1.png"}};
    const auto font = read(descriptor);
    EXPECT_EQ(font->m_face, "Serif & Café"); // bytes above 127 pass through
    EXPECT_EQ(font->m_size, 12);
    // The descriptor says 5: a nonzero bold reads back as 1.
    EXPECT_EQ(font->m_bold, 1);
    EXPECT_EQ(font->m_italic, 0);
    EXPECT_EQ(font->m_charset, "ANSI");
    EXPECT_EQ(font->m_aa, 2);
    EXPECT_EQ(font->m_outline, 1);
    // One decimal digit per side keeps the order visible: 1 + 20 + 300 + 4000 = 4321.
    EXPECT_EQ(font->m_padding[0] + 10 * font->m_padding[1] + 100 * font->m_padding[2] + 1000 * font->m_padding[3], 4321);
    EXPECT_EQ(font->m_spacing[0] * 10 + font->m_spacing[1], 56);
    EXPECT_EQ(font->GetLineHeight(), 10);
    EXPECT_EQ(font->m_base, 8);
    EXPECT_EQ(font->m_scaleW, 64);
    EXPECT_EQ(font->m_alphaChnl, 1);
    EXPECT_EQ(font->GetPageCount(), 2);
    // Asserted, since GetPage(1) below needs a second page to be there.
    ASSERT_EQ(font->GetFilledPageCount(), 2u);
    EXPECT_EQ(font->GetPage(1).m_id, 1);
    EXPECT_EQ(font->GetPage(1).m_file, "Test_1.png");
    EXPECT_EQ(font->GetGlyphCount(), 6);
    ASSERT_EQ(font->GetFilledGlyphCount(), 6u);
    // GetGlyph takes a record position, not a character: 2 is the third record, 'c'.
    const shell::BitmapGlyph& c = font->GetGlyph(2);
    EXPECT_EQ(c.m_id, 'c');
    EXPECT_EQ(c.m_x, 8);
    EXPECT_EQ(c.m_height, 6);
    EXPECT_EQ(c.m_yOffset, 2);
    EXPECT_EQ(c.m_xAdvance, 6);
    EXPECT_EQ(c.m_chnl, 15);
    EXPECT_EQ(font->GetKerningCount(), 1);
}

TEST(BitmapFontFile, IconFontsHaveRedGreenAndBlueChannelsAllThree)
{
    // One channel differing from 3 is enough to fail, whichever it is, and three equal channels
    // are not enough either: 0, 0, 0 is no icon font.
    const struct
    {
        int32_t red, green, blue;
        bool icon;
    } cases[] = {{3, 3, 3, true}, {3, 3, 4, false}, {0, 3, 3, false}, {3, 0, 3, false}, {0, 0, 0, false}};
    for (const auto& c : cases) {
        kit::FontDescriptor descriptor = vtest::testFont();
        descriptor.m_common.m_redChnl = c.red;
        descriptor.m_common.m_greenChnl = c.green;
        descriptor.m_common.m_blueChnl = c.blue;
        EXPECT_EQ(read(descriptor)->IsIconFont(), c.icon) << c.red << c.green << c.blue;
    }
}

TEST(BitmapFontFile, GlyphsAreFoundByTheirSixteenBitIdThenByTheFallback)
{
    kit::FontDescriptor descriptor = vtest::testFont();
    // Record 4 is 'e' at x 16; its id becomes 0x10065, whose low half is 0x65, 'e' again.
    descriptor.m_chars[4].m_id = 0x10000 + 'e'; // only its low 16 bits are the character
    const auto font = read(descriptor);
    ASSERT_NE(font->findGlyph('a', '%'), nullptr);
    EXPECT_EQ(font->findGlyph('a', '%')->m_x, 0);
    ASSERT_NE(font->findGlyph('e', '%'), nullptr);
    EXPECT_EQ(font->findGlyph('e', '%')->m_x, 16);
    ASSERT_NE(font->findGlyph('z', '%'), nullptr);
    // The glyph returned is the fallback's own record, so its id is '%' and not the 'z' asked for.
    EXPECT_EQ(font->findGlyph('z', '%')->m_id, '%');
    EXPECT_EQ(font->findGlyph('z'), nullptr);
    // This font has no '%' either, so the fallback fails as well.
    EXPECT_EQ(read(vtest::testFont(false))->findGlyph('z', '%'), nullptr);
    EXPECT_EQ(read(kit::FontDescriptor{})->findGlyph('a', '%'), nullptr);

    // Of two records with one character, the earlier is the glyph, wherever the ids stand.
    descriptor.m_chars.insert(descriptor.m_chars.begin(), {.m_id = 0x20000 + 'c', .m_x = 40});
    // The original 'b' at x 4 comes before this record and wins, while the 'c' inserted at the
    // front, at x 40, hides the original at x 8.
    descriptor.m_chars.push_back({.m_id = 'b', .m_x = 44});
    descriptor.m_chars.push_back({.m_id = '!', .m_x = 48});
    const auto doubled = read(descriptor);
    // The six glyphs of the test font and the three added ones: duplicates are kept as records and
    // only the look-up chooses between them.
    ASSERT_EQ(doubled->GetFilledGlyphCount(), 9u);
    const struct
    {
        uint16_t c;
        int32_t x;
    } firsts[] = {{'c', 40}, {'b', 4}, {'!', 48}, {'%', 20}, {'e', 16}, {'a', 0}};
    for (const auto& first : firsts) {
        ASSERT_NE(doubled->findGlyph(first.c), nullptr) << char(first.c);
        EXPECT_EQ(doubled->findGlyph(first.c)->m_x, first.x) << char(first.c);
    }
    EXPECT_EQ(doubled->findGlyph('z'), nullptr);
}

TEST(BitmapFontFile, KerningAppliesToPairsInTheirOrderAndByIdWithoutFallback)
{
    kit::FontDescriptor descriptor = vtest::testFont();
    // Gives the fallback glyph a pair of its own, which tells a search by glyph from one by id.
    descriptor.m_kernings.push_back({'%', 'b', -3});
    const auto font = read(descriptor);
    const shell::BitmapGlyph* a = font->findGlyph('a', '%');
    const shell::BitmapGlyph* b = font->findGlyph('b', '%');
    EXPECT_EQ(font->findKerning(a, b), -1);
    EXPECT_EQ(font->findKerning(b, a), 0);
    EXPECT_EQ(font->findKerning(nullptr, b), 0);
    EXPECT_EQ(font->findKerningById('a', 'b'), -1);
    // 'z' resolves to the '%' glyph, whose id then matches the pair. The search by id below keeps
    // 'z' and finds nothing.
    EXPECT_EQ(font->findKerning(font->findGlyph('z', '%'), b), -3);
    EXPECT_EQ(font->findKerningById('z', 'b'), 0);
}

// Forged counts: the arrays hold at most the elements present and at most the count; the rest
// are ignored with one line per font, whatever kinds are extra.
TEST(BitmapFontFile, ElementsBeyondTheirCountAreIgnoredWithOneLineAndCountsAllocateNothing)
{
    const struct
    {
        int32_t declared;
        uint32_t glyphs, pages, kernings;
        size_t lines;
        const char* line;
    } cases[] = {
        // the five "char" elements: three glyphs, one line
        {3, 3, 2, 1, 1, "2 \"char\" past the count 3"},
        // chars and pages cut, the one kerning fits
        {1, 1, 1, 1, 1, "4 \"char\" past the count 1, 1 \"page\" past the count 1"},
        // a huge count allocates only what is there
        {0x7fffffff, 5, 2, 1, 0, ""},
        // a negative count is 0: every kind is extra, still one line
        {-5, 0, 0, 0, 1, "5 \"char\" past the count 0, 2 \"page\" past the count 0, 1 \"kerning\" past the count 0"},
    };
    for (const auto& c : cases) {
        kit::FontDescriptor descriptor = vtest::testFont(false);
        descriptor.m_pages = {{0, "a.png"}, {1, "b.png"}};
        // The forged counts replace the declared ones while the elements stay: five glyphs, two
        // pages and one kerning.
        descriptor.m_forgedCharCount = c.declared;
        descriptor.m_forgedPageCount = c.declared;
        descriptor.m_forgedKerningCount = c.declared;
        vtest::LogCapture log;
        const auto font = read(descriptor);
        EXPECT_EQ(font->GetFilledGlyphCount(), c.glyphs) << c.declared;
        EXPECT_EQ(font->GetFilledPageCount(), c.pages) << c.declared;
        EXPECT_EQ(font->GetFilledKerningCount(), c.kernings) << c.declared;
        // The declared count is reported even when fewer glyphs are held, with negatives raised to
        // 0: 0x7fffffff stays as it is, -5 gives 0.
        EXPECT_EQ(font->GetGlyphCount(), std::max(c.declared, 0));
        EXPECT_EQ(linesContaining(log, "Font Fonts/Test.fnt: more elements than their counts"), c.lines) << c.declared;
        if (c.lines) {
            EXPECT_TRUE(log.contains(Vudad::MessageWarning, std::string("Font Fonts/Test.fnt: more elements than their "
                                                                        "counts, ignored: ") + c.line + "\n"))
                << c.declared;
        }
        // Look-ups walk only the filled glyphs.
        EXPECT_EQ(font->findGlyph(0, 0), nullptr);
    }
}

TEST(BitmapFontFile, ADescriptorCutShortKeepsWhatWasReadWithALine)
{
    const std::string text = vtest::descriptorText(vtest::testFont());
    const size_t third = text.find("<char id=\"99\"");
    // Without this, npos + 20 would wrap round to 19 and cut the text near its start.
    ASSERT_NE(third, std::string::npos);
    vtest::LogCapture log;
    // The searched text is 13 characters long, so the cut falls 7 characters later, inside the tag
    // of 'c'. Two glyphs are complete; whether the third counts depends on what the parser keeps
    // of a broken tag, hence the range below.
    const auto font = shell::createBitmapFontFile(text.substr(0, third + 20).c_str(), "Fonts/Cut.fnt");
    EXPECT_GE(font->GetFilledGlyphCount(), 2u);
    EXPECT_LE(font->GetFilledGlyphCount(), 3u);
    EXPECT_EQ(font->GetGlyph(1).m_id, 'b');
    EXPECT_EQ(font->GetLineHeight(), 10);
    EXPECT_EQ(linesContaining(log, "Font Fonts/Cut.fnt: its descriptor does not parse"), 1u);

    vtest::LogCapture none;
    // Empty text still gives a font object, with no glyphs in it.
    EXPECT_EQ(shell::createBitmapFontFile("", "Fonts/Empty.fnt")->GetFilledGlyphCount(), 0u);
    EXPECT_EQ(shell::createBitmapFontFile("<font><chars count=\"2\"/><char id=\"1\"/></font>")
                  ->GetFilledGlyphCount(),
              1u);
}

// 60,000 nested elements (420 kB) overflowed the stack inside the XML parser; a descriptor nested
// deeper than 32 is refused before parsing, one of 32 still reads. Markup that opens nothing
// (comments, quoted values, empty-element tags, declarations) does not count.
TEST(BitmapFontFile, ADescriptorNestedDeeperThan32IsRefusedBeforeParsing)
{
    // Two levels around x give two opening tags, x and two closing tags.
    const auto nested = [](int levels, const std::string& inside) {
        std::string text;
        for (int level = 0; level < levels; ++level)
            text += "<a>";
        text += inside;
        for (int level = 0; level < levels; ++level)
            text += "</a>";
        return text;
    };
    const std::string glyph = "<chars count=\"1\"/><char id=\"1\"/>";
    // The parser ends a declaration or a processing instruction at its first '>', not at "?>":
    // counted to "?>", the 26,600 unclosed elements after it went uncounted and took the parser
    // 22 s (quadratic in the depth).
    std::string unclosed;
    // These are never closed, so the depth rises with each one.
    for (int level = 0; level < 26600; ++level)
        unclosed += "<a>";
    for (const std::string& text : {nested(60000, glyph), nested(33, glyph), "<?xml version='1.0'>" + unclosed,
                                    "<?x>" + unclosed}) {
        vtest::LogCapture log;
        // A refused descriptor also gives a font object, just without glyphs.
        EXPECT_EQ(shell::createBitmapFontFile(text.c_str(), "Fonts/Deep.fnt")->GetFilledGlyphCount(), 0u);
        EXPECT_EQ(linesContaining(log, "Font Fonts/Deep.fnt: its descriptor nests elements deeper than 32; no glyph is "
                                       "read\n"),
                  1u);
    }
    vtest::LogCapture none;
    // The 31 levels put the glyph's element at depth 32, the deepest that is read.
    EXPECT_EQ(shell::createBitmapFontFile(nested(31, glyph).c_str(), "Fonts/Deep.fnt")->GetFilledGlyphCount(), 1u);
    // The decoys come in twos: two openings in the comment, two in quoted values (one for each
    // quote style), two in the CDATA section, and two empty elements. Any such pair counted as
    // open would lift the 31 real levels to 33 and trigger the refusal.
    const std::string text = "<?xml version=\"1.0\"?><!DOCTYPE font><!-- <a><a> -->" +
                             nested(31, "<b x=\"<a>\" y='<a>'/><c/><![CDATA[<a><a>]]>" + glyph);
    shell::createBitmapFontFile(text.c_str(), "Fonts/Deep.fnt");
    // The capture began before both parses, so this covers the plain 31 levels too.
    EXPECT_EQ(linesContaining(none, "nests elements deeper"), 0u);
}

