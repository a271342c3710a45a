// The player module's record: the event rows of its object families, and the one entry row it
// owns.
#include "game/player/character.h"

namespace game {
namespace {

void fillEntries(Entries& table)
{
    table.police_countdown_start = police_countdown_start;
}

} // namespace

GameModule playerModule()
{
    return {"player", Rank::Player, {playerObjectEvents(), playerBodyEvents(), playerSaveAlarmEvents(), playerKeyEvents(),
             playerLeftButtonEvents(), playerLeftButtonAlarmEvents(), playerDrawEvents()},
            {}, fillEntries};
}

} // namespace game
