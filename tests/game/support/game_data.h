#pragma once

#include "tests/app/support/installed_asset_tables.h"

namespace vtest {

// The game's asset tables as the game tables' tests need them, installed while the object
// lives: sprites 13 (a named one) and 14 (unnamed); backgrounds 0 (named) and 1 (unnamed);
// objects 1 (named, its parent 115 named too), 3 (unnamed, pooled) and 115; rooms 16 and 39,
// in that room order.
class GameData
{
public:
    GameData();

    GMKDataManager& tables() { return m_installed.tables(); }

private:
    InstalledAssetTables m_installed;
};

} // namespace vtest
