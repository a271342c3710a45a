#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DataKitTest {

// Little-endian fields read back from written bytes, independent of the writers' emitter.
inline uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 | uint32_t(bytes.at(offset + 2)) << 16 |
           uint32_t(bytes.at(offset + 3)) << 24;
}

inline int32_t i32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    return int32_t(u32At(bytes, offset));
}

inline uint16_t u16At(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint16_t(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

inline std::string textAt(const std::vector<uint8_t>& bytes, size_t offset, size_t size)
{
    return std::string(bytes.begin() + long(offset), bytes.begin() + long(offset + size));
}

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace DataKitTest
