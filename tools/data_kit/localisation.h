#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

inline constexpr uint32_t kLocalisationEndMarker = 0xDEADBEEF;

struct LocalisedText
{
    uint32_t m_id = 0;
    std::u16string m_text{};
    // Forging: raw bytes after the text, counted in its length (an odd length).
    std::string m_strayBytes{};
};

struct Language
{
    std::u16string m_name{};
    std::vector<LocalisedText> m_texts{};
    // Forging: this block offset in place of the true one; a block without its end marker.
    std::optional<uint32_t> m_forgedOffset = std::nullopt;
    bool m_forgeNoEndMarker = false;
};

struct LocalisationTable
{
    uint32_t m_entryCount = 0;
    std::vector<Language> m_languages{};
};

// "vellmark_localization.bin": u32 entry count e, u32 language count g, g records {u32 name
// length L, L bytes of UTF-16LE name, u32 offset of the language's block from the start of the
// file}; then the blocks in language order, each u32 0, records {u32 id, u32 length B, B bytes
// of UTF-16LE text}, and the end marker 0xDEADBEEF. Refused unless forging: a text id at or
// above e, or equal to the end marker (Result::OutOfRange).
PResult writeLocalisation(const LocalisationTable& table, Bytes& file, const WriteOptions& options = {});

// Text conversions for sources and dumps. Malformed UTF-8 becomes U+FFFD; unpaired
// surrogates become U+FFFD in UTF-8.
std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

} // namespace Vellmark::DataKit
