#pragma once

#include "app/data/archive_manager.h"
#include "app/data/gmk_data_manager.h"
#include "tests/support/temp_dir.h"

#include <memory>

namespace vtest {

// A data-kit archive with the game's asset tables as the game tables' tests need them, loaded
// into a data manager and installed as the runtime's asset tables while the object lives:
// sprites 13 (a named one) and 14 (unnamed); backgrounds 0 (named) and 1 (unnamed); objects
// 1 (named, its parent 115 named too), 3 (unnamed, pooled) and 115; rooms 16 and 39, in that
// room order.
class GameData
{
public:
    GameData();
    ~GameData();

    GMKDataManager& tables() { return *m_tables; }

private:
    TempDir m_dir;
    ArchiveManager m_archive;
    std::unique_ptr<GMKDataManager> m_tables;
};

} // namespace vtest
