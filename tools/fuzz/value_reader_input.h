#pragma once

#include <cstddef>
#include <cstdint>

#include "app/data/byte_stream.h"
#include "gml/value.h"

namespace FuzzValueReader {

// One input of the value reader: it loads into a fresh value; a value that loads is written
// again and read back, which must succeed.
inline bool runInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return true;
    ByteStream stream;
    stream.data = const_cast<uint8_t*>(data);
    stream.size = int32_t(size);
    stream.open = 1;
    ByteStreamReader reader(stream);
    gml::GMLVar value(1);
    if (value.deserialize(reader))
        return value.type() == gml::GMLVarKind::None;
    ByteStream saved;
    saved.Allocate(0);
    ByteStreamWriter writer(saved);
    value.serialize(writer);
    saved.size = writer.GetPosition();
    saved.position = 0;
    ByteStreamReader again(saved);
    gml::GMLVar copy;
    bool reloaded = copy.deserialize(again) == Vudad::Result::Ok;
    saved.Close();
    return reloaded;
}

} // namespace FuzzValueReader
