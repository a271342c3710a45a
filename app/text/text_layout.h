#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

class BitmapFontFile;
struct BitmapGlyph;

// How GML text is set in a bitmap font, shared by drawing and measuring:
// - "#" ends a line, unless the character before it is "\": that "\" is not drawn and the "#" is
//   an ordinary character; "\n" always ends a line;
// - every other character takes its glyph, or the glyph of "%" when the font has none; a
//   character with neither adds nothing;
// - a character moves the pen by its glyph's advance plus the kerning with the character after
//   it, whatever that is.
// Alignment codes: 0 left, 1 centre, 2 right; 3 top, 4 middle, 5 bottom. 1 and 4 both centre in
// either direction; any other code sets text from the left or the top.
namespace TextLayout {

// 4 vertices a character with 16-bit indices: more would not be reachable.
constexpr uint32_t kMaxQuads = 16384;

// A text mesh vertex: "Vertex" (x, y, 0) at 0, "ST" (u, v) at 12.
struct Vertex
{
    float m_position[3];
    float m_st[2];
};
static_assert(sizeof(Vertex) == 20);

// Widths and heights in pixels; sums past the 32-bit range are held at its ends.
int32_t LineWidth(const BitmapFontFile& font, std::u16string_view text, size_t from);
int32_t StringWidth(const BitmapFontFile& font, std::u16string_view text); // the widest line
// lineHeight, and separation (lineHeight for -1) for every line break.
int32_t StringHeight(const BitmapFontFile& font, std::u16string_view text, int32_t separation);
// The text with a newline inserted wherever its next word would take the line to width pixels or
// beyond. A word runs up to and including a blank, a newline or a "#" that breaks (see above), or
// to the end of the text, and is measured with StringWidth, ending character included. A blank
// that ends a line stays before the inserted newline; a word at least width wide stands on a line
// of its own, so every width, 0, negative or NaN too, gives each character exactly once.
std::u16string WrapText(const BitmapFontFile& font, std::u16string_view text, double width);
// The characters that draw a glyph.
uint32_t CountQuads(const BitmapFontFile& font, std::u16string_view text);

struct Placement
{
    int32_t m_horizontal;
    int32_t m_vertical;
    int32_t m_separation;
    float m_pageWidth;
    float m_pageHeight;
};

// Four vertices a glyph, corners left-bottom, left-top, right-bottom, right-top, for at most
// maxQuads glyphs, the text hanging below its origin (y upwards); the number of quads written.
uint32_t LayOut(const BitmapFontFile& font, std::u16string_view text, const Placement& placement, Vertex* out,
                uint32_t maxQuads);

} // namespace TextLayout

} // namespace shell
