/*
 * Sets text in a bitmap font: it measures lines, wraps words and fills vertex quads. TextCursor
 * does the character walk for measuring, counting and layout alike, so breaks, escapes, fallback
 * glyphs and kerning agree between them. WrapText finds its word ends with the same breaksLine
 * test and takes its widths from StringWidth. Sums run in 64 bits and the public measures clamp
 * them on return. Nothing is kept between calls.
 */
#include "app/text/text_layout.h"

#include <algorithm>
#include <limits>

#include "app/text/bitmap_font_file.h"

namespace shell {

namespace TextLayout {

namespace {

constexpr char16_t kFallback = u'%';

// Looks back one character only, so the "#" in "a\#b" is ordinary, and so is the one in "\\#". A
// "#" at index 0 breaks, which also holds for the pieces WrapText cuts out: they start at the
// text's start or after a blank or a break, so no "\" is lost in front of them.
bool breaksLine(std::u16string_view text, size_t at)
{
    return text[at] == u'\n' || (text[at] == u'#' && (at == 0 || text[at - 1] != u'\\'));
}

// Walks a text one line break or drawn glyph at a time, by the rules above.
class TextCursor
{
public:
    TextCursor(const BitmapFontFile& font, std::u16string_view text, size_t from)
        : m_font(font), m_text(text), m_position(from)
    {
    }

    // False at the end of the text.
    bool next()
    {
        while (m_position < m_text.size()) {
            const size_t at = m_position++;
            const char16_t c = m_text[at];
            if (c == u'\\' && m_position < m_text.size() && m_text[m_position] == u'#')
                continue; // the escape itself is not drawn
            if (breaksLine(m_text, at)) {
                // The null glyph is the mark of a break, so glyph() may be called only after
                // next() returned true and isBreak() is false.
                m_glyph = nullptr;
                return true;
            }
            m_glyph = m_font.findGlyph(c, kFallback);
            if (!m_glyph)
                continue;
            // Looked up by the character itself even when the "%" glyph stands in for it. The
            // neighbour is the raw next character: before an escaped "#" that is the "\".
            const int32_t kerning = m_position < m_text.size() ? m_font.findKerningById(c, m_text[m_position]) : 0;
            m_advance = int64_t(m_glyph->m_xAdvance) + kerning;
            return true;
        }
        return false;
    }

    bool isBreak() const { return m_glyph == nullptr; }
    const BitmapGlyph& glyph() const { return *m_glyph; }
    int64_t advance() const { return m_advance; }
    size_t position() const { return m_position; } // after the current step

private:
    const BitmapFontFile& m_font;
    std::u16string_view m_text;
    size_t m_position;
    const BitmapGlyph* m_glyph = nullptr;
    int64_t m_advance = 0;
};

int32_t held(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool centres(int32_t code)
{
    return code == 1 || code == 4;
}

int64_t lineStart(const BitmapFontFile& font, std::u16string_view text, size_t from, int32_t horizontal)
{
    if (centres(horizontal))
        return -(LineWidth(font, text, from) / 2);
    return horizontal == 2 ? -int64_t(LineWidth(font, text, from)) : 0;
}

int64_t lineStep(const BitmapFontFile& font, int32_t separation)
{
    return separation == -1 ? font.GetLineHeight() : separation;
}

} // namespace

int32_t LineWidth(const BitmapFontFile& font, std::u16string_view text, size_t from)
{
    int64_t width = 0;
    for (TextCursor cursor(font, text, from); cursor.next() && !cursor.isBreak();)
        width += cursor.advance();
    return held(width);
}

// The last line has no break after it, so it is compared after the loop. The maximum starts at 0,
// so a line that kerning makes negative does not give a negative width.
int32_t StringWidth(const BitmapFontFile& font, std::u16string_view text)
{
    int64_t widest = 0, width = 0;
    for (TextCursor cursor(font, text, 0); cursor.next();) {
        if (cursor.isBreak()) {
            widest = std::max(widest, width);
            width = 0;
        } else {
            width += cursor.advance();
        }
    }
    return held(std::max(widest, width));
}

// With a line height of 20 and a separation of 30, two breaks give 20 + 30 + 30 = 80. Empty text
// still measures one line here.
int32_t StringHeight(const BitmapFontFile& font, std::u16string_view text, int32_t separation)
{
    int64_t height = font.GetLineHeight();
    for (TextCursor cursor(font, text, 0); cursor.next();) {
        if (cursor.isBreak())
            height += lineStep(font, separation);
    }
    return held(height);
}

// Takes one word at a time and copies a line when it is complete. With 10 pixels a character, no
// kerning and width 60, "aa bb cc" goes so: "aa " makes 30, "bb " makes 60 and no longer fits, so
// "aa " and a newline are copied; "bb " and "cc" then make 50, giving "aa \nbb cc".
std::u16string WrapText(const BitmapFontFile& font, std::u16string_view text, double width)
{
    std::u16string wrapped;
    size_t lineStart = 0;
    int64_t lineWidth = 0;
    size_t position = 0;
    while (position < text.size()) {
        const size_t wordStart = position;
        size_t wordEnd = wordStart;
        bool breaks = false;
        while (wordEnd < text.size()) {
            const size_t at = wordEnd++;
            if (text[at] == u' ')
                break;
            if (breaksLine(text, at)) {
                breaks = true;
                break;
            }
        }
        const bool endsLine = breaks || wordEnd == text.size();
        lineWidth += StringWidth(font, text.substr(wordStart, wordEnd - wordStart));
        // A NaN width fails this test, so it takes the branches below, which still move on through
        // the text.
        if (double(lineWidth) < width) {
            if (endsLine) {
                wrapped.append(text.substr(lineStart, wordEnd - lineStart));
                lineStart = wordEnd;
                lineWidth = 0;
            }
            position = wordEnd;
        } else if (lineStart < wordStart) {
            // The line ends before this word, which is measured again as the next line's first.
            wrapped.append(text.substr(lineStart, wordStart - lineStart));
            wrapped += u'\n';
            // Going back to the word leaves lineStart equal to wordStart, so the next pass cannot
            // come here again and the loop ends.
            lineStart = position = wordStart;
            lineWidth = 0;
        } else {
            // Too wide even alone: the word's own line, with no empty line before it.
            wrapped.append(text.substr(wordStart, wordEnd - wordStart));
            // A word that carries its own break, or ends the text, needs no second newline.
            if (!endsLine)
                wrapped += u'\n';
            lineStart = position = wordEnd;
            lineWidth = 0;
        }
    }
    return wrapped;
}

uint32_t CountQuads(const BitmapFontFile& font, std::u16string_view text)
{
    uint32_t quads = 0;
    for (TextCursor cursor(font, text, 0); cursor.next();)
        quads += cursor.isBreak() ? 0 : 1;
    return quads;
}

uint32_t LayOut(const BitmapFontFile& font, std::u16string_view text, const Placement& placement, Vertex* out,
                uint32_t maxQuads)
{
    const int32_t vertical = placement.m_vertical;
    const int64_t height = vertical == 5 || centres(vertical) ? StringHeight(font, text, placement.m_separation) : 0;
    int64_t penX = lineStart(font, text, 0, placement.m_horizontal);
    // y grows upwards and lines go down from the pen. For a text 40 high the pen starts at 40 for
    // bottom, 20 for middle and 0 for top.
    int64_t penY = centres(vertical) ? height / 2 : height;
    uint32_t quads = 0;
    // The limit is tested before the cursor moves, so out needs room for four vertices for each of
    // maxQuads glyphs at most.
    for (TextCursor cursor(font, text, 0); quads < maxQuads && cursor.next();) {
        if (cursor.isBreak()) {
            penX = lineStart(font, text, cursor.position(), placement.m_horizontal);
            penY -= lineStep(font, placement.m_separation);
            continue;
        }
        const BitmapGlyph& glyph = cursor.glyph();
        const float left = float(penX + glyph.m_xOffset);
        const float right = left + float(glyph.m_width);
        const float top = float(penY - glyph.m_yOffset);
        const float bottom = top - float(glyph.m_height);
        const float u0 = float(glyph.m_x) / placement.m_pageWidth;
        const float u1 = float(int64_t(glyph.m_x) + glyph.m_width) / placement.m_pageWidth;
        // Glyph rows count down from the page's top while v grows upwards. On a page 256 high, a
        // glyph at row 64 and 32 high spans v from 0.75 down to 0.625.
        const float vTop = 1.0f - float(glyph.m_y) / placement.m_pageHeight;
        const float vBottom = 1.0f - float(int64_t(glyph.m_y) + glyph.m_height) / placement.m_pageHeight;
        Vertex* quad = out + size_t(quads) * 4;
        quad[0] = {{left, bottom, 0.0f}, {u0, vBottom}};
        quad[1] = {{left, top, 0.0f}, {u0, vTop}};
        quad[2] = {{right, bottom, 0.0f}, {u1, vBottom}};
        quad[3] = {{right, top, 0.0f}, {u1, vTop}};
        ++quads;
        penX += cursor.advance();
    }
    return quads;
}

} // namespace TextLayout

} // namespace shell
