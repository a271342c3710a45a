#pragma once

#include <string>
#include <vector>

#include "tools/data_kit/image_description.h"
#include "tools/data_kit/png_image.h"

// A contact sheet: every picture of a data set on one image, each with its name, so that a
// person reviews the whole art at once.
namespace Vellmark::DataKit {

struct SheetPicture
{
    std::string m_name; // a file's name without ".png": "<sprite>_<i>" for a sprite's frame i
    RgbaImage m_image{};
};

// The pictures in name order, a sprite's frames side by side in frame order (up to
// kSheetFramesShown of them), the name under each in the font's glyphs (white; a character the
// font lacks is left out), over a grey that shows clear texels, in rows kSheetWidth wide.
// Result::InvalidArgument for a font that is no font description or no pictures at all.
constexpr uint32_t kSheetWidth = 1600;
constexpr size_t kSheetFramesShown = 16;
PResult renderContactSheet(std::vector<SheetPicture> pictures, const ImageDescription& font, RgbaImage& sheet);

} // namespace Vellmark::DataKit
