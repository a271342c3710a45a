// The player module's record: the event rows of its object families, and the one entry row it
// owns.
#include "game/player/player.h"

namespace game {
namespace {

// The police countdown comes with the killing and knocking-out scripts; until then its row says
// that it was asked for.
void police_countdown_start(Self)
{
    reportStub(EntryRow::police_countdown_start);
}

void fillEntries(Entries& table)
{
    table.police_countdown_start = police_countdown_start;
}

} // namespace

GameModule playerModule()
{
    return {"player", Rank::Player, {playerObjectEvents(), playerBodyEvents(), playerSaveAlarmEvents(), playerKeyEvents()},
            {}, fillEntries};
}

} // namespace game
