/*
 * Resolves relative paths against the running executable's folder, read once from /proc/self/exe,
 * whatever the current directory.
 */
#include "tests/support/program_dir.h"

#include <filesystem>

namespace vtest {

std::string fromProgram(const std::string& relative)
{
    static const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (folder / relative).lexically_normal().string();
}

} // namespace vtest
