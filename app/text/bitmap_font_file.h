#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

namespace shell {

// One glyph's rectangle on its page, where it sits against the pen and how far it moves it.
struct BitmapGlyph
{
    int32_t m_id;
    int32_t m_x;
    int32_t m_y;
    int32_t m_width;
    int32_t m_height;
    int32_t m_xOffset;
    int32_t m_yOffset;
    int32_t m_xAdvance;
    int32_t m_page;
    int32_t m_chnl;
};

struct BitmapFontPage
{
    int32_t m_id;
    std::string m_file;
};

struct BitmapKerning
{
    int32_t m_first;
    int32_t m_second;
    int32_t m_amount;
};

// A bitmap font read from its BMFont XML descriptor: the font visits the parsed document and
// keeps the "info", "common", "page", "char" and "kerning" values it finds. Each array holds at
// most the elements its declared count allows and at most the elements present, so a forged
// count allocates nothing; elements past the count are ignored with one line per font.
class BitmapFontFile : public TiXmlVisitor
{
public:
    // name only labels the font's log lines.
    explicit BitmapFontFile(std::string name = {});
    ~BitmapFontFile() override;

    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) override;
    bool VisitExit(const TiXmlDocument& document) override;

    // The glyph whose id, taken as 16 bits, is c; else the first whose id is fallback; else null.
    const BitmapGlyph* findGlyph(uint16_t c, int32_t fallback) const;
    // The amount of the first kerning pair (a's id, b's id); 0 when either is null or none is.
    int32_t findKerning(const BitmapGlyph* a, const BitmapGlyph* b) const;
    // The glyph whose id, taken as 16 bits, is c, without fallback.
    const BitmapGlyph* findGlyph(uint16_t c) const;
    // As findKerning of the two characters' own glyphs, without fallback.
    int32_t findKerningById(uint16_t a, uint16_t b) const;
    int32_t GetLineHeight() const { return m_lineHeight; }
    // Red, green and blue channels all 3: the glyphs are pictures drawn in their own colours.
    bool IsIconFont() const { return m_redChnl == 3 && m_greenChnl == 3 && m_blueChnl == 3; }

    uint32_t GetFilledGlyphCount() const { return static_cast<uint32_t>(m_glyphRecords.size()); }
    const BitmapGlyph& GetGlyph(uint32_t index) const { return m_glyphRecords[index]; }
    uint32_t GetFilledPageCount() const { return static_cast<uint32_t>(m_pageRecords.size()); }
    const BitmapFontPage& GetPage(uint32_t index) const { return m_pageRecords[index]; }
    uint32_t GetFilledKerningCount() const { return static_cast<uint32_t>(m_kerningRecords.size()); }
    int32_t GetGlyphCount() const { return m_glyphCount; }
    int32_t GetPageCount() const { return m_pageCount; }
    int32_t GetKerningCount() const { return m_kerningCount; }

    std::string m_face;
    int16_t m_size = 0;
    uint8_t m_bold = 0;
    uint8_t m_italic = 0;
    std::string m_charset;
    int32_t m_unicode = 0;
    int32_t m_stretchH = 0;
    int32_t m_smooth = 0;
    int32_t m_aa = 0;
    int32_t m_outline = 0;
    uint8_t m_padding[4] = {};
    uint8_t m_spacing[2] = {};
    int32_t m_lineHeight = 0;
    int32_t m_base = 0;
    int32_t m_scaleW = 0;
    int32_t m_scaleH = 0;
    int32_t m_pages = 0;
    int32_t m_packed = 0;
    int32_t m_alphaChnl = 0;
    int32_t m_redChnl = 0;
    int32_t m_greenChnl = 0;
    int32_t m_blueChnl = 0;

private:
    // The elements past an array's count, refused and told in the font's one line at the end.
    struct Bounded
    {
        const char* m_element;
        int32_t m_count = 0;
        uint32_t m_refused = 0;
    };

    template <typename Record>
    Record* nextRecord(std::vector<Record>& records, int32_t count, Bounded& bound);
    void visitInfo(const TiXmlElement& element);
    void visitCommon(const TiXmlElement& element);

    std::string m_name;
    int32_t m_glyphCount = 0;
    int32_t m_pageCount = 0;
    int32_t m_kerningCount = 0;
    std::vector<BitmapGlyph> m_glyphRecords;     // the filled records, next glyph = size
    // (id taken as 16 bits, record number), sorted, the earlier record first among equal ids:
    // text looks its glyphs up for every character it lays out, every frame.
    std::vector<std::pair<uint16_t, uint32_t>> m_glyphIndex;
    // The record numbers of the ids below kDirectGlyphs, the earlier record among equal ids;
    // kNoGlyph where none is. Most text is of these, and a look-up there costs no search.
    static constexpr uint16_t kDirectGlyphs = 256;
    static constexpr uint32_t kNoGlyph = UINT32_MAX;
    std::array<uint32_t, kDirectGlyphs> m_directGlyphs = makeNoGlyphs();
    static std::array<uint32_t, kDirectGlyphs> makeNoGlyphs();
    std::vector<BitmapFontPage> m_pageRecords;   // next page = size
    std::vector<BitmapKerning> m_kerningRecords; // next kerning = size
    Bounded m_glyphBound{"char"};
    Bounded m_pageBound{"page"};
    Bounded m_kerningBound{"kerning"};
};

// The font of a zero-terminated descriptor text. A text TinyXML cannot parse keeps what was read
// before the error, with a line naming the font and where parsing stopped.
std::unique_ptr<BitmapFontFile> createBitmapFontFile(const char* text, const std::string& name = {});

} // namespace shell
