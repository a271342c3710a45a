#pragma once

class GMKDataManager;

namespace gml {

// The asset tables that the runtime and the game's registrations read (which resources exist,
// object records). The shell lends its data manager (ShellServices) when the tables are loaded;
// until then there are none, and every resource counts as absent.
const GMKDataManager* assetTables();

} // namespace gml
