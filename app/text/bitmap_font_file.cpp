#include "app/text/bitmap_font_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

using namespace Vudad;

namespace shell {

namespace {

// No font nests its elements deeper than three; this leaves room for what a tool may add.
constexpr int kMostNesting = 32;

// The end of a markup run from at (which points at '<'), at the last character of its closing
// text; null when the text ends first.
const char* markupEnd(const char* at, const char* closing)
{
    const char* end = std::strstr(at, closing);
    return end ? end + std::strlen(closing) - 1 : nullptr;
}

// Whether the elements of an XML text nest deeper than limit, counted as a parser would: tags
// inside comments, declarations, processing instructions and quoted attribute values do not
// count, an empty-element tag opens nothing.
bool nestsDeeperThan(const char* text, int limit)
{
    int depth = 0;
    for (const char* at = text; *at; ++at) {
        if (*at != '<')
            continue;
        if (std::strncmp(at, "<!--", 4) == 0) {
            at = markupEnd(at, "-->");
        } else if (std::strncmp(at, "<![CDATA[", 9) == 0) {
            at = markupEnd(at, "]]>");
        } else if (at[1] == '?' || at[1] == '!') {
            // TinyXML ends a declaration, a processing instruction and a "<!" run at the first
            // '>' (a declaration's quoted '>' later: the count then only takes more tags).
            at = std::strchr(at, '>');
        } else if (at[1] == '/') {
            depth = std::max(depth - 1, 0);
            at = std::strchr(at, '>');
        } else {
            char quote = 0;
            const char* end = at + 1;
            for (; *end && (quote || *end != '>'); ++end) {
                if (quote ? *end == quote : *end == '"' || *end == '\'')
                    quote = quote ? 0 : *end;
            }
            if (!*end)
                return false;
            if (end[-1] != '/' && ++depth > limit)
                return true;
            at = end;
        }
        if (!at)
            return false; // markup left open: the text ends inside it
    }
    return false;
}

int32_t intAttribute(const TiXmlElement& element, const char* name, int32_t value = 0)
{
    int read = value;
    element.QueryIntAttribute(name, &read);
    return read;
}

// Missing attributes leave the field as it was.
void readInt(const TiXmlElement& element, const char* name, int32_t& field)
{
    field = intAttribute(element, name, field);
}

void readText(const TiXmlElement& element, const char* name, std::string& field)
{
    if (const char* text = element.Attribute(name))
        field = text;
}

} // namespace

BitmapFontFile::BitmapFontFile(std::string name) : m_name(std::move(name)) {}

BitmapFontFile::~BitmapFontFile() = default;

// A count sets the room; the records themselves come one per element, so the array never holds
// more than the elements the text has.
template <typename Record>
Record* BitmapFontFile::nextRecord(std::vector<Record>& records, int32_t count, Bounded& bound)
{
    if (records.size() < static_cast<size_t>(std::max(count, 0)))
        return &records.emplace_back();
    bound.m_count = std::max(count, 0);
    ++bound.m_refused;
    return nullptr;
}

bool BitmapFontFile::VisitExit(const TiXmlDocument&)
{
    std::string refused;
    for (const Bounded* bound : {&m_glyphBound, &m_pageBound, &m_kerningBound}) {
        if (bound->m_refused == 0)
            continue;
        refused += refused.empty() ? "" : ", ";
        refused += std::to_string(bound->m_refused) + " \"" + bound->m_element + "\" past the count " +
                   std::to_string(bound->m_count);
    }
    if (!refused.empty())
        printMessage(MessageWarning, "Font %s: more elements than their counts, ignored: %s\n", m_name.c_str(),
                     refused.c_str());
    return true;
}

void BitmapFontFile::visitInfo(const TiXmlElement& element)
{
    readText(element, "face", m_face);
    m_size = static_cast<int16_t>(intAttribute(element, "size", m_size));
    m_bold = intAttribute(element, "bold", m_bold) != 0;
    m_italic = intAttribute(element, "italic", m_italic) != 0;
    readText(element, "charset", m_charset);
    readInt(element, "unicode", m_unicode);
    readInt(element, "stretchH", m_stretchH);
    readInt(element, "smooth", m_smooth);
    readInt(element, "aa", m_aa);
    if (const char* padding = element.Attribute("padding")) {
        int values[4] = {};
        if (std::sscanf(padding, "%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3]) == 4)
            std::transform(values, values + 4, m_padding, [](int v) { return static_cast<uint8_t>(v); });
    }
    if (const char* spacing = element.Attribute("spacing")) {
        int values[2] = {};
        if (std::sscanf(spacing, "%d,%d", &values[0], &values[1]) == 2)
            std::transform(values, values + 2, m_spacing, [](int v) { return static_cast<uint8_t>(v); });
    }
    readInt(element, "outline", m_outline);
}

void BitmapFontFile::visitCommon(const TiXmlElement& element)
{
    const struct
    {
        const char* m_name;
        int32_t BitmapFontFile::*m_field;
    } kFields[] = {{"lineHeight", &BitmapFontFile::m_lineHeight}, {"base", &BitmapFontFile::m_base},
                   {"scaleW", &BitmapFontFile::m_scaleW},         {"scaleH", &BitmapFontFile::m_scaleH},
                   {"pages", &BitmapFontFile::m_pages},           {"packed", &BitmapFontFile::m_packed},
                   {"alphaChnl", &BitmapFontFile::m_alphaChnl},   {"redChnl", &BitmapFontFile::m_redChnl},
                   {"greenChnl", &BitmapFontFile::m_greenChnl},   {"blueChnl", &BitmapFontFile::m_blueChnl}};
    for (const auto& field : kFields)
        readInt(element, field.m_name, this->*field.m_field);
    if (element.Attribute("pages")) {
        m_pageCount = std::max(m_pages, 0);
        m_pageRecords.clear();
    }
}

bool BitmapFontFile::VisitEnter(const TiXmlElement& element, const TiXmlAttribute*)
{
    const char* name = element.Value();
    if (std::strcmp(name, "info") == 0) {
        visitInfo(element);
    } else if (std::strcmp(name, "common") == 0) {
        visitCommon(element);
    } else if (std::strcmp(name, "chars") == 0) {
        m_glyphCount = std::max(intAttribute(element, "count"), 0);
        m_glyphRecords.clear();
        m_glyphIndex.clear();
        m_directGlyphs = makeNoGlyphs();
    } else if (std::strcmp(name, "char") == 0) {
        if (BitmapGlyph* glyph = nextRecord(m_glyphRecords, m_glyphCount, m_glyphBound)) {
            *glyph = {intAttribute(element, "id"),       intAttribute(element, "x"),
                      intAttribute(element, "y"),        intAttribute(element, "width"),
                      intAttribute(element, "height"),   intAttribute(element, "xoffset"),
                      intAttribute(element, "yoffset"),  intAttribute(element, "xadvance"),
                      intAttribute(element, "page"),     intAttribute(element, "chnl")};
            const std::pair<uint16_t, uint32_t> entry{static_cast<uint16_t>(glyph->m_id),
                                                      static_cast<uint32_t>(m_glyphRecords.size() - 1)};
            m_glyphIndex.insert(std::upper_bound(m_glyphIndex.begin(), m_glyphIndex.end(), entry), entry);
            if (entry.first < kDirectGlyphs && m_directGlyphs[entry.first] == kNoGlyph)
                m_directGlyphs[entry.first] = entry.second;
        }
    } else if (std::strcmp(name, "page") == 0) {
        if (BitmapFontPage* page = nextRecord(m_pageRecords, m_pageCount, m_pageBound)) {
            page->m_id = intAttribute(element, "id");
            readText(element, "file", page->m_file);
        }
    } else if (std::strcmp(name, "kernings") == 0) {
        m_kerningCount = std::max(intAttribute(element, "count"), 0);
        m_kerningRecords.clear();
    } else if (std::strcmp(name, "kerning") == 0) {
        if (BitmapKerning* kerning = nextRecord(m_kerningRecords, m_kerningCount, m_kerningBound))
            *kerning = {intAttribute(element, "first"), intAttribute(element, "second"), intAttribute(element, "amount")};
    }
    return true;
}

std::array<uint32_t, BitmapFontFile::kDirectGlyphs> BitmapFontFile::makeNoGlyphs()
{
    std::array<uint32_t, kDirectGlyphs> none;
    none.fill(kNoGlyph);
    return none;
}

const BitmapGlyph* BitmapFontFile::findGlyph(uint16_t c) const
{
    if (c < kDirectGlyphs)
        return m_directGlyphs[c] == kNoGlyph ? nullptr : &m_glyphRecords[m_directGlyphs[c]];
    const auto before = [](const auto& entry, uint16_t id) { return entry.first < id; };
    const auto found = std::lower_bound(m_glyphIndex.begin(), m_glyphIndex.end(), c, before);
    return found != m_glyphIndex.end() && found->first == c ? &m_glyphRecords[found->second] : nullptr;
}

const BitmapGlyph* BitmapFontFile::findGlyph(uint16_t c, int32_t fallback) const
{
    if (const BitmapGlyph* glyph = findGlyph(c))
        return glyph;
    for (const BitmapGlyph& glyph : m_glyphRecords) {
        if (glyph.m_id == fallback)
            return &glyph;
    }
    return nullptr;
}

int32_t BitmapFontFile::findKerning(const BitmapGlyph* a, const BitmapGlyph* b) const
{
    if (!a || !b)
        return 0;
    for (const BitmapKerning& kerning : m_kerningRecords) {
        if (kerning.m_first == a->m_id && kerning.m_second == b->m_id)
            return kerning.m_amount;
    }
    return 0;
}

int32_t BitmapFontFile::findKerningById(uint16_t a, uint16_t b) const
{
    if (m_kerningRecords.empty())
        return 0; // most fonts have no pair: no glyph need be found
    return findKerning(findGlyph(a), findGlyph(b));
}

std::unique_ptr<BitmapFontFile> createBitmapFontFile(const char* text, const std::string& name)
{
    auto font = std::make_unique<BitmapFontFile>(name);
    // TinyXML reads each level of elements a level deeper on the stack: a descriptor of tens of
    // thousands overflows the loading thread's.
    if (nestsDeeperThan(text, kMostNesting)) {
        printMessage(MessageWarning, "Font %s: its descriptor nests elements deeper than %d; no glyph is read\n",
                     name.c_str(), kMostNesting);
        return font;
    }
    TiXmlDocument document;
    // TinyXML 2.6.2 steps over a UTF-8 character by its lead byte's length, so a lead byte just
    // before the end makes it read past the text. The document is read byte by byte instead: the
    // values a font takes are numbers and names, whose bytes pass through unchanged.
    document.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
    // A document cut short still holds the nodes read before the error; the font keeps them.
    document.Accept(font.get());
    if (document.Error()) {
        printMessage(MessageWarning, "Font %s: its descriptor does not parse (%s, row %d, column %d); kept %u glyphs\n",
                     name.c_str(), document.ErrorDesc(), document.ErrorRow(), document.ErrorCol(),
                     font->GetFilledGlyphCount());
    }
    return font;
}

} // namespace shell
