#pragma once

#include "game/tables/game.h"

// The devices module: the level's usable objects and their structure, so far the stairwells.

namespace devices {

// The stairwell family's events (stairwells.cpp).
ObjectEventList stairwellEvents();

// The module record: the devices module's event rows.
game::GameModule devicesModule();

} // namespace devices
