// libFuzzer over the level file check: any input is a level file's bytes. What the check accepts
// is written back as the editor writes it, and that file must be accepted with the same records
// and write the same bytes again: a level read and saved never drifts. The corpus lives in
// tests/fuzz/level_file (its seeds are written by `vellmark-data level`).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/editor/level_file.h"
#include "gml/pools.h"

namespace {

struct QuietLog : Vudad::PTTYCallback
{
    void print(int, const char*) override {}
};

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool sameRecords(const std::vector<editor::LevelRecord>& a, const std::vector<editor::LevelRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].object != b[i].object || a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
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
    const editor::LevelCheck first = editor::checkLevelFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first.check.accepted()) {
        require(first.records.empty());
        return 0;
    }
    for (const editor::LevelRecord& record : first.records)
        require(editor::isPaletteObject(record.object));
    const std::string written = editor::levelFileBytes(first.records);
    const editor::LevelCheck again = editor::checkLevelFile(written);
    require(again.check.accepted());
    require(sameRecords(first.records, again.records));
    require(editor::levelFileBytes(again.records) == written);
    return 0;
}
