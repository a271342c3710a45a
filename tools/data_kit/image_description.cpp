/*
 * Turns a text description into RGBA frames, and those into PNG files and, for a font, a
 * descriptor source. renderImageDescription hands the lines to one Reader: the first record sets
 * the sizes and allocates clear frames, and each later one is checked in full before a Canvas
 * draws it, so the drawing code can rely on its ranges. Glyphs are only collected on the way,
 * because a glyph's cell depends on its rank by code; finish sorts and draws them. fontSourceOf
 * and describedFiles then work on the finished image. A PResult tests true on failure here, hence
 * the returns inside an if.
 */
#include "tools/data_kit/image_description.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tools/data_kit/source_lines.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

// This bound also keeps the 64-bit drawing arithmetic from overflowing: the largest product, in
// line(), stays near 2 * 131072 * 131072, or 2^35.
constexpr int32_t kMaxCoordinate = 65536;
constexpr int32_t kMaxSide = 4096;
constexpr int32_t kMaxFrames = 256;
// Counts the texels of all frames together: one frame of 4096 x 4096 reaches the limit exactly,
// and a second one is refused.
constexpr int64_t kMaxTexels = int64_t(1) << 24;

using Shape = ImageDescription::Shape;

// The keys each record takes beside colour, alpha, frame, dx and dy; "rows" is the pixel rows.
struct ShapeKind
{
    const char* m_kind;
    // A required key must turn up among the shape's numbers, except "rows", which is text and is
    // tracked by a flag in readShape.
    std::vector<const char*> m_required;
    // An optional key left out reads as 0 when drawn, except thickness, whose absence means a
    // filled circle.
    std::vector<const char*> m_optional;
};

// A record kind added here also needs its own branch in Reader::draw, where any kind not named is
// drawn as pixels.
const ShapeKind kShapeKinds[] = {
    {"fill", {}, {}},
    {"rect", {"x", "y", "width", "height"}, {}},
    {"circle", {"x", "y", "radius"}, {"thickness"}},
    {"line", {"x1", "y1", "x2", "y2"}, {}},
    {"stripes", {"x", "y", "width", "height", "size", "gap"}, {"vertical"}},
    {"pixels", {"x", "y", "rows"}, {}},
    {"glyph", {"code", "rows"}, {}},
};

bool within(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// The loop runs while start <= size, so an empty last row counts: "a/" gives "a" and "", and an
// empty value gives one empty row. For ".#./###" the ends are 3 and 7, and start = 8 stops the
// loop.
std::vector<std::string> splitRows(const std::string& value)
{
    std::vector<std::string> rows;
    for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find('/', start), value.size());
        rows.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

// Integer division in C++ truncates towards zero, which would round negative slopes the wrong way.
// -7 / 2 gives -3; -3 * 2 = -6 is above -7, so the result becomes -4. The denominator must be
// positive for this test to hold.
int64_t floorDivide(int64_t numerator, int64_t denominator)
{
    const int64_t quotient = numerator / denominator;
    return quotient * denominator > numerator ? quotient - 1 : quotient;
}

// Draws into one frame, clipped to it; coordinates are 64-bit, so moved shapes never wrap.
class Canvas
{
public:
    // Keeps a reference to the image and the bare colour pointer, so both must outlive the canvas;
    // the pointer must lead to four RGBA bytes.
    Canvas(RgbaImage& image, const uint8_t* colour) : m_image(image), m_colour(colour) {}

    // Every drawing method ends here, so this test alone keeps writes inside the image; the
    // clipping in the others only saves loop steps.
    void put(int64_t x, int64_t y)
    {
        if (x < 0 || y < 0 || x >= int64_t(m_image.m_width) || y >= int64_t(m_image.m_height))
            return;
        // Alpha is overwritten along with the colour, so a shape with alpha=0 clears what was
        // drawn beneath it.
        std::copy(m_colour, m_colour + 4, m_image.pixel(uint32_t(x), uint32_t(y)));
    }

    // Clips before looping, so a huge rectangle costs no more than its visible part. With x=-2 and
    // width=5, left is 0 and right is 3, which draws columns 0 to 2; a zero side leaves the loops
    // empty.
    void rect(int64_t x, int64_t y, int64_t width, int64_t height)
    {
        const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
        const int64_t right = std::min<int64_t>(x + width, m_image.m_width);
        const int64_t bottom = std::min<int64_t>(y + height, m_image.m_height);
        for (int64_t row = top; row < bottom; ++row) {
            for (int64_t column = left; column < right; ++column)
                put(column, row);
        }
    }

    // Texel centres (column + 1/2, row + 1/2) compared in doubled units, so all stays integer.
    void circle(int64_t x, int64_t y, int64_t radius, int64_t inner)
    {
        // Doubled distances make the squares four times as large: radius 8 with thickness 2 has
        // inner 6, so texels with 144 < distance2 <= 256 are drawn. The -1 lies below any squared
        // distance, so a circle without a hole loses no texel.
        const int64_t outer2 = 4 * radius * radius, inner2 = inner > 0 ? 4 * inner * inner : -1;
        const int64_t top = std::max<int64_t>(y - radius, 0), bottom = std::min<int64_t>(y + radius, m_image.m_height);
        const int64_t left = std::max<int64_t>(x - radius, 0), right = std::min<int64_t>(x + radius, m_image.m_width);
        for (int64_t row = top; row < bottom; ++row) {
            for (int64_t column = left; column < right; ++column) {
                // No centre falls on the circle's own point: for x=16, columns 15 and 16 give -1
                // and 1. A circle of radius 1 therefore covers an even 2 x 2 block, each texel at
                // distance2 = 2 against a limit of 4.
                const int64_t dx = 2 * column + 1 - 2 * x, dy = 2 * row + 1 - 2 * y;
                const int64_t distance2 = dx * dx + dy * dy;
                if (distance2 <= outer2 && distance2 > inner2)
                    put(column, row);
            }
        }
    }

    // One texel on each column (or row, whichever the line spans more of) between the ends,
    // its other coordinate rounded half up; only the columns inside the image are visited.
    void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    {
        // Swapping the axes of a steep line lets one loop serve both cases, with the minor
        // coordinate moving at most one texel a step; the put at the end swaps them back.
        const bool alongX = std::abs(x2 - x1) >= std::abs(y2 - y1);
        if (!alongX) {
            std::swap(x1, y1);
            std::swap(x2, y2);
        }
        // Orders the ends so that span is not negative, as floorDivide needs, and so that a line
        // rounds the same whichever end is given first.
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int64_t span = x2 - x1, limit = alongX ? m_image.m_width : m_image.m_height;
        // The clipping moves only the loop's start and end. The minor coordinate is still measured
        // from the true x1, so a line that begins outside the image keeps its slope.
        for (int64_t x = std::max<int64_t>(x1, 0); x <= std::min<int64_t>(x2, limit - 1); ++x) {
            // Adding span to the doubled product adds one half before the floor. From (0, 0) to
            // (7, 3), x=1 gives 13 / 14 = 0, x=2 gives 19 / 14 = 1 and x=7 gives 49 / 14 = 3. A
            // span of 0 means both ends are the same texel, and the division must be skipped.
            const int64_t y = span == 0 ? y1 : y1 + floorDivide(2 * (x - x1) * (y2 - y1) + span, 2 * span);
            alongX ? put(x, y) : put(y, x);
        }
    }

    // The loop ends only because size + gap is at least 1, which readShape ensures. The last band
    // is cut to what is left: a length of 10 with size 4 and gap 4 has bands at 0 and 8, the
    // second 2 texels deep.
    void stripes(int64_t x, int64_t y, int64_t width, int64_t height, int64_t size, int64_t gap, bool vertical)
    {
        const int64_t length = vertical ? width : height;
        for (int64_t band = 0; band < length; band += size + gap) {
            const int64_t extent = std::min(size, length - band);
            if (vertical)
                rect(x + band, y, extent, height);
            else
                rect(x, y + band, width, extent);
        }
    }

    // Rows may differ in length, and any character but "#" leaves the texel beneath as it was.
    void pixels(int64_t x, int64_t y, const std::vector<std::string>& rows)
    {
        for (size_t row = 0; row < rows.size(); ++row) {
            for (size_t column = 0; column < rows[row].size(); ++column) {
                if (rows[row][column] == '#')
                    put(x + int64_t(column), y + int64_t(row));
            }
        }
    }

private:
    RgbaImage& m_image;
    const uint8_t* m_colour;
};

// The description being read: the header's sizes, then each shape drawn as it comes.
class Reader
{
public:
    explicit Reader(ImageDescription& image) : m_image(image) {}

    // Checks the kind of record against the kind of picture before reading its keys, so a
    // misplaced glyph is reported as such and not by a missing key.
    PResult read(const SourceLine& line)
    {
        if (!m_started)
            return header(line);
        const ShapeKind* kind = nullptr;
        for (const ShapeKind& k : kShapeKinds)
            kind = line.kind() == k.m_kind ? &k : kind;
        if (!kind)
            return line.error("unknown record \"" + line.kind() + "\"");
        // Compares two truths: a glyph record and a font picture must come together or not at all.
        if ((line.kind() == "glyph") != (m_image.m_kind == ImageDescription::Kind::Font))
            return line.error(line.kind() == "glyph" ? "a glyph outside a font" : "a font holds glyphs only");
        Shape shape;
        shape.m_kind = line.kind();
        if (PResult result = readShape(line, *kind, shape))
            return result;
        if (line.kind() == "glyph")
            return glyph(line, shape);
        // A negative frame number selects every frame. The drawing reads the shape, so it has to
        // come before the move into m_shapes below.
        for (size_t frame = 0; frame < m_image.m_frames.size(); ++frame) {
            if (shape.m_frame < 0 || size_t(shape.m_frame) == frame)
                draw(shape, int64_t(frame), m_image.m_frames[frame]);
        }
        m_image.m_shapes.push_back(std::move(shape));
        return Ok;
    }

    PResult finish(const std::string& sourceName)
    {
        if (!m_started) {
            SourceLine none(sourceName, 0, {});
            return none.error("no sprite, image or font line");
        }
        if (m_image.m_kind != ImageDescription::Kind::Font)
            return Ok;
        // Glyph lines may come in any order. This sort fixes each glyph's index, and fontSourceOf
        // derives the cell from the same index, so the list must not be reordered afterwards.
        std::sort(m_image.m_glyphs.begin(), m_image.m_glyphs.end(),
                  [](const ImageDescription::Glyph& a, const ImageDescription::Glyph& b) { return a.m_code < b.m_code; });
        // Glyphs fill the cells from the page's top left, by code.
        const int32_t cellWidth = m_image.m_glyphWidth + 1, cellHeight = m_image.m_glyphHeight + 1;
        const uint8_t white[4] = {255, 255, 255, 255};
        Canvas canvas(m_image.m_frames[0], white);
        // With 16 columns and glyphs of 5 x 7, cells are 6 x 8, and the glyph at index 17 lands in
        // column 1 of row 1, at (6, 8).
        for (size_t i = 0; i < m_image.m_glyphs.size(); ++i) {
            canvas.pixels(int64_t(i % size_t(m_image.m_columns)) * cellWidth,
                          int64_t(i / size_t(m_image.m_columns)) * cellHeight, m_image.m_glyphs[i].m_rows);
        }
        return Ok;
    }

private:
    PResult header(const SourceLine& line)
    {
        using Kind = ImageDescription::Kind;
        static const std::pair<const char*, Kind> kKinds[] = {
            {"sprite", Kind::Sprite}, {"image", Kind::Image}, {"font", Kind::Font}};
        const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                        [&](const auto& k) { return line.kind() == k.first; });
        if (found == std::end(kKinds))
            return line.error("the first record is \"" + line.kind() + "\", not sprite, image or font");
        m_started = true;
        m_image.m_kind = found->second;
        int32_t width = 0, height = 0, frames = 1;
        // Maps each key this kind of picture takes to the variable it fills; a key not in the map
        // makes the callback below answer false.
        std::map<std::string, int32_t*> keys = {{"width", &width}, {"height", &height}};
        if (found->second == Kind::Sprite)
            keys["frames"] = &frames;
        if (found->second == Kind::Font) {
            keys["glyphwidth"] = &m_image.m_glyphWidth;
            keys["glyphheight"] = &m_image.m_glyphHeight;
            keys["columns"] = &m_image.m_columns;
            keys["space"] = &m_image.m_space;
        }
        std::map<std::string, bool> seen;
        if (PResult result = line.eachValue(0, [&](const std::string& key, const std::string& value) {
                const auto k = keys.find(key);
                seen[key] = true;
                return k != keys.end() && parseSourceNumber(value, *k->second);
            }))
            return result;
        // frames and space may be left out, since they start at 1 and 0.
        for (const auto& [key, field] : keys) {
            if (!seen[key] && key != "frames" && key != "space")
                return line.error(line.kind() + " needs " + key + "=");
        }
        if (!within(width, 1, kMaxSide) || !within(height, 1, kMaxSide) || !within(frames, 1, kMaxFrames))
            return line.error("sides are 1.." + std::to_string(kMaxSide) + ", frames 1.." + std::to_string(kMaxFrames));
        // The sides and the frame count are bounded by now, so the 64-bit product is at most 2^32
        // and cannot overflow.
        if (int64_t(width) * height * frames > kMaxTexels)
            return line.error("the frames hold more than " + std::to_string(kMaxTexels) + " texels");
        // The order of these tests matters: glyphwidth is known to be 1 or more before it enters
        // the divisor, so glyphwidth=-1 cannot divide by zero. A width of 128 with cells of 6
        // allows 21 columns. The page's height is left to glyph(), which counts whole rows of
        // cells.
        if (found->second == Kind::Font &&
            (!within(m_image.m_glyphWidth, 1, 64) || !within(m_image.m_glyphHeight, 1, 64) ||
             !within(m_image.m_columns, 1, width / (m_image.m_glyphWidth + 1)) || !within(m_image.m_space, 0, 64)))
            return line.error("glyph sides are 1..64, the space 0..64 and the columns' cells fit the width");
        RgbaImage clear{uint32_t(width), uint32_t(height), Bytes(size_t(width) * size_t(height) * 4, 0)};
        m_image.m_frames.assign(size_t(frames), clear);
        return Ok;
    }

    // Gathers the keys first and checks ranges after, so keys may come in any order. Nothing is
    // drawn here, so a refused line leaves the frames untouched.
    PResult readShape(const SourceLine& line, const ShapeKind& kind, Shape& shape) const
    {
        int32_t colour = 0xFFFFFF, alpha = 255;
        bool rows = false;
        PResult result = line.eachValue(0, [&](const std::string& key, const std::string& value) {
            // rows has to be caught before the number parsing, and only kinds that require it
            // accept it.
            if (key == "rows") {
                shape.m_rows = splitRows(value);
                rows = true;
                return std::find(kind.m_required.begin(), kind.m_required.end(), key) != kind.m_required.end();
            }
            int32_t number;
            if (!parseSourceNumber(value, number))
                return false;
            const auto takes = [&](const std::vector<const char*>& keys) {
                return std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) != keys.end();
            };
            if (key == "colour")
                colour = number;
            else if (key == "alpha")
                alpha = number;
            else if (key == "frame" || key == "dx" || key == "dy")
                (key == "frame" ? shape.m_frame : key == "dx" ? shape.m_dx : shape.m_dy) = number;
            else if (takes(kind.m_required) || takes(kind.m_optional))
                shape.m_numbers[key] = number;
            else
                return false;
            return true;
        });
        if (result)
            return result;
        for (const char* key : kind.m_required) {
            if (!shape.m_numbers.count(key) && !(rows && std::string(key) == "rows"))
                return line.error(line.kind() + " needs " + key + "=");
        }
        for (const auto& [key, value] : shape.m_numbers) {
            if (!within(value, -kMaxCoordinate, kMaxCoordinate))
                return line.error(key + " lies outside -" + std::to_string(kMaxCoordinate) + ".." +
                                  std::to_string(kMaxCoordinate));
        }
        if (!within(shape.m_dx, -kMaxCoordinate, kMaxCoordinate) || !within(shape.m_dy, -kMaxCoordinate, kMaxCoordinate))
            return line.error("dx and dy lie within -" + std::to_string(kMaxCoordinate) + ".." +
                              std::to_string(kMaxCoordinate));
        if (!within(colour, 0, 0xFFFFFF) || !within(alpha, 0, 255))
            return line.error("colour is 0x000000..0xFFFFFF, alpha 0..255");
        if (shape.m_frame >= int32_t(m_image.m_frames.size()))
            return line.error("frame " + std::to_string(shape.m_frame) + " is past the last");
        // Reads an absent key as 0, which lets the size checks below run for every kind without
        // asking which keys it has.
        const auto number = [&](const char* key) { return shape.m_numbers.count(key) ? shape.m_numbers.at(key) : 0; };
        if (line.kind() == "stripes" && (number("size") < 1 || number("gap") < 0))
            return line.error("stripes need size 1 or more and gap 0 or more");
        if (number("radius") < 0 || number("thickness") < 0 || number("width") < 0 || number("height") < 0)
            return line.error("sizes are not negative");
        for (const std::string& row : shape.m_rows) {
            if (row.find_first_not_of(".#") != std::string::npos)
                return line.error("rows hold \".\" and \"#\" only");
        }
        // Splits the colour from its high byte down: 0x603020 becomes 96, 48, 32. The casts drop
        // the higher bits.
        shape.m_colour[0] = uint8_t(colour >> 16);
        shape.m_colour[1] = uint8_t(colour >> 8);
        shape.m_colour[2] = uint8_t(colour);
        shape.m_colour[3] = uint8_t(alpha);
        return Ok;
    }

    // readShape has already made sure that code is present. The rows are moved out of the shape,
    // so the caller must not use them afterwards.
    PResult glyph(const SourceLine& line, Shape& shape)
    {
        const int32_t code = shape.m_numbers.at("code");
        const bool fits = shape.m_rows.size() == size_t(m_image.m_glyphHeight) &&
                          std::all_of(shape.m_rows.begin(), shape.m_rows.end(), [&](const std::string& row) {
                              return row.size() == size_t(m_image.m_glyphWidth);
                          });
        if (!fits)
            return line.error("a glyph is " + std::to_string(m_image.m_glyphHeight) + " rows of " +
                              std::to_string(m_image.m_glyphWidth));
        if (!within(code, 1, 0xFFFF))
            return line.error("a glyph's code is 1..65535");
        for (const ImageDescription::Glyph& other : m_image.m_glyphs) {
            if (other.m_code == code)
                return line.error("glyph " + std::to_string(code) + " twice");
        }
        // Only whole cells count: a page 64 high with cells 8 high and 16 columns holds 128
        // glyphs. A page lower than one cell holds 0, so its first glyph is refused.
        const size_t cells = size_t(m_image.m_columns) *
                             size_t(int32_t(m_image.m_frames[0].m_height) / (m_image.m_glyphHeight + 1));
        if (m_image.m_glyphs.size() == cells)
            return line.error("the page holds " + std::to_string(cells) + " glyphs");
        m_image.m_glyphs.push_back({code, std::move(shape.m_rows)});
        return Ok;
    }

    static void draw(const Shape& shape, int64_t frame, RgbaImage& image)
    {
        const std::string& kind = shape.m_kind;
        const auto at = [&](const char* key) { return int64_t(shape.m_numbers.count(key) ? shape.m_numbers.at(key) : 0); };
        // The shift grows with the frame's number, so dx=3 moves a shape by 6 in frame 2, also
        // when frame=2 draws it there alone. A fill ignores it.
        const int64_t dx = shape.m_dx * frame, dy = shape.m_dy * frame;
        Canvas canvas(image, shape.m_colour);
        if (kind == "fill")
            canvas.rect(0, 0, image.m_width, image.m_height);
        else if (kind == "rect")
            canvas.rect(at("x") + dx, at("y") + dy, at("width"), at("height"));
        else if (kind == "circle")
            canvas.circle(at("x") + dx, at("y") + dy, at("radius"),
                          shape.m_numbers.count("thickness") ? at("radius") - at("thickness") : -1);
        else if (kind == "line")
            canvas.line(at("x1") + dx, at("y1") + dy, at("x2") + dx, at("y2") + dy);
        else if (kind == "stripes")
            canvas.stripes(at("x") + dx, at("y") + dy, at("width"), at("height"), at("size"), at("gap"), at("vertical") != 0);
        else
            canvas.pixels(at("x") + dx, at("y") + dy, shape.m_rows);
    }

    ImageDescription& m_image;
    bool m_started = false;
};

} // namespace

PResult renderImageDescription(std::string_view text, const std::string& sourceName, ImageDescription& image)
{
    // Clears whatever the caller's image held. On an error the image keeps what was read and drawn
    // up to then, so it should be used only after success.
    image = ImageDescription();
    Reader reader(image);
    if (PResult result = eachSourceLine(text, sourceName, [&](const SourceLine& line) { return reader.read(line); }))
        return result;
    return reader.finish(sourceName);
}

// Needs a font that rendered without error: at(0) throws if there is no page, and the column count
// is a divisor below.
std::string fontSourceOf(const ImageDescription& font, const std::string& name)
{
    const int32_t cellWidth = font.m_glyphWidth + 1, cellHeight = font.m_glyphHeight + 1;
    const RgbaImage& page = font.m_frames.at(0);
    // White glyphs whose coverage is in alpha: the alpha channel holds the glyph, the colour
    // channels one (4).
    std::string source = "info face=" + quotedValue(name) + " size=" + std::to_string(font.m_glyphHeight) +
                         " smooth=0 aa=0 padding=0,0,0,0 spacing=1,1\n";
    source += "common lineHeight=" + std::to_string(cellHeight + 1) + " base=" + std::to_string(font.m_glyphHeight) +
              " scaleW=" + std::to_string(page.m_width) + " scaleH=" + std::to_string(page.m_height) +
              " alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
    source += "page id=0 file=" + quotedValue(name + "_0.png") + "\n";
    for (size_t i = 0; i < font.m_glyphs.size(); ++i) {
        const ImageDescription::Glyph& glyph = font.m_glyphs[i];
        int32_t first = 0, width = font.m_glyphWidth, advance = cellWidth;
        // With a space width each glyph is trimmed to its drawn columns; otherwise the defaults
        // above give it the full glyph width and an advance of one cell.
        if (font.m_space > 0) {
            // first and last start beyond opposite ends, so any "#" replaces both, and a glyph
            // without one is left with last < first.
            first = font.m_glyphWidth;
            int32_t last = -1;
            for (const std::string& row : glyph.m_rows) {
                const size_t left = row.find('#'), right = row.rfind('#');
                if (left != std::string::npos) {
                    first = std::min(first, int32_t(left));
                    last = std::max(last, int32_t(right));
                }
            }
            // A blank glyph keeps its whole (clear) cell.
            const bool blank = last < first;
            // A glyph 5 wide, drawn only in column 2, gets first 2, width 1 and advance 2. The
            // blank test has to be taken before first is reset below, since width and advance
            // depend on it.
            width = blank ? font.m_glyphWidth : last - first + 1;
            advance = blank ? font.m_space : width + 1;
            first = blank ? 0 : first;
        }
        // The trimmed columns are added to x, not to xoffset, so a glyph's first drawn column sits
        // right at the pen position.
        source += "char id=" + std::to_string(glyph.m_code) +
                  " x=" + std::to_string(int32_t(i % size_t(font.m_columns)) * cellWidth + first) +
                  " y=" + std::to_string(int32_t(i / size_t(font.m_columns)) * cellHeight) +
                  " width=" + std::to_string(width) + " height=" + std::to_string(font.m_glyphHeight) +
                  " xoffset=0 yoffset=0 xadvance=" + std::to_string(advance) + "\n";
    }
    return source;
}

PResult describedFiles(const ImageDescription& image, const std::string& name,
                       std::vector<std::pair<std::string, Bytes>>& files)
{
    files.clear();
    for (size_t frame = 0; frame < image.m_frames.size(); ++frame) {
        // The font's page name must match the one fontSourceOf writes into its page line, name +
        // "_0.png".
        const std::string file = image.m_kind == ImageDescription::Kind::Sprite ? name + "_" + std::to_string(frame)
                                 : image.m_kind == ImageDescription::Kind::Font ? name + "_0"
                                                                                : name;
        files.emplace_back(file + ".png", Bytes());
        // Encodes straight into the entry just added, so after a failure the list still holds the
        // earlier files and the unfinished one.
        if (PResult result = encodePng(image.m_frames[frame], files.back().second))
            return result;
    }
    if (image.m_kind == ImageDescription::Kind::Font) {
        const std::string source = fontSourceOf(image, name);
        files.emplace_back(name + ".txt", Bytes(source.begin(), source.end()));
    }
    return Ok;
}

} // namespace Vellmark::DataKit
