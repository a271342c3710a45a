#include "game/tables/entries.h"

#include <array>

#include "engine/core/log.h"
#include "engine/platform/assertion.h"

namespace game {

namespace {

constexpr EntryRowInfo kRows[] = {
#define GAME_ENTRY_INFO(owner, result, name, parameters) {#name, Rank::owner},
    GAME_ENTRY_ROWS(GAME_ENTRY_INFO)
#undef GAME_ENTRY_INFO
};
static_assert(std::size(kRows) == size_t(EntryRow::Count));

// Not game state: the table the program fills once at start, and which stubs have spoken.
// Neither is saved or hashed, and neither changes what the game does.
Entries g_entries;                                           // wiring: filled once at start
std::array<bool, size_t(EntryRow::Count)> g_stubReported{}; // wiring: a log line said once a run

} // namespace

std::span<const EntryRowInfo> entryRows()
{
    return kRows;
}

void reportStub(EntryRow row)
{
    bool& reported = g_stubReported[size_t(row)];
    if (reported)
        return;
    reported = true;
    Vudad::printMessage(Vudad::MessageWarning, "GAME_STUB: %s\n", kRows[size_t(row)].name);
}

void recordLeastForm(const char* name)
{
    Vudad::printMessage(Vudad::MessageInfo, "%s (least form)\n", name);
}

bool Entries::filled(EntryRow row) const
{
    switch (row) {
#define GAME_ENTRY_FILLED(owner, result, name, parameters)                                                     \
    case EntryRow::name:                                                                                       \
        return name != decltype(name)(&entryStub<EntryRow::name>);
        GAME_ENTRY_ROWS(GAME_ENTRY_FILLED)
#undef GAME_ENTRY_FILLED
    case EntryRow::Count:
        break;
    }
    return false;
}

bool Entries::same(const Entries& other, EntryRow row) const
{
    switch (row) {
#define GAME_ENTRY_SAME(owner, result, name, parameters)                                                       \
    case EntryRow::name:                                                                                       \
        return name == other.name;
        GAME_ENTRY_ROWS(GAME_ENTRY_SAME)
#undef GAME_ENTRY_SAME
    case EntryRow::Count:
        break;
    }
    return true;
}

const Entries& entries()
{
    return g_entries;
}

void installEntries(const Entries& table)
{
    g_entries = table;
}

void clearStubReports()
{
    g_stubReported = {};
}

} // namespace game
