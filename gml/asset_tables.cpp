#include "gml/asset_tables.h"

namespace gml {

namespace {
const GMKDataManager* g_assetTables = nullptr;
}

const GMKDataManager* assetTables()
{
    return g_assetTables;
}

void installAssetTables(const GMKDataManager* tables)
{
    g_assetTables = tables;
}

} // namespace gml
