#pragma once

// Shared by the fuzz targets of the shell's data readers, which read files rather than memory:
// each input is written to a file in a folder of the process's own, then read back.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "assets/archive_manager.h"
#include "engine/core/log.h"
#include "tools/data_kit/archive.h"

namespace DataFuzz {

class QuietLog : public Vudad::PTTYCallback
{
public:
    void print(int, const char*) override {}
};

// A fresh folder for this process, removed at exit.
inline const std::string& workFolder()
{
    static const struct Folder
    {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("vellmark-fuzz-" + std::to_string(std::random_device()())))
                               .string();
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    return folder.path;
}

inline void writeBytes(const std::string& path, const void* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data),
                                                                  std::streamsize(size));
}

inline void writeSeed(const char* folder, const std::string& name, const Vellmark::DataKit::Bytes& bytes)
{
    std::filesystem::create_directories(folder);
    writeBytes(std::string(folder) + "/" + name, bytes.data(), bytes.size());
}

// Each seed written by the data kit's writer, forging, under the seed's name.
template <typename Seeds, typename Write>
void writeForgedSeeds(const char* folder, const Seeds& seeds, Write write)
{
    Vellmark::DataKit::WriteOptions forge;
    forge.m_forge = true;
    for (const auto& seed : seeds) {
        Vellmark::DataKit::Bytes bytes;
        write(seed, bytes, forge);
        writeSeed(folder, seed.name, bytes);
    }
}

// Opens an archive holding the input as the one entry "GL/<fileName>", as the game finds its
// tables. False when the input is too large for an archive.
inline bool openAsTable(ArchiveManager& archive, const char* fileName, const uint8_t* data, size_t size)
{
    Vellmark::DataKit::Bytes bytes;
    if (Vellmark::DataKit::writeArchive({{Vellmark::DataKit::tableEntryName(fileName),
                                          Vellmark::DataKit::Bytes(data, data + size)}},
                                        bytes) != Vudad::Result::Ok)
        return false;
    const std::string path = workFolder() + "/Vellmark.wad";
    writeBytes(path, bytes.data(), bytes.size());
    return archive.Open(path.c_str()) == Vudad::Result::Ok;
}

// Starts a target: quiet log, and the seeds written when VUDAD_FUZZ_SEEDS names a folder.
template <typename WriteSeeds>
void start(WriteSeeds writeSeeds)
{
    if (const char* folder = std::getenv("VUDAD_FUZZ_SEEDS"))
        writeSeeds(folder);
    static QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
}

} // namespace DataFuzz
