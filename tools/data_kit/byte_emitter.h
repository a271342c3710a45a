#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/assertion.h"
#include "engine/platform/result.h"

// The data kit: writers of the game's data files (archive, asset tables, rooms, localisation,
// atlas and collision tables, font descriptors, WAV and Ogg), for tests and the demo data set.
// Each writer takes plain structs of field values and gives the file's bytes. Input the game
// could never read is refused with a log line naming the record, and nothing is written;
// WriteOptions::m_forge lets tests write such files on purpose. A truncated file is the
// writer's bytes cut short (`bytes.resize(n)`).
namespace Vellmark::DataKit {

using Bytes = std::vector<uint8_t>;
using Vudad::PResult;

struct WriteOptions
{
    // Write what the default path refuses: a name that fills its field with no terminator,
    // indices beyond a table's capacity, duplicate indices or archive names, more than 8 room
    // backgrounds, room order entries that name no room, text ids at or above the entry count.
    bool m_forge = false;
};

// Appends little-endian fields to a byte vector.
class ByteEmitter
{
public:
    explicit ByteEmitter(Bytes& bytes) : m_bytes(bytes) {}

    void u8(uint8_t value) { m_bytes.push_back(value); }
    void u16(uint16_t value)
    {
        u8(uint8_t(value));
        u8(uint8_t(value >> 8));
    }
    void u32(uint32_t value)
    {
        u16(uint16_t(value));
        u16(uint16_t(value >> 16));
    }
    void i32(int32_t value) { u32(uint32_t(value)); }
    void bytes(const void* data, size_t size)
    {
        const auto* first = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), first, first + size);
    }
    void bytes(std::string_view text) { bytes(text.data(), text.size()); }
    void zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    // The text zero-padded to its field; the caller has checked that it fits (checkName).
    void text(std::string_view text, size_t fieldSize)
    {
        VUDAD_ASSERT(text.size() <= fieldSize);
        bytes(text);
        zeros(fieldSize - text.size());
    }
    // Overwrites a word written earlier, once its value is known.
    void patchU32(size_t offset, uint32_t value)
    {
        VUDAD_ASSERT(offset <= m_bytes.size() && m_bytes.size() - offset >= 4);
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = uint8_t(value >> (8 * i));
    }
    size_t position() const { return m_bytes.size(); }

private:
    Bytes& m_bytes;
};

// Logs "Refused <what>: <reason>" at error level and returns the code.
PResult refuse(PResult code, const std::string& what, const char* reasonFormat, ...)
    __attribute__((format(printf, 3, 4)));

// A name for a zero-terminated field of fieldSize bytes: at most fieldSize - 1 bytes; a name
// filling the whole field is written only when forging. Result::InvalidArgument otherwise.
PResult checkName(std::string_view name, size_t fieldSize, const std::string& what, const WriteOptions& options);

// Writes the bytes to a file (replacing it, making its missing folders).
// Result::AccessDenied, with a log line, when that fails.
PResult saveFile(const std::string& path, const Bytes& bytes);

// A whole file's bytes; Result::FileNotFound with a log line when it cannot be read.
PResult loadFile(const std::string& path, std::string& bytes);

// The paths with each folder among them replaced by its files of the extension (".txt"), in
// byte order of their names.
std::vector<std::string> expandFolders(const std::vector<std::string>& paths, std::string_view extension);

} // namespace Vellmark::DataKit
