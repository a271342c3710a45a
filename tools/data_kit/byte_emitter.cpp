/*
 * Gives the table writers their common refusal and name check, and moves whole files between disk
 * and memory. A failure is logged where it is found and handed back as a code, which a caller can
 * return unchanged.
 */
#include "tools/data_kit/byte_emitter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace Vellmark::DataKit {

PResult refuse(PResult code, const std::string& what, const char* reasonFormat, ...)
{
    // vsnprintf cuts a longer reason to 511 characters and a terminator.
    char reason[512];
    va_list arguments;
    va_start(arguments, reasonFormat);
    std::vsnprintf(reason, sizeof reason, reasonFormat, arguments);
    va_end(arguments);
    Vudad::printMessage(Vudad::MessageError, "Refused %s: %s\n", what.c_str(), reason);
    return code;
}

PResult checkName(std::string_view name, size_t fieldSize, const std::string& what, const WriteOptions& options)
{
    // For a 40-byte field, 39 bytes pass and 40 pass only when forging; 41 are refused even then,
    // because ByteEmitter::text asserts that the text fits.
    if (name.size() < fieldSize || (name.size() == fieldSize && options.m_forge))
        return Vudad::Result::Ok;
    return refuse(Vudad::Result::InvalidArgument, what, "name \"%.*s\" is %zu bytes, the field holds %zu and a terminator",
                  int(name.size()), name.data(), name.size(), fieldSize - 1);
}

PResult saveFile(const std::string& path, const Bytes& bytes)
{
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so there is no folder to make. The error code goes
    // unread: if a folder could not be made, the open below fails and the check after close
    // reports it.
    if (!parent.empty())
        std::filesystem::create_directories(parent, error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the check flushes the buffer, so a write that fails only at that point still
    // counts.
    file.close();
    if (!file) {
        Vudad::printMessage(Vudad::MessageError, "Cannot write %s\n", path.c_str());
        return Vudad::Result::AccessDenied;
    }
    return Vudad::Result::Ok;
}

PResult loadFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Vudad::printMessage(Vudad::MessageError, "Cannot read %s\n", path.c_str());
        return Vudad::Result::FileNotFound;
    }
    // Stream buffer iterators copy the raw bytes, whitespace included, and replace what the string
    // held.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return Vudad::Result::Ok;
}

std::vector<std::string> expandFolders(const std::vector<std::string>& paths, std::string_view extension)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code error;
        // Anything that is not a folder, a missing path too, passes through in its place and is
        // left to whoever opens it.
        if (!fs::is_directory(path, error)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> inFolder;
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
            if (entry.is_regular_file(error) && entry.path().extension() == extension)
                inFolder.push_back(entry.path().string());
        }
        // Directory order is the file system's: sorted, every machine reads the same.
        std::sort(inFolder.begin(), inFolder.end());
        // Sorting is per folder, so the order of the given paths holds; by bytes, "10.txt" comes
        // before "2.txt".
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

} // namespace Vellmark::DataKit
