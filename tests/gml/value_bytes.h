#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "assets/byte_stream.h"
#include "gml/value.h"

namespace vtest {

using Bytes = std::vector<uint8_t>;

// The save-game bytes of a value.
inline Bytes saveValue(gml::IGMLVar& value)
{
    ByteStream stream;
    stream.Allocate(0);
    ByteStreamWriter writer(stream);
    value.serialize(writer);
    Bytes bytes(stream.data, stream.data + writer.GetPosition());
    stream.Close();
    return bytes;
}

// Reads bytes into value; consumed, when given, receives how many bytes were read.
inline Vudad::PResult loadValue(gml::IGMLVar& value, Bytes bytes, int32_t* consumed = nullptr)
{
    ByteStream stream;
    stream.data = bytes.data();
    stream.size = int32_t(bytes.size());
    stream.open = 1;
    ByteStreamReader reader(stream);
    Vudad::PResult result = value.deserialize(reader);
    if (consumed)
        *consumed = stream.position;
    return result;
}

// Little-endian pieces of a hand-made stream.
inline void appendWords(Bytes& bytes, std::initializer_list<int32_t> words)
{
    for (int32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(word) >> shift));
    }
}

inline Bytes words(std::initializer_list<int32_t> values)
{
    Bytes bytes;
    appendWords(bytes, values);
    return bytes;
}

} // namespace vtest
