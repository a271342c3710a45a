// libFuzzer over the atlas table: any input is the table's file, found in an archive as the game
// finds it; after a complete load every atlas, sprite and background entry is looked up. With
// VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed tables made by the data kit into that
// folder.
#include "app/drawing/atlas_manager.h"
#include "tools/data_kit/atlas_table.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

void writeSeeds(const char* folder)
{
    const struct
    {
        const char* name;
        kit::AtlasTable table;
    } seeds[] = {
        {"two_atlases", {{"Demo", "Rooms"}, {0, 1, -1}, {1}}},
        {"empty", {}},
        {"name_of_128", {{std::string(128, 'n')}, {0}, {0}}},
        {"index_past_atlases", {{"Demo"}, {5, -7}, {3}}},
    };
    DataFuzz::writeForgedSeeds(folder, seeds, [](const auto& seed, kit::Bytes& bytes, const kit::WriteOptions& forge) {
        kit::writeAtlasTable(seed.table, bytes, forge);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArchiveManager archive;
    if (!DataFuzz::openAsTable(archive, kit::kAtlasesFile, data, size))
        return 0;
    // No cluster manager: nothing here loads an atlas.
    shell::AtlasManager atlases(nullptr, &archive, nullptr);
    if (atlases.Load(kit::kAtlasesFile) != Vudad::Result::Ok)
        return 0;
    int64_t sum = 0;
    for (int32_t index = -1; index <= atlases.GetAtlasCount(); ++index) {
        if (const shell::AtlasRecord* atlas = atlases.GetAtlas(index, false))
            sum += atlases.FindAtlas(atlas->m_name);
    }
    // The lists are as long as the file says; a bounded walk past both ends.
    for (int32_t index = -1; index <= 4096; ++index)
        sum += int64_t(atlases.GetSpriteAtlas(index)) + atlases.GetBackgroundAtlas(index);
    static volatile int64_t sink = 0;
    sink = sink + sum;
    return 0;
}
