/*
 * Makes a uniquely named folder with mkdtemp; if that fails the path stays empty and the
 * destructor removes nothing.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>

namespace vtest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vellmark-test-XXXXXX").string();
    m_path = mkdtemp(pattern.data()) ? pattern : std::string();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

} // namespace vtest
