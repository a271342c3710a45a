#pragma once

#include <string>

#include "tools/data_kit/font_descriptor.h"

namespace vtest {

// The fonts' test font on a 64 x 64 page: lineHeight 10; 'a' to 'e' side by side from the page's
// corner, 4 x 6, xoffset 1, yoffset 2, xadvance 6; '%' after them with xadvance 8; the kerning
// pair (a, b) -1. Without the '%' when withPercent is false.
inline Vellmark::DataKit::FontDescriptor testFont(bool withPercent = true)
{
    Vellmark::DataKit::FontDescriptor font;
    font.m_info.m_face = "Test";
    font.m_info.m_size = 10;
    font.m_common = {.m_lineHeight = 10, .m_base = 8, .m_scaleW = 64, .m_scaleH = 64};
    font.m_pages = {{0, "Test_0.png"}};
    for (int32_t i = 0; i < 5; ++i)
        font.m_chars.push_back({.m_id = 'a' + i, .m_x = 4 * i, .m_width = 4, .m_height = 6, .m_xOffset = 1,
                                .m_yOffset = 2, .m_xAdvance = 6});
    if (withPercent)
        font.m_chars.push_back({.m_id = '%', .m_x = 20, .m_width = 4, .m_height = 6, .m_xOffset = 1, .m_yOffset = 2,
                                .m_xAdvance = 8});
    font.m_kernings = {{'a', 'b', -1}};
    return font;
}

// The test font with every glyph 10 pixels wide: 'a' to 'z', the blank and '#', no kerning.
inline Vellmark::DataKit::FontDescriptor tenPixelFont()
{
    Vellmark::DataKit::FontDescriptor font = testFont(false);
    font.m_chars.clear();
    font.m_kernings.clear();
    for (char16_t c = u'a'; c <= u'z'; ++c)
        font.m_chars.push_back({.m_id = int32_t(c), .m_width = 4, .m_height = 6, .m_xAdvance = 10});
    for (char16_t c : {u' ', u'#'})
        font.m_chars.push_back({.m_id = int32_t(c), .m_width = 4, .m_height = 6, .m_xAdvance = 10});
    return font;
}

inline std::string descriptorText(const Vellmark::DataKit::FontDescriptor& font)
{
    const Vellmark::DataKit::Bytes bytes = Vellmark::DataKit::writeFontDescriptor(font);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace vtest
