// libFuzzer over the localisation table: any input is the table's file, found in an archive as
// the game finds it. With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed tables made
// by the data kit into that folder.
#include "assets/localisation_table.h"
#include "tools/data_kit/localisation.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

void writeSeeds(const char* folder)
{
    const struct
    {
        const char* name;
        kit::LocalisationTable table;
    } seeds[] = {
        {"english", {8, {{u"Deutsch", {{1, u"Hallo"}}}, {u"English", {{1, u"Hello"}, {7, u"Bye"}, {3, u""}}}}}},
        {"no_english", {4, {{u"Deutsch", {{2, u"Zwei"}}}}}},
        {"odd", {4, {{u"English", {{1, u"abc", "x"}, {9, u"outside"}}}}}},
        {"behind", {4, {{u"English", {{1, u"one"}}, 4u}}}},
    };
    DataFuzz::writeForgedSeeds(folder, seeds, [](const auto& seed, kit::Bytes& bytes, const kit::WriteOptions& forge) {
        kit::writeLocalisation(seed.table, bytes, forge);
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
    if (!DataFuzz::openAsTable(archive, kit::kLocalisationFile, data, size))
        return 0;
    LocalisationTable table;
    table.Load(kit::kLocalisationFile, &archive);
    return 0;
}
