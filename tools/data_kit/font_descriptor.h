#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

struct FontInfo
{
    std::string m_face{};
    int32_t m_size = 0;
    int32_t m_bold = 0;
    int32_t m_italic = 0;
    std::string m_charset{};
    int32_t m_unicode = 1;
    int32_t m_stretchH = 100;
    int32_t m_smooth = 1;
    int32_t m_aa = 1;
    std::array<int32_t, 4> m_padding{};
    std::array<int32_t, 2> m_spacing{};
    int32_t m_outline = 0;
};

struct FontCommon
{
    int32_t m_lineHeight = 0;
    int32_t m_base = 0;
    int32_t m_scaleW = 0;
    int32_t m_scaleH = 0;
    int32_t m_packed = 0;
    int32_t m_alphaChnl = 0;
    int32_t m_redChnl = 0;  // red, green and blue all 3 make an icon font
    int32_t m_greenChnl = 0;
    int32_t m_blueChnl = 0;
};

struct FontPage
{
    int32_t m_id = 0;
    std::string m_file{};
};

struct Glyph
{
    int32_t m_id = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_xOffset = 0;
    int32_t m_yOffset = 0;
    int32_t m_xAdvance = 0;
    int32_t m_page = 0;
    int32_t m_chnl = 15;
};

struct Kerning
{
    int32_t m_first = 0;
    int32_t m_second = 0;
    int32_t m_amount = 0;
};

struct FontDescriptor
{
    FontInfo m_info{};
    FontCommon m_common{};
    std::vector<FontPage> m_pages{};
    std::vector<Glyph> m_chars{};
    std::vector<Kerning> m_kernings{};
    // Forging: counts declared in "common" "pages", "chars" and "kernings" in place of the
    // number of elements written.
    std::optional<int32_t> m_forgedPageCount = std::nullopt;
    std::optional<int32_t> m_forgedCharCount = std::nullopt;
    std::optional<int32_t> m_forgedKerningCount = std::nullopt;
};

// The BMFont XML descriptor ("Fonts/<name>.fnt"): "font" holding "info", "common", "pages" with
// a "page" per page, "chars" with "count" and a "char" per glyph, "kernings" with "count" and
// a "kerning" per pair, each with exactly the attributes the font reader takes ("padding" as
// "a,b,c,d", "spacing" as "a,b"). Attribute texts are escaped.
Bytes writeFontDescriptor(const FontDescriptor& font);

} // namespace Vellmark::DataKit
