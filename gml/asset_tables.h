#pragma once

class GMKDataManager;

namespace gml {

// The asset tables that the runtime and the game's registrations read (which resources exist,
// object records). The application installs its data manager when the tables are loaded;
// until then there are none, and every resource counts as absent.
const GMKDataManager* assetTables();
void installAssetTables(const GMKDataManager* tables);

} // namespace gml
