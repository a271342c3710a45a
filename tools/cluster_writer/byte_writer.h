/*
 * Appends to a byte vector that the caller owns and must keep alive, since only a reference is
 * held. The chosen byte order affects whole words alone; blocks, single bytes and varints go out
 * the same either way.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace Vudad::Tools {

// Appends bytes and 32-bit words in a chosen byte order.
class PByteWriter
{
public:
    PByteWriter(std::vector<unsigned char>& bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    void word(uint32_t value)
    {
        unsigned char bytes[4];
        // 0x11223344 goes out as 11 22 33 44 when big-endian, else 44 33 22 11.
        for (int i = 0; i < 4; ++i)
            bytes[m_bigEndian ? 3 - i : i] = uint8_t(value >> (8 * i));
        append(bytes, 4);
    }
    void append(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    void byte(uint8_t value) { m_bytes.push_back(value); }
    // LEB128: seven bits a byte, least significant first.
    void varint(uint32_t value)
    {
        while (value >= 0x80) {
            // 300 gives AC, then 02.
            byte(uint8_t(value | 0x80));
            value >>= 7;
        }
        byte(uint8_t(value));
    }
    size_t size() const { return m_bytes.size(); }
    bool isBigEndian() const { return m_bigEndian; }

private:
    std::vector<unsigned char>& m_bytes;
    bool m_bigEndian;
};

} // namespace Vudad::Tools
