// Pictures described in text: each shape's exact texels, sprite frames, the font page and the
// descriptor source made from it, and refused descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/image_description.h"
#include "tests/support/program_dir.h"

namespace {

using namespace Vellmark::DataKit;
namespace Result = Vudad::Result;

// A frame as rows of letters: "." clear, and for each drawn texel the letter of its colour.
std::vector<std::string> letters(const RgbaImage& image)
{
    // A clear texel needs all four bytes zero; leftover colour under zero alpha gives "?", as does
    // any colour or alpha not listed. "r" and "w" are opaque, while "g" is green at alpha 128, the
    // 0x80 in the last byte.
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < image.m_height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < image.m_width; ++x) {
            const uint8_t* texel = image.pixel(x, y);
            // The bytes are widened to unsigned first, since 255 shifted left by 24 does not fit a
            // signed int.
            const uint32_t rgba = uint32_t(texel[0]) << 24 | uint32_t(texel[1]) << 16 | uint32_t(texel[2]) << 8 | texel[3];
            row += rgba == 0            ? '.'
                   : rgba == 0xFF0000FF ? 'r'
                   : rgba == 0x00FF0080 ? 'g'
                   : rgba == 0xFFFFFFFF ? 'w'
                                        : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Uses EXPECT because gtest's fatal assertions need a void function. After a failure the caller
// still gets an image, so the tests check its frame or glyph count, or use at(), before relying on
// its contents.
ImageDescription render(const std::string& text)
{
    ImageDescription image;
    EXPECT_EQ(renderImageDescription(text, "d.txt", image), Result::Ok) << text;
    return image;
}

TEST(ImageDescription, EachShapeDrawsItsExactTexels)
{
    struct Case
    {
        const char* shapes;
        std::vector<std::string> rows;
    };
    // Shapes replace texels instead of blending: the rect with alpha 0 cuts a hole in the red.
    // Parts outside the canvas are dropped, so x=-1 width=3 leaves columns 0 and 1. A circle's
    // centre is a corner between texels: with x=3 y=3 radius=3, the middle of texel (1, 0) lies
    // 2.9 away and is drawn, that of (0, 0) lies 3.5 away and is not. Lines include both ends, so
    // one of no length draws a single texel. Stripes start with a drawn band: size 2 and gap 1
    // from column 2 fill 2 and 3, skip 4 and fill 5.
    const Case cases[] = {
        {"fill colour=0xFF0000\nrect x=1 y=1 width=2 height=1 colour=0 alpha=0",
         {"rrrrrr", "r..rrr", "rrrrrr", "rrrrrr", "rrrrrr", "rrrrrr"}},
        {"rect x=-1 y=4 width=3 height=9 colour=0x00FF00 alpha=128",
         {"......", "......", "......", "......", "gg....", "gg...."}},
        {"circle x=3 y=3 radius=3", {".wwww.", "wwwwww", "wwwwww", "wwwwww", "wwwwww", ".wwww."}},
        {"circle x=3 y=3 radius=3 thickness=1", {".wwww.", "ww..ww", "w....w", "w....w", "ww..ww", ".wwww."}},
        {"line x1=0 y1=0 x2=5 y2=2", {"ww....", "..ww..", "....ww", "......", "......", "......"}},
        {"line x1=4 y1=5 x2=4 y2=-9", {"....w.", "....w.", "....w.", "....w.", "....w.", "....w."}},
        {"line x1=1 y1=1 x2=1 y2=1", {"......", ".w....", "......", "......", "......", "......"}},
        {"stripes x=0 y=1 width=5 height=5 size=1 gap=1", {"......", "wwwww.", "......", "wwwww.", "......", "wwwww."}},
        {"stripes x=2 y=0 width=4 height=2 size=2 gap=1 vertical=1", {"..ww.w", "..ww.w", "......", "......", "......", "......"}},
        {"pixels x=4 y=4 rows=#.#/.#.", {"......", "......", "......", "......", "....w.", ".....w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shapes);
        // Each case gets its own 6 x 6 canvas, clear at the start. Shapes that name no colour come
        // out opaque white, the "w" in the rows above.
        const ImageDescription image = render(std::string("image width=6 height=6\n") + c.shapes);
        ASSERT_EQ(image.m_frames.size(), 1u);
        EXPECT_EQ(letters(image.m_frames[0]), c.rows);
    }
}

// Shapes in every frame, in one frame only, and moving by frame.
TEST(ImageDescription, SpriteFramesVaryByFrame)
{
    // dx moves the rect by that many texels per frame, so it stands at column 0, 1 and 2 in turn.
    // Frames count from 0, which makes frame=2 the last of three. The "#" standing apart opens a
    // comment, while the one in rows=# is kept as a value.
    const ImageDescription sprite = render("sprite width=4 height=2 frames=3  # a comment\n"
                                           "rect x=0 y=0 width=1 height=1 colour=0xFF0000 dx=1\n"
                                           "pixels x=3 y=1 rows=# frame=2\n");
    ASSERT_EQ(sprite.m_kind, ImageDescription::Kind::Sprite);
    ASSERT_EQ(sprite.m_frames.size(), 3u);
    EXPECT_EQ(letters(sprite.m_frames[0]), (std::vector<std::string>{"r...", "...."}));
    EXPECT_EQ(letters(sprite.m_frames[1]), (std::vector<std::string>{".r..", "...."}));
    EXPECT_EQ(letters(sprite.m_frames[2]), (std::vector<std::string>{"..r.", "...w"}));
    std::vector<std::pair<std::string, Bytes>> files;
    ASSERT_EQ(describedFiles(sprite, "spr", files), Result::Ok);
    // One PNG for each frame, named by the base name and the frame's index from 0.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[2].first, "spr_2.png");
}

// Glyphs by code from the page's top left, in cells one texel larger; the descriptor source
// places them there and parses as a font source.
TEST(ImageDescription, AFontPageHoldsItsGlyphsAndTheirDescriptor)
{
    // Glyphs are given as 66, 65, 67 and laid out by code. Cells are 3 + 1 by 2 + 1 texels, two to
    // a row: 65 sits at (0, 0), 66 at (4, 0) and 67 at (0, 3). The two cells take 8 of the 9
    // columns, and the last stays clear.
    const ImageDescription font = render("font glyphwidth=3 glyphheight=2 columns=2 width=9 height=6\n"
                                         "glyph code=66 rows=#.#/.#.\n"
                                         "glyph code=65 rows=###/#..\n"
                                         "glyph code=67 rows=..#/..#\n");
    ASSERT_EQ(font.m_frames.size(), 1u);
    EXPECT_EQ(letters(font.m_frames[0]),
              (std::vector<std::string>{"www.w.w..", "w....w...", ".........", "..w......", "..w......", "........."}));
    // Column 3 is the spare one between the first two glyphs; all its channels must be zero, alpha
    // included.
    const uint8_t* clear = font.m_frames[0].pixel(3, 0);
    EXPECT_EQ(std::vector<uint8_t>(clear, clear + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    const std::string source = fontSourceOf(font, "fnt");
    EXPECT_NE(source.find("common lineHeight=4 base=2 scaleW=9 scaleH=6 alphaChnl=0 redChnl=4"), std::string::npos);
    EXPECT_NE(source.find("char id=66 x=4 y=0 width=3 height=2 xoffset=0 yoffset=0 xadvance=4\n"), std::string::npos);
    EXPECT_NE(source.find("char id=67 x=0 y=3 "), std::string::npos);
    FontDescriptor descriptor;
    ASSERT_EQ(parseFontSource(source, "fnt.txt", descriptor), Result::Ok);
    ASSERT_EQ(descriptor.m_chars.size(), 3u);
    // The descriptor names its page image, and describedFiles below names the actual file in a
    // separate call. Both derive the name from "fnt" and must agree, or the font would point to an
    // image that is not there.
    EXPECT_EQ(descriptor.m_pages.at(0).m_file, "fnt_0.png");
    std::vector<std::pair<std::string, Bytes>> files;
    ASSERT_EQ(describedFiles(font, "fnt", files), Result::Ok);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "fnt_0.png");
    EXPECT_EQ(files[1].first, "fnt.txt");
}

// With a space width each glyph spans its drawn columns and advances one more; a blank one keeps
// its cell and advances the space.
TEST(ImageDescription, AProportionalFontAdvancesEachGlyphByItsDrawnColumns)
{
    const ImageDescription font = render("font glyphwidth=3 glyphheight=2 columns=2 width=9 height=6 space=2\n"
                                         "glyph code=32 rows=.../...\n"
                                         "glyph code=65 rows=###/#..\n"
                                         "glyph code=73 rows=.#./.#.\n"
                                         "glyph code=74 rows=..#/.#.\n");
    const std::string source = fontSourceOf(font, "fnt");
    // Drawn columns are counted over all of a glyph's rows. Code 74 has its cell at x = 4 and
    // draws columns 1 and 2, one in each row, so x = 5, width = 2 and the advance is 3. Code 73
    // draws only column 1 of the cell at x = 0, giving x = 1, width 1 and advance 2. Blank columns
    // on the left move x and leave xoffset at 0. The blank code 32 keeps the full width of 3 and
    // advances by the space, 2.
    for (const char* line : {"char id=32 x=0 y=0 width=3 height=2 xoffset=0 yoffset=0 xadvance=2\n",
                             "char id=65 x=4 y=0 width=3 height=2 xoffset=0 yoffset=0 xadvance=4\n",
                             "char id=73 x=1 y=3 width=1 height=2 xoffset=0 yoffset=0 xadvance=2\n",
                             "char id=74 x=5 y=3 width=2 height=2 xoffset=0 yoffset=0 xadvance=3\n"})
        EXPECT_NE(source.find(line), std::string::npos) << line << source;
    FontDescriptor descriptor;
    EXPECT_EQ(parseFontSource(source, "fnt.txt", descriptor), Result::Ok);
}

// The demo's own font: printable ASCII, "A" (code 65, the 34th glyph) in the second column of
// the third row of 6 x 8 cells.
TEST(ImageDescription, TheDemoFontPageHoldsItsGlyphsWhereItsDescriptorSays)
{
    std::string text;
    ASSERT_EQ(loadFile(vtest::fromProgram(VELLMARK_DEMO_SOURCE "/fonts/fnt_demo.txt"), text), Result::Ok);
    const ImageDescription font = render(text);
    // Codes 32 to 126 without a gap make 95 glyphs; the first and last codes are checked next.
    ASSERT_EQ(font.m_glyphs.size(), 95u);
    EXPECT_EQ(font.m_glyphs.front().m_code, 32);
    EXPECT_EQ(font.m_glyphs.back().m_code, 126);
    std::vector<std::string> cell;
    // "A" has index 65 - 32 = 33, and with 16 cells to a row that is column 1, row 2, so its top
    // left is at (6, 16). It is 5 wide and 7 high; columns 5 to 11 take in one texel more on each
    // side, which must be clear.
    for (const std::string& row : letters(font.m_frames.at(0)))
        cell.push_back(row.substr(5, 7));
    // Rows 15 to 23, the end being exclusive: the glyph's rows 16 to 22 with one clear row above
    // and below.
    cell = std::vector<std::string>(cell.begin() + 15, cell.begin() + 24);
    EXPECT_EQ(cell, (std::vector<std::string>{".......", "..www..", ".w...w.", ".w...w.", ".wwwww.", ".w...w.",
                                              ".w...w.", ".w...w.", "......."}));
    // The searched text stops after the height, so the offsets and the advance are left open here.
    EXPECT_NE(fontSourceOf(font, "fnt_demo").find("char id=65 x=6 y=16 width=5 height=7 "), std::string::npos);
}

TEST(ImageDescription, ABadDescriptionIsRefusedWithItsLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Lines count from 1, and 0 is reported when the text has no record at all. Many values lie
    // just past a limit: side 4097, coordinate 65537, alpha 256, space 65, and frame 2 of a sprite
    // whose frames are 0 and 1. Two frames of 4096 x 4096 hold 33554432 texels, twice what is
    // allowed, though each side is in range. Three columns of cells 1 + 1 wide need 6 texels and
    // the page has 4. In the last case one column and a height of 2 leave room for a single cell,
    // so the second glyph is refused.
    const Case cases[] = {
        {"", "d.txt:0: no sprite, image or font line\n"},
        {"rect x=0", "d.txt:1: the first record is \"rect\", not sprite, image or font\n"},
        {"image width=4", "d.txt:1: image needs height=\n"},
        {"image width=4 height=4 frames=2", "d.txt:1: bad key or value in \"frames=2\" for image\n"},
        {"sprite width=4097 height=1", "d.txt:1: sides are 1..4096, frames 1..256\n"},
        {"sprite width=4 height=4 frames=0", "d.txt:1: sides are 1..4096, frames 1..256\n"},
        {"sprite width=4096 height=4096 frames=2", "d.txt:1: the frames hold more than 16777216 texels\n"},
        {"image width=4 height=4\nsquare x=1", "d.txt:2: unknown record \"square\"\n"},
        {"image width=4 height=4\nrect x=1 y=1 width=1", "d.txt:2: rect needs height=\n"},
        {"image width=4 height=4\nrect x=1 y=1 width=1 height=1 radius=2",
         "d.txt:2: bad key or value in \"radius=2\" for rect\n"},
        {"image width=4 height=4\nline x1=0 y1=0 x2=65537 y2=0", "d.txt:2: x2 lies outside -65536..65536\n"},
        {"image width=4 height=4\nfill colour=0x1000000", "d.txt:2: colour is 0x000000..0xFFFFFF, alpha 0..255\n"},
        {"image width=4 height=4\nfill alpha=256", "d.txt:2: colour is 0x000000..0xFFFFFF, alpha 0..255\n"},
        {"sprite width=4 height=4 frames=2\nfill frame=2", "d.txt:2: frame 2 is past the last\n"},
        {"image width=4 height=4\nstripes x=0 y=0 width=4 height=4 size=0 gap=1",
         "d.txt:2: stripes need size 1 or more and gap 0 or more\n"},
        {"image width=4 height=4\ncircle x=0 y=0 radius=-1", "d.txt:2: sizes are not negative\n"},
        {"image width=4 height=4\npixels x=0 y=0 rows=#x", "d.txt:2: rows hold \".\" and \"#\" only\n"},
        {"image width=4 height=4\nglyph code=65 rows=#", "d.txt:2: a glyph outside a font\n"},
        {"font glyphwidth=1 glyphheight=1 columns=3 width=4 height=2",
         "d.txt:1: glyph sides are 1..64, the space 0..64 and the columns' cells fit the width\n"},
        {"font glyphwidth=1 glyphheight=1 columns=1 width=4 height=2 space=65",
         "d.txt:1: glyph sides are 1..64, the space 0..64 and the columns' cells fit the width\n"},
        {"font glyphwidth=1 glyphheight=1 columns=1 width=2 height=2\nfill", "d.txt:2: a font holds glyphs only\n"},
        {"font glyphwidth=2 glyphheight=1 columns=1 width=3 height=2\nglyph code=65 rows=#",
         "d.txt:2: a glyph is 1 rows of 2\n"},
        {"font glyphwidth=1 glyphheight=1 columns=1 width=2 height=2\nglyph code=0 rows=#",
         "d.txt:2: a glyph's code is 1..65535\n"},
        {"font glyphwidth=1 glyphheight=1 columns=1 width=2 height=2\nglyph code=65 rows=#\nglyph code=65 rows=.",
         "d.txt:3: glyph 65 twice\n"},
        {"font glyphwidth=1 glyphheight=1 columns=1 width=2 height=2\nglyph code=65 rows=#\nglyph code=66 rows=.",
         "d.txt:3: the page holds 1 glyphs\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ImageDescription image;
        vtest::LogCapture log;
        EXPECT_EQ(renderImageDescription(c.text, "d.txt", image), Result::InvalidArgument);
        // Exactly one line: reading stops at the first error and does not report others. The check
        // is fatal because the next line indexes the log.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second, c.message);
    }
}

} // namespace
