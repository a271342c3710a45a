#pragma once

#include <cstdint>

#include "tools/data_kit/data_source.h"

// The game's own records of its level geometry's families (data/game/tables/meetings.txt and
// settled.txt: the aim blocker and what stands under it, the walls under PathBlocker, every floor
// and the closed door's body) laid over an area's records, so that a case meets the walls, floors
// and doors the campaign's rooms are built of. The wide floor and the narrow floor piece show the
// area's normal floor picture, the area having no picture of their own for them.
namespace vtest {

void layGameGeometry(Vellmark::DataKit::DataSet& data);

// The devices area's records of the blocks the devices keep while shut, with the devices that make
// them (the vault door, its slab and its shut leaf; the trapdoor's lid), their pictures and masks,
// where the set has none of its own: laid before layGameGeometry, which puts the blocks where the
// game does.
void layShutBlocks(Vellmark::DataKit::DataSet& data);

// The game's own record of a sprite the area has (data/game/tables/settled.txt) over the area's,
// one picture with the box and origin the game gives it.
void layGameSprite(Vellmark::DataKit::DataSet& data, int32_t sprite);

} // namespace vtest
