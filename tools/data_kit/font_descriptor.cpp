/*
 * Builds a bitmap font's XML text in memory and returns it as bytes. writeFontDescriptor walks the
 * descriptor from top to bottom and appends to one string; for an element with attributes it makes
 * a short-lived ElementWriter on that string, chains the attributes and closes the tag. Attribute
 * values pass through escaped on their way in, while tag and attribute names are written as given.
 * End tags of containers are appended by hand, so the order of the statements is the order of the
 * document.
 */
#include "tools/data_kit/font_descriptor.h"

#include <cstdio>
#include <string_view>

namespace Vellmark::DataKit {

namespace {

std::string escaped(std::string_view text)
{
    std::string result;
    for (char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&apos;"; break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
            // count as below 0x20 and be turned into a reference. A newline becomes &#x0A;, since
            // an XML parser turns a raw one in an attribute into a space.
            if (uint8_t(c) < 0x20) {
                // The longest reference is six characters, so it fits with its terminating zero.
                char code[8];
                std::snprintf(code, sizeof code, "&#x%02X;", unsigned(uint8_t(c)));
                result += code;
            } else {
                result += c;
            }
        }
    }
    return result;
}

// One element's start: "<name a="1" b="x"" with the given attributes; the caller closes it.
class ElementWriter
{
public:
    // Keeps a reference to the output, which must outlive the writer. Finish one start tag before
    // beginning the next on the same string, or their texts mix.
    ElementWriter(std::string& out, const char* indent, const char* name) : m_out(out)
    {
        m_out += indent;
        m_out += '<';
        m_out += name;
    }
    ElementWriter& text(const char* key, std::string_view value)
    {
        m_out += ' ';
        m_out += key;
        m_out += "=\"";
        m_out += escaped(value);
        m_out += '"';
        return *this;
    }
    ElementWriter& number(const char* key, int32_t value) { return text(key, std::to_string(value)); }
    // Returns nothing, so it ends the chain. With false the element stays open for children and
    // the caller must append its end tag.
    void close(bool empty) { m_out += empty ? "/>\n" : ">\n"; }

private:
    std::string& m_out;
};

// The values 1, 2, 3, 4 give "1,2,3,4"; a count of 0 gives an empty text.
std::string joined(const int32_t* values, size_t count)
{
    std::string result;
    for (size_t i = 0; i < count; ++i)
        result += (i ? "," : "") + std::to_string(values[i]);
    return result;
}

} // namespace

Bytes writeFontDescriptor(const FontDescriptor& font)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<font>\n";
    const FontInfo& info = font.m_info;
    ElementWriter(xml, "  ", "info")
        .text("face", info.m_face)
        .number("size", info.m_size)
        .number("bold", info.m_bold)
        .number("italic", info.m_italic)
        .text("charset", info.m_charset)
        .number("unicode", info.m_unicode)
        .number("stretchH", info.m_stretchH)
        .number("smooth", info.m_smooth)
        .number("aa", info.m_aa)
        .text("padding", joined(info.m_padding.data(), info.m_padding.size()))
        .text("spacing", joined(info.m_spacing.data(), info.m_spacing.size()))
        .number("outline", info.m_outline)
        .close(true);
    const FontCommon& common = font.m_common;
    ElementWriter(xml, "  ", "common")
        .number("lineHeight", common.m_lineHeight)
        .number("base", common.m_base)
        .number("scaleW", common.m_scaleW)
        .number("scaleH", common.m_scaleH)
        .number("pages", font.m_forgedPageCount.value_or(int32_t(font.m_pages.size())))
        .number("packed", common.m_packed)
        .number("alphaChnl", common.m_alphaChnl)
        .number("redChnl", common.m_redChnl)
        .number("greenChnl", common.m_greenChnl)
        .number("blueChnl", common.m_blueChnl)
        .close(true);
    xml += "  <pages>\n";
    for (const FontPage& page : font.m_pages)
        ElementWriter(xml, "    ", "page").number("id", page.m_id).text("file", page.m_file).close(true);
    xml += "  </pages>\n";
    // A forged count changes only the declared number: with 2 glyphs and a forged 5, "count" says
    // 5 and the loop still writes 2.
    ElementWriter(xml, "  ", "chars").number("count", font.m_forgedCharCount.value_or(int32_t(font.m_chars.size()))).close(false);
    for (const Glyph& glyph : font.m_chars) {
        ElementWriter(xml, "    ", "char")
            .number("id", glyph.m_id)
            .number("x", glyph.m_x)
            .number("y", glyph.m_y)
            .number("width", glyph.m_width)
            .number("height", glyph.m_height)
            .number("xoffset", glyph.m_xOffset)
            .number("yoffset", glyph.m_yOffset)
            .number("xadvance", glyph.m_xAdvance)
            .number("page", glyph.m_page)
            .number("chnl", glyph.m_chnl)
            .close(true);
    }
    xml += "  </chars>\n";
    ElementWriter(xml, "  ", "kernings")
        .number("count", font.m_forgedKerningCount.value_or(int32_t(font.m_kernings.size())))
        .close(false);
    for (const Kerning& kerning : font.m_kernings) {
        ElementWriter(xml, "    ", "kerning")
            .number("first", kerning.m_first)
            .number("second", kerning.m_second)
            .number("amount", kerning.m_amount)
            .close(true);
    }
    xml += "  </kernings>\n</font>\n";
    return Bytes(xml.begin(), xml.end());
}

} // namespace Vellmark::DataKit
