/*
 * Writes a localisation table to its binary form and converts text between UTF-8 and UTF-16.
 * writeLocalisation checks the ids first, then writes a header of language names and offsets, then
 * each language's texts, filling in the offsets as it reaches them. The two converters replace
 * what they can't decode with U+FFFD and never fail.
 */
#include "tools/data_kit/localisation.h"

namespace Vellmark::DataKit {

namespace {

void emitUtf16(ByteEmitter& out, std::u16string_view text)
{
    for (char16_t c : text)
        out.u16(c);
}

// An id must lie below the entry count and differ from the end marker, which would read as the
// close of the language's list. Forged tables skip the check so that they can break both rules.
PResult checkTexts(const LocalisationTable& table, const WriteOptions& options)
{
    if (options.m_forge)
        return Vudad::Result::Ok;
    for (const Language& language : table.m_languages) {
        for (const LocalisedText& text : language.m_texts) {
            if (text.m_id >= table.m_entryCount || text.m_id == kLocalisationEndMarker)
                return refuse(Vudad::Result::OutOfRange,
                              "text " + std::to_string(text.m_id) + " of language \"" + utf8FromUtf16(language.m_name) + "\"",
                              "the table has %u entries", table.m_entryCount);
        }
    }
    return Vudad::Result::Ok;
}

// The shifts bind tighter than the "|", so each byte is its prefix plus six bits or fewer: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

PResult writeLocalisation(const LocalisationTable& table, Bytes& file, const WriteOptions& options)
{
    if (PResult result = checkTexts(table, options))
        return result;
    Bytes bytes;
    ByteEmitter out(bytes);
    out.u32(table.m_entryCount);
    out.u32(uint32_t(table.m_languages.size()));
    std::vector<size_t> offsetFields;
    for (const Language& language : table.m_languages) {
        out.u32(uint32_t(2 * language.m_name.size()));
        emitUtf16(out, language.m_name);
        offsetFields.push_back(out.position());
        // A placeholder: where a language's texts begin isn't known until every name has been
        // written.
        out.u32(0);
    }
    for (size_t i = 0; i < table.m_languages.size(); ++i) {
        const Language& language = table.m_languages[i];
        // Must run before the zero below is written, as the offset points at that zero and not at
        // the first text.
        out.patchU32(offsetFields[i], language.m_forgedOffset.value_or(uint32_t(out.position())));
        out.u32(0);
        for (const LocalisedText& text : language.m_texts) {
            out.u32(text.m_id);
            // The length counts bytes, not characters: "ab" with one stray byte gives 5.
            out.u32(uint32_t(2 * text.m_text.size() + text.m_strayBytes.size()));
            emitUtf16(out, text.m_text);
            out.bytes(text.m_strayBytes);
        }
        if (!language.m_forgeNoEndMarker)
            out.u32(kLocalisationEndMarker);
    }
    file = std::move(bytes);
    return Vudad::Result::Ok;
}

std::u16string utf16FromUtf8(std::string_view text)
{
    std::u16string result;
    for (size_t i = 0; i < text.size();) {
        auto byte = uint8_t(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks one that can't start a
        // character, such as a lone continuation byte.
        int extra = byte < 0x80 ? 0 : byte >> 5 == 6 ? 1 : byte >> 4 == 14 ? 2 : byte >> 3 == 30 ? 3 : -1;
        char32_t c = extra == 0 ? byte : extra == 1 ? byte & 0x1F : extra == 2 ? byte & 0x0F : byte & 0x07;
        bool valid = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            auto next = uint8_t(text[i + size_t(k)]);
            valid = next >> 6 == 2;
            c = c << 6 | (next & 0x3F);
        }
        // Only one byte is skipped, so decoding resumes at the very next one: E2 82 at the end of
        // the text gives two U+FFFD.
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            result += u'\uFFFD';
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (c >= 0x10000) {
            // Splits the value above 0x10000 into two ten-bit halves: U+1F600 leaves 0xF600,
            // giving D83D and DE00.
            result += char16_t(0xD800 + ((c - 0x10000) >> 10));
            result += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            result += char16_t(c);
        }
    }
    return result;
}

std::string utf8FromUtf16(std::u16string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high half counts only with a low half right after it, and the pair uses up both units;
        // a half on its own becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(result, c);
    }
    return result;
}

} // namespace Vellmark::DataKit
