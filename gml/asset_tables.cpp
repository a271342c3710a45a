/*
 * Hands out the shell's asset tables, looked up on each call.
 */
#include "gml/asset_tables.h"

#include "gml/services.h"

namespace gml {

const GMKDataManager* assetTables()
{
    return shellServices().assetTables;
}

} // namespace gml
