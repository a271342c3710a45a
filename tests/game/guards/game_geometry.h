#pragma once

#include "tools/data_kit/data_source.h"

// The game's own records of its level geometry's families (data/game/tables/meetings.txt: the
// walls under PathBlocker, the floors between storeys and the walls under AimBlocker) laid over an
// area's records, so that a case meets the walls and floors the campaign's rooms are built of. The
// wide floor shows the area's normal floor picture, the area having no picture of its own for it.
namespace vtest {

void layGameGeometry(Vellmark::DataKit::DataSet& data);

} // namespace vtest
