// libFuzzer over the GML value reader of save games, under the sanitizers. Seeds and every
// reproducer live in tests/gml/corpus/value_reader and replay in the test suite.
#include <cstdlib>

#include "engine/core/log.h"
#include "tools/fuzz/value_reader_input.h"

namespace {

struct QuietLog : Vudad::PTTYCallback
{
    void print(int, const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzValueReader::runInput(data, size))
        std::abort();
    return 0;
}
