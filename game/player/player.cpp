// The player module's record: the event rows of its object families. It fills no entry rows:
// the modules above call its scripts directly.
#include "game/player/player.h"

namespace game {

GameModule playerModule()
{
    return {"player", Rank::Player, {playerObjectEvents(), playerBodyEvents()}, {}, nullptr};
}

} // namespace game
