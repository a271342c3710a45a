/*
 * Builds archives made of a data base, an entry count, a directory and then the entries' bytes
 * back to back. Both ways in, from memory and from a folder, first plan names and sizes and have
 * the directory built from that plan, then emit the data in the same order. The directory fixes
 * every offset before any data is written, so the data must match the planned sizes exactly. A
 * failure is returned before the caller's archive is replaced.
 */
#include "tools/data_kit/archive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/log.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

// What the directory needs to know of an entry. The name is a view, so the string behind it must
// stay in place until the directory is written.
struct PlannedEntry
{
    std::string_view m_name;
    uint64_t m_size;
    std::optional<uint32_t> m_forgedSize;
    std::optional<uint32_t> m_forgedOffset;
};

// The data base, the count and the directory. Every position the reader adds up (data base +
// offset + size) is a 32-bit number, so the whole file must stay below 4 GiB.
PResult writeDirectory(const std::vector<PlannedEntry>& entries, Bytes& directory, const WriteOptions& options)
{
    // 8 bytes for the data base and the count, then 12 per entry (name length, size, offset) plus
    // its name. Entries "a" of 5 bytes and "bc" of 7 give 8 + 13 + 14 = 35, offsets 0 and 5, and a
    // file of 47 bytes.
    uint64_t dataBase = 8;
    std::set<std::string_view> names;
    for (const PlannedEntry& entry : entries) {
        if (!names.insert(entry.m_name).second && !options.m_forge)
            return refuse(Vudad::Result::AlreadyExists, "archive entry \"" + std::string(entry.m_name) + "\"",
                          "the name is already in the archive");
        dataBase += 12 + entry.m_name.size();
    }
    // Summed in 64 bits so the total cannot wrap before it is compared, and from the real sizes,
    // not the forged ones.
    uint64_t end = dataBase;
    for (const PlannedEntry& entry : entries) {
        end += entry.m_size;
        if (end > UINT32_MAX)
            return refuse(Vudad::Result::OutOfRange, "archive entry \"" + std::string(entry.m_name) + "\"",
                          "it ends at byte %llu, past the 4 GiB a 32-bit offset reaches", (unsigned long long)end);
    }
    ByteEmitter out(directory);
    out.u32(uint32_t(dataBase));
    out.u32(uint32_t(entries.size()));
    uint32_t offset = 0;
    for (const PlannedEntry& entry : entries) {
        out.u32(uint32_t(entry.m_name.size()));
        out.bytes(entry.m_name);
        out.u32(entry.m_forgedSize.value_or(uint32_t(entry.m_size)));
        out.u32(entry.m_forgedOffset.value_or(offset));
        // Advances by the real size even when the entry's own numbers are forged, so the entries
        // after it still point at their data. Offsets count from the data base, not from the start
        // of the file.
        offset += uint32_t(entry.m_size);
    }
    return Ok;
}

} // namespace

std::string tableEntryName(std::string_view fileName)
{
    return std::string(kPlatformFolder) + "/" + std::string(fileName);
}

std::string clusterEntryName(std::string_view cluster)
{
    return std::string(kPlatformFolder) + "/" + std::string(cluster) + ".vudad";
}

// Fonts and sounds take no platform folder, unlike tables and clusters: font "menu" becomes
// "Fonts/menu.fnt".
std::string fontEntryName(std::string_view font)
{
    return "Fonts/" + std::string(font) + ".fnt";
}

std::string soundEntryName(std::string_view sound)
{
    return std::string(sound) + ".wav";
}

PResult writeArchive(const std::vector<ArchiveEntry>& entries, Bytes& archive, const WriteOptions& options)
{
    std::vector<PlannedEntry> planned;
    for (const ArchiveEntry& entry : entries)
        planned.push_back({entry.m_name, entry.m_bytes.size(), entry.m_forgedSize, entry.m_forgedOffset});
    Bytes bytes;
    // Any result other than Ok converts to true. The caller's archive is assigned only at the end,
    // so a refusal leaves it as it was.
    if (PResult result = writeDirectory(planned, bytes, options))
        return result;
    for (const ArchiveEntry& entry : entries)
        bytes.insert(bytes.end(), entry.m_bytes.begin(), entry.m_bytes.end());
    archive = std::move(bytes);
    return Ok;
}

PResult packFolder(const std::string& folder, const std::string& archivePath, std::string_view dataSet)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        Vudad::printMessage(Vudad::MessageError, "No folder %s to pack\n", folder.c_str());
        return Vudad::Result::FileNotFound;
    }
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Names are relative to the folder with forward slashes on every platform.
        if (it->is_regular_file())
            names.push_back(fs::relative(it->path(), folder).generic_string());
    }
    if (!dataSet.empty())
        names.push_back(kDataSetEntry);
    // Directory iteration has no defined order; sorting makes the entry order depend on the names
    // alone. The marker is added before this and takes its sorted place.
    std::sort(names.begin(), names.end());
    // The marker's bytes come from memory; every other entry's from its file.
    const auto isMarker = [&](const std::string& name) { return !dataSet.empty() && name == kDataSetEntry; };
    // The plan holds views into names, so names must not be changed or reordered from here on.
    std::vector<PlannedEntry> planned;
    for (const std::string& name : names)
        planned.push_back({name, isMarker(name) ? dataSet.size() : fs::file_size(fs::path(folder) / name, error), {}, {}});
    Bytes directory;
    if (PResult result = writeDirectory(planned, directory, {}))
        return result;

    // Built beside the target and renamed at the end, so a failure leaves no archive behind.
    std::string partial = archivePath + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(directory.data()), std::streamsize(directory.size()));
    for (size_t i = 0; i < names.size() && out; ++i) {
        if (isMarker(names[i])) {
            out.write(dataSet.data(), std::streamsize(dataSet.size()));
            continue;
        }
        std::ifstream in(fs::path(folder) / names[i], std::ios::binary);
        std::vector<char> buffer(1 << 16);
        // Copies exactly the size already written in the directory. A file that has grown since is
        // cut there; one that has shrunk leaves bytes missing and fails the pack, as the offsets
        // after it would be wrong.
        uint64_t left = planned[i].m_size;
        while (in && out && left > 0) {
            in.read(buffer.data(), std::streamsize(std::min<uint64_t>(left, buffer.size())));
            // The last read may come up short, so gcount() and not the requested size says how
            // much to write.
            out.write(buffer.data(), in.gcount());
            left -= uint64_t(in.gcount());
        }
        if (left > 0) {
            Vudad::printMessage(Vudad::MessageError, "Cannot read %s from %s\n", names[i].c_str(), folder.c_str());
            out.close();
            fs::remove(partial, error);
            return Vudad::Result::FileNotFound;
        }
    }
    // Closed before the check so that a failed final flush shows in the stream's state. The rename
    // runs only if the stream is good, and the comma expression then yields its error code.
    out.close();
    if (!out || (fs::rename(partial, archivePath, error), error)) {
        Vudad::printMessage(Vudad::MessageError, "Cannot write %s\n", archivePath.c_str());
        fs::remove(partial, error);
        return Vudad::Result::AccessDenied;
    }
    return Ok;
}

} // namespace Vellmark::DataKit
