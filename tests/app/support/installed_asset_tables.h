#pragma once

#include <memory>
#include <vector>

#include "assets/archive_manager.h"
#include "assets/gmk_data_manager.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/byte_emitter.h"

namespace vtest {

// Asset tables written by the data kit into an archive in a scratch folder, loaded by a data
// manager and installed as the runtime's asset tables while the object lives. A table left
// empty is not loaded.
class InstalledAssetTables
{
public:
    struct Tables
    {
        Vellmark::DataKit::Bytes sprites;
        Vellmark::DataKit::Bytes backgrounds;
        Vellmark::DataKit::Bytes objects;
        Vellmark::DataKit::Bytes rooms;
        // Further tables, stored in the archive as they are and not loaded.
        std::vector<Vellmark::DataKit::ArchiveEntry> others{};
    };

    explicit InstalledAssetTables(const Tables& tables);
    ~InstalledAssetTables();

    GMKDataManager& tables() { return *m_tables; }
    ArchiveManager& archive() { return m_archive; }

private:
    TempDir m_dir;
    ArchiveManager m_archive;
    std::unique_ptr<GMKDataManager> m_tables;
};

} // namespace vtest
