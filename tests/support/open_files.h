#pragma once

#include <filesystem>
#include <string>

namespace vtest {

// Whether this process holds a descriptor on the file.
inline bool fileIsOpen(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path);
    for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) {
        if (std::filesystem::read_symlink(item.path(), error) == target)
            return true;
    }
    return false;
}

} // namespace vtest
