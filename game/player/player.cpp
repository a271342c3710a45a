// The player module's record: the event rows of its object families, and the entry rows it owns.
#include "game/player/player.h"

namespace game {
namespace {

// The police countdown and the killing and knocking-out scripts come together; until then their
// rows say that they were asked for.
void police_countdown_start(Self)
{
    reportStub(EntryRow::police_countdown_start);
}

void character_kill(Self, const Value&)
{
    reportStub(EntryRow::character_kill);
}

void character_knock_out(Self, const Value&)
{
    reportStub(EntryRow::character_knock_out);
}

void fillEntries(Entries& table)
{
    table.police_countdown_start = police_countdown_start;
    table.character_kill = character_kill;
    table.character_knock_out = character_knock_out;
}

} // namespace

GameModule playerModule()
{
    return {"player", Rank::Player, {playerObjectEvents(), playerBodyEvents(), playerSaveAlarmEvents(), playerKeyEvents()},
            {}, fillEntries};
}

} // namespace game
