/*
 * Lays the pictures out in named cells and paints them onto one opaque image. Sorted maps gather
 * the frames of a sprite under its name in numeric order, so frame 10 follows frame 9. The cells
 * are measured and placed first, because the height of the sheet depends on how they break into
 * rows; blending and lettering follow once the sheet exists. A refused call returns before the
 * sheet is touched.
 */
#include "tools/data_kit/contact_sheet.h"

#include <algorithm>
#include <map>

namespace Vellmark::DataKit {

namespace {

constexpr uint32_t kGap = 6;
constexpr uint8_t kBackdrop[3] = {0x40, 0x48, 0x50};

// "<sprite>_<digits>" -> the sprite and the frame; any other name is a picture of its own.
std::pair<std::string, int> frameOf(const std::string& name)
{
    // At most six digits count as a frame number, which keeps std::stoi in range: "door_12" gives
    // {"door", 12}, while "door_", "snd_door" and "door_1234567" stay whole with frame -1.
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == name.size() || underscore + 7 < name.size() ||
        name.find_first_not_of("0123456789", underscore + 1) != std::string::npos)
        return {name, -1};
    return {name.substr(0, underscore), std::stoi(name.substr(underscore + 1))};
}

struct Cell
{
    std::string m_name;
    // Points into the pictures that renderContactSheet holds, so a cell must not outlive that
    // call.
    std::vector<const RgbaImage*> m_frames;
    uint32_t m_width = 0, m_height = 0; // the frames' row and the name under it
    uint32_t m_x = 0, m_y = 0;
};

// Source over the sheet: the picture's alpha blends it onto what lies there.
void blend(RgbaImage& sheet, const RgbaImage& image, uint32_t left, uint32_t top)
{
    for (uint32_t y = 0; y < image.m_height && top + y < sheet.m_height; ++y) {
        for (uint32_t x = 0; x < image.m_width && left + x < sheet.m_width; ++x) {
            const uint8_t* from = image.pixel(x, y);
            uint8_t* to = sheet.pixel(left + x, top + y);
            // Adding 127 rounds to the nearest value: 200 at alpha 128 over 64 gives (25600 + 8128
            // + 127) / 255 = 132. The sheet's own alpha is left alone.
            for (int c = 0; c < 3; ++c)
                to[c] = uint8_t((from[c] * from[3] + to[c] * (255 - from[3]) + 127) / 255);
        }
    }
}

} // namespace

PResult renderContactSheet(std::vector<SheetPicture> pictures, const ImageDescription& font, RgbaImage& sheet)
{
    if (font.m_kind != ImageDescription::Kind::Font || pictures.empty())
        return Vudad::Result::InvalidArgument;
    const uint32_t advance = uint32_t(font.m_glyphWidth) + 1, lineHeight = uint32_t(font.m_glyphHeight) + 1;
    std::map<std::string, std::map<int, const RgbaImage*>> named;
    for (const SheetPicture& picture : pictures) {
        const auto [name, frame] = frameOf(picture.m_name);
        // A picture with the same name and frame replaces the earlier one. A plain "door" shares
        // the cell of "door_0" and comes before it, as -1 sorts first.
        named[name][frame] = &picture.m_image;
    }
    std::vector<Cell> cells;
    for (const auto& [name, frames] : named) {
        Cell cell;
        cell.m_name = name;
        for (const auto& [index, image] : frames) {
            if (cell.m_frames.size() == kSheetFramesShown)
                break;
            cell.m_frames.push_back(image);
            cell.m_width += image->m_width + (cell.m_frames.size() > 1 ? 1 : 0);
            cell.m_height = std::max(cell.m_height, image->m_height);
        }
        // Two frames of 16 need 16 + 17 = 33 pixels. The limit is 1600 - 12 = 1588, and blend cuts
        // what reaches past the sheet.
        cell.m_width = std::min(std::max(cell.m_width, uint32_t(name.size()) * advance), kSheetWidth - 2 * kGap);
        cell.m_height += lineHeight + 2;
        cells.push_back(std::move(cell));
    }
    // Rows left to right, each as high as its highest cell.
    uint32_t x = kGap, y = kGap, rowHeight = 0;
    for (Cell& cell : cells) {
        // The test on x keeps the first cell of a row from opening another, empty row.
        if (x + cell.m_width + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        cell.m_x = x;
        cell.m_y = y;
        x += cell.m_width + kGap;
        rowHeight = std::max(rowHeight, cell.m_height);
    }
    const uint32_t height = y + rowHeight + kGap;
    if (height > kMaxImageSide)
        return Vudad::Result::InvalidArgument;
    sheet = RgbaImage{kSheetWidth, height, Bytes(size_t(kSheetWidth) * height * 4, 0xFF)};
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < kSheetWidth; ++column)
            std::copy(kBackdrop, kBackdrop + 3, sheet.pixel(column, row));
    }
    for (const Cell& cell : cells) {
        uint32_t left = cell.m_x, framesHeight = 0;
        for (const RgbaImage* image : cell.m_frames) {
            blend(sheet, *image, left, cell.m_y);
            left += image->m_width + 1;
            framesHeight = std::max(framesHeight, image->m_height);
        }
        uint32_t pen = cell.m_x;
        // The top row of the letters: glyph rows are drawn downwards from here.
        const uint32_t baseline = cell.m_y + framesHeight + 2;
        for (const char letter : cell.m_name) {
            const auto glyph = std::find_if(font.m_glyphs.begin(), font.m_glyphs.end(),
                                            [&](const ImageDescription::Glyph& g) { return g.m_code == letter; });
            // The pen stays put, so a missing character leaves no gap.
            if (glyph == font.m_glyphs.end())
                continue;
            for (size_t row = 0; row < glyph->m_rows.size(); ++row) {
                for (size_t column = 0; column < glyph->m_rows[row].size(); ++column) {
                    const uint32_t px = pen + uint32_t(column), py = baseline + uint32_t(row);
                    if (glyph->m_rows[row][column] == '#' && px < kSheetWidth && py < height)
                        std::fill_n(sheet.pixel(px, py), 3, uint8_t(0xFF));
                }
            }
            pen += advance;
        }
    }
    return Vudad::Result::Ok;
}

} // namespace Vellmark::DataKit
