// libFuzzer over the data archive's directory and entry reads: any input is opened as the
// archive, then every entry is loaded and released. With VUDAD_FUZZ_SEEDS=<folder> set, the
// first run writes seed archives made by the data kit into that folder.
#include "assets/archive_manager.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

kit::ArchiveEntry entry(const std::string& name, const std::string& text)
{
    return {name, kit::Bytes(text.begin(), text.end())};
}

void writeSeeds(const char* folder)
{
    const struct
    {
        const char* name;
        std::vector<kit::ArchiveEntry> entries;
        bool forge;
    } seeds[] = {
        {"empty", {}, false},
        {"three", {entry("GL/vellmark_rooms.bin", "rooms"), entry("Fonts/a.fnt", ""), entry("a", "x")}, false},
        {"duplicate", {entry("same", "first"), entry("same", "second")}, true},
        {"beyond", {entry("fine", "ok"), {"beyond", kit::Bytes{1, 2}, 5000u, std::nullopt}}, true},
    };
    for (const auto& seed : seeds) {
        kit::Bytes bytes;
        kit::WriteOptions options;
        options.m_forge = seed.forge;
        kit::writeArchive(seed.entries, bytes, options);
        DataFuzz::writeSeed(folder, seed.name, bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = DataFuzz::workFolder() + "/Vellmark.wad";
    DataFuzz::writeBytes(path, data, size);
    ArchiveManager archive;
    archive.Open(path.c_str());
    for (int32_t index = 0; index < int32_t(archive.GetEntryCount()); ++index)
        archive.ReleaseEntry(archive.GetEntryByIndex(index, true));
    return 0;
}
