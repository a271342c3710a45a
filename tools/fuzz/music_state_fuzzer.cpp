// libFuzzer over the reading of the music state file: every input is split into lines as the text
// reader gives them (at line feeds, carriage returns dropped, at most 1023 bytes, each byte one
// character widened with its sign); each line's number is read under the sanitizers, and a number
// taken to name a stream must be one that an id holds. The corpus lives in tests/fuzz/music_state.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "game/frontend/music.h"
#include "gml/pools.h"

namespace {

struct QuietLog : Vudad::PTTYCallback
{
    void print(int, const char*) override {}
};

constexpr size_t kLineBytesLimit = 1023;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void readLine(const std::u16string& line)
{
    const double number = frontend::musicStateNumber(line);
    if (!frontend::musicStateNamesAStream(number))
        return;
    require(number >= 1 && number == std::floor(number) && number <= std::numeric_limits<int32_t>::max());
    require(double(int32_t(number)) == number);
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
    std::u16string line;
    for (size_t at = 0; at < size; ++at) {
        const char byte = char(data[at]);
        if (byte == '\n') {
            readLine(line);
            line.clear();
        } else if (byte != '\r' && line.size() < kLineBytesLimit) {
            line.push_back(char16_t(int16_t(static_cast<signed char>(byte))));
        }
    }
    readLine(line);
    return 0;
}
