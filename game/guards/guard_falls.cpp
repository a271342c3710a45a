// Guard ledge falls, landings and glass breaking. Their rules come with the guards' falls; until
// then a landing, a slide off a ledge and glass in the way change nothing.
#include "game/guards/guards.h"

namespace game {

void guard_land(Self) {}

void guard_break_glass_at(Self, double, double) {}

void guard_fall_off_ledge(Self) {}

} // namespace game
