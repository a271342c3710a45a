/*
 * Reads the texts of one language from a table file into a map from id to UTF-16 string. The file
 * opens with an entry count and a list of languages, each with the offset of its block. The load
 * walks that list to the wanted name, skips ahead to the block and takes entries until the end
 * marker. Texts enter the map as they arrive, so those read before a failure remain available.
 */
#include "assets/localisation_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/table_input.h"

using namespace Vudad;

namespace {

constexpr uint32_t kEndMarker = 0xDEADBEEF;
constexpr uint32_t kNameBufferSize = 32 * 1024;

// The language name as the 8-bit text that is compared: the low byte of each UTF-16 character, up
// to the first that is zero.
std::string narrowName(const std::vector<uint8_t>& bytes)
{
    std::string name;
    for (size_t at = 0; at + 1 < bytes.size() && bytes[at]; at += 2)
        name += static_cast<char>(bytes[at]);
    return name;
}

} // namespace

void LocalisationTable::Clear()
{
    m_texts.clear();
    m_entryCount = 0;
}

// The pointer leads into the stored string, so it must not be kept across Clear or another Load.
const char16_t* LocalisationTable::GetText(uint32_t id) const
{
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? nullptr : found->second.c_str();
}

PResult LocalisationTable::Load(const char* fileName, ArchiveManager* archive)
{
    Clear();
    TableInput input(fileName);
    uint32_t languageCount;
    if (PResult result = input.open(archive))
        return result;
    // Without this test an empty file would fail the next read as InsufficientData instead of
    // counting as missing.
    if (input.left() == 0)
        return Result::FileNotFound;
    if (PResult result = input.read(&m_entryCount, sizeof(m_entryCount)))
        return result;
    if (PResult result = input.read(&languageCount, sizeof(languageCount)))
        return result;

    // Names past the buffer's 32 KB are compared on what fits.
    for (uint32_t language = 0; language < languageCount; ++language) {
        uint32_t length, offset;
        if (PResult result = input.read(&length, sizeof(length)))
            return result;
        // Keeps whole two-byte characters within the limit, and the skip below passes the rest: a
        // length of 40000 reads 32768 bytes and skips 7232.
        std::vector<uint8_t> name(std::min(length, kNameBufferSize) & ~1u);
        if (PResult result = input.read(name.data(), name.size()))
            return result;
        if (PResult result = input.skip(length - uint32_t(name.size())))
            return result;
        if (PResult result = input.read(&offset, sizeof(offset)))
            return result;
        if (narrowName(name) == "English") {
            // The offset counts from the start of the file. It is compared first because the
            // unsigned subtraction below would wrap for a smaller one; offset 100 at byte 60 skips
            // 40.
            if (offset < input.position())
                return input.fail(Result::CorruptData, "the English block at %u lies behind byte %u", offset,
                                  input.position());
            if (PResult result = input.skip(offset - input.position()))
                return result;
            break;
        }
    }

    uint32_t reserved;
    if (PResult result = input.read(&reserved, sizeof(reserved)))
        return result;
    for (;;) {
        uint32_t id, length;
        if (PResult result = input.read(&id, sizeof(id)))
            return result;
        // Tested before the length is read, because no length follows the marker.
        if (id == kEndMarker)
            return Result::Ok;
        if (PResult result = input.read(&length, sizeof(length)))
            return result;
        // The bytes still have to be passed over, or the next id would be read from the middle of
        // this text.
        if (id >= m_entryCount || length == 0) {
            // Ids outside the table have no place.
            if (PResult result = input.skip(length))
                return result;
            continue;
        }
        if (PResult result = input.checkFits(length, 1, "text bytes"))
            return result;
        // An odd length of 7 makes 3 characters from 6 bytes; the last byte is skipped after the
        // read to stay in step.
        std::u16string text((length & ~1u) / 2, u'\0');
        if (PResult result = input.read(text.data(), text.size() * 2))
            return result;
        if (PResult result = input.skip(length & 1u))
            return result;
        // If an id occurs twice, the later text replaces the earlier.
        m_texts[id] = std::move(text);
    }
}
