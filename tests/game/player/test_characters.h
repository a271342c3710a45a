#pragma once

#include <cstdint>

#include "game/tables/game.h"

namespace vtest {

// A character made for a case at (x, y): of that kind, "Guarding" on its feet, never pinned or
// punched, with the looks a pin, a punch and a fall give it (18, 465, 464), its floor at y 599,
// and 554 left where it is knocked out or shot.
game::Self character(int32_t object, double x, double y, const char16_t* kind = u"Guard");

} // namespace vtest
