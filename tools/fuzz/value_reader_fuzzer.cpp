// libFuzzer over the GML value reader of save games: any input loads into a fresh value under
// the sanitizers; a value that loads is written again and must read back. The corpus lives in
// tests/fuzz/value_reader.
#include <cstdint>
#include <cstdlib>

#include "assets/byte_stream.h"
#include "engine/core/log.h"
#include "gml/value.h"

namespace {

struct QuietLog : Vudad::PTTYCallback
{
    void print(int, const char*) override {}
};

bool reloads(gml::GMLVar& value)
{
    ByteStream saved;
    saved.Allocate(0);
    ByteStreamWriter writer(saved);
    value.serialize(writer);
    saved.size = writer.GetPosition();
    saved.position = 0;
    ByteStreamReader reader(saved);
    gml::GMLVar copy;
    bool loaded = copy.deserialize(reader) == Vudad::Result::Ok;
    saved.Close();
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    ByteStream stream;
    stream.data = const_cast<uint8_t*>(data);
    stream.size = int32_t(size);
    stream.open = 1;
    ByteStreamReader reader(stream);
    gml::GMLVar value(1);
    bool clean = value.deserialize(reader) ? value.type() == gml::GMLVarKind::None : reloads(value);
    if (!clean)
        std::abort();
    return 0;
}
