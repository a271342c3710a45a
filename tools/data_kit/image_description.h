#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_kit/byte_emitter.h"
#include "tools/data_kit/png_image.h"

// Pictures described as colours and shapes in text, rendered by the kit: the demo data keeps
// no binary images.
namespace Vellmark::DataKit {

// The text, one line a record as in the data sources ("#" starts a comment). The first record
// says what is drawn:
//   sprite width=32 height=32 frames=4     frames "<name>_<i>.png", i from 0
//   image width=256 height=128             one picture "<name>.png"
//   font glyphwidth=5 glyphheight=7 columns=16 width=128 height=64 [space=3]
//                                          a page "<name>_0.png" of the glyph lines, each in a
//                                          cell one texel wider and higher than a glyph, by
//                                          code from the top left, white on clear; every glyph
//                                          advances one cell, or with space= only its drawn
//                                          columns and one more (a blank glyph: space)
// then the shapes, drawn in their order over a clear image (0, 0, 0, 0); a shape's pixels take
// its colour and alpha, nothing is blended:
//   fill colour=0x603020                   the whole picture
//   rect x=0 y=0 width=8 height=4          the texels x..x+width-1, y..y+height-1
//   circle x=16 y=16 radius=8 [thickness=2]
//                                          the texels whose centres lie within the radius of
//                                          (x, y), and more than radius-thickness away for a ring
//   line x1=0 y1=0 x2=7 y2=3               one texel on each column (or row, if it spans
//                                          more rows) from end to end, rounded half up
//   stripes x=0 y=0 width=64 height=64 size=4 gap=4 [vertical=1]
//                                          bands of size texels every size+gap, from (x, y):
//                                          rows, or columns when vertical
//   pixels x=0 y=0 rows=.#./###            "#" texels drawn, rows "/" apart
//   glyph code=65 rows=.###./#...#/...     (fonts only) a glyph's texels, glyphheight rows of
//                                          glyphwidth
// Every shape takes colour=0xRRGGBB (default white) and alpha=0..255 (default 255); in a
// sprite, frame=N draws it in frame N only, dx= and dy= move it that far in each frame after
// the first. Coordinates lie within -65536..65536; sides within 1..4096; at most 256 frames
// and 16M texels.
struct ImageDescription
{
    enum class Kind
    {
        Sprite,
        Image,
        Font
    };
    struct Glyph
    {
        int32_t m_code = 0;
        std::vector<std::string> m_rows{};
    };
    // A shape as read, for a check that asks what a picture is made of (a head is a circle).
    struct Shape
    {
        std::string m_kind{};                       // "fill", "rect", "circle", "line", "stripes", "pixels"
        std::map<std::string, int32_t> m_numbers{}; // its keys but colour, alpha, frame, dx, dy and rows
        std::vector<std::string> m_rows{};          // a pixels shape's
        uint8_t m_colour[4] = {255, 255, 255, 255}; // RGBA
        int32_t m_frame = -1;                       // every frame
        int32_t m_dx = 0, m_dy = 0;
    };

    Kind m_kind = Kind::Image;
    std::vector<RgbaImage> m_frames{}; // one for an image or a font page
    std::vector<Glyph> m_glyphs{};     // by code
    std::vector<Shape> m_shapes{};     // in their order, glyphs apart
    int32_t m_glyphWidth = 0;
    int32_t m_glyphHeight = 0;
    int32_t m_columns = 0;
    int32_t m_space = 0; // 0: every glyph advances one cell
};

// Reads and draws a description. Result::InvalidArgument with a log line
// "<source>:<line>: ..." on the first error.
PResult renderImageDescription(std::string_view text, const std::string& sourceName, ImageDescription& image);

// A font's glyph page as the `vellmark-data font` source of its descriptor: face and page
// "<name>_0.png", each glyph with its cell's place and an advance of one cell; with a space
// width, each glyph with the place of its drawn columns and an advance of those and one more.
std::string fontSourceOf(const ImageDescription& font, const std::string& name);

// The files a rendered description makes, named after it, with their bytes: PNG pictures, and a
// font's descriptor source "<name>.txt".
PResult describedFiles(const ImageDescription& image, const std::string& name,
                       std::vector<std::pair<std::string, Bytes>>& files);

} // namespace Vellmark::DataKit
