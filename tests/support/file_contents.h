#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vtest {

// Whole-file helpers for fixtures, made with the standard library so they share nothing with the
// code under test. writeFileContents creates missing folders.
inline void writeFileContents(const std::string& path, const std::string& contents)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

inline std::string readFileContents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A game file name ("\\" between folders) as this system's path.
inline std::string gamePath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// Lines joined with CR LF, each ended, as the game's text files hold them.
inline std::string crlfLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\r\n";
    return joined;
}

} // namespace vtest
