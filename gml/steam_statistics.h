#pragma once

#include "gml/value.h"

// The GML built-ins over the Steam client's user statistics and achievements. Names are wide
// strings, passed as their 8-bit text. A failing call never stops the game: it is logged at
// level 2, and the built-in answers as if there were nothing; set, clear and reset store the
// statistics only when they succeeded.

namespace gml {

void steam_request_current_stats();
// Integer 1 when the achievement is unlocked, else 0.
GMLVarHandle steam_get_achievement(const GMLVarHandle& name);
void steam_set_achievement(const GMLVarHandle& name);
void steam_clear_achievement(const GMLVarHandle& name);
void steam_reset_all_stats_achievements();

} // namespace gml
