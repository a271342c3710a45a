// libFuzzer over the reading of the resolution file: every input is split into lines as the text
// reader gives them (at line feeds, carriage returns dropped, at most 1023 bytes, each byte one
// character widened with its sign) and its first four lines are read under the sanitizers. A size
// taken as usable must be one a window can have; anything else falls back to the defaults. The
// corpus lives in tests/fuzz/resolution_file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/frontend/frontend.h"
#include "gml/pools.h"

namespace {

struct QuietLog : Vudad::PTTYCallback
{
    void print(int, const char*) override {}
};

constexpr size_t kLineBytesLimit = 1023;
constexpr size_t kLinesRead = 4;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool windowSize(double size)
{
    return std::isfinite(size) && size >= frontend::kLeastDisplaySize && size <= frontend::kMostDisplaySize;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
    gml::GMLPools::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::u16string> lines(1);
    for (size_t at = 0; at < size && lines.size() <= kLinesRead; ++at) {
        const char byte = char(data[at]);
        if (byte == '\n')
            lines.emplace_back();
        else if (byte != '\r' && lines.back().size() < kLineBytesLimit)
            lines.back().push_back(char16_t(int16_t(static_cast<signed char>(byte))));
    }
    if (lines.size() > kLinesRead)
        lines.resize(kLinesRead);
    const frontend::DisplayFileValues values = frontend::resolutionFileValues(lines);
    require(values.hasVerticalSync == (lines.size() == kLinesRead));
    if (values.usable)
        require(windowSize(values.width) && windowSize(values.height));
    return 0;
}
