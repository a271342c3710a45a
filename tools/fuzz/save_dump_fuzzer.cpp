// libFuzzer over the data kit's save game dump: any input is dumped; a refusal must end with
// "damaged at byte N: ..." for an N within the input, a dump that succeeds with the end marker.
// With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed saves into that folder.
#include "tests/tools/data_kit/save_game_bytes.h"
#include "tools/data_kit/save_dump.h"
#include "tools/fuzz/data_fuzz_support.h"

#include <cstdlib>
#include <string>

namespace {

namespace kit = Vellmark::DataKit;
using namespace SaveGameBytes;

// One global of each kind that carries a payload, nested ones included.
void everyKind(ByteEmitter& out)
{
    const std::vector<std::vector<uint32_t>> values = {
        {1, 7},
        {4, 2, 14, 1, 7, 900, 8, 0xFFFFFFFF},
        {5, 100001, 10, 46, 0, 0, 300, 9, 1448, 11, 3, 0xDEADBEEF, 0xDEADBEEF},
        {6, 699},
        {10, 0, 0, 0, 0, 0, 0x3FF00000},
        {12, 3},
        {16, 0, 0, 4, 1, 0, 0, 0x04030201},
        {17, 1, 64, 32},
        {18, 1, 2},
        {21, 100001, 1, 30, 0xDEADBEEF},
        {22},
    };
    for (size_t i = 0; i < values.size(); ++i) {
        out.u32(uint32_t(i));
        for (uint32_t word : values[i])
            out.u32(word);
    }
    out.u32(uint32_t(values.size()));
    stringValue(out, u"ab");
    out.u32(uint32_t(values.size()) + 1); // a path of one point
    out.u32(15);
    out.u8(1);
    out.zeros(8);
    out.u32(1);
    out.zeros(24);
}

void writeSeeds(const char* folder)
{
    DataFuzz::writeSeed(folder, "small_state", smallState(false));
    DataFuzz::writeSeed(folder, "empty", saveGame({}));
    DataFuzz::writeSeed(folder, "every_kind", saveGame({.globals = everyKind}));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kit::Bytes bytes(data, data + size);
    std::string text;
    Vudad::PResult result = kit::dumpSaveGame(bytes, text);
    const size_t lineStart = text.rfind('\n', text.size() - 2) + 1; // 0 for a single line
    const std::string last = text.substr(lineStart);
    if (result == Vudad::Result::Ok) {
        if (last.rfind("marker/end ", 0) != 0)
            std::abort();
    } else if (result != Vudad::Result::CorruptData || last.rfind("damaged at byte ", 0) != 0 ||
               std::strtoull(last.c_str() + 16, nullptr, 10) > size) {
        std::abort();
    }
    return 0;
}
