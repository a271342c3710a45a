/*
 * Turns a list of game modules into look-ups for events, room codes and entry rows, and gives the
 * runtime plain functions that read them. installGameModules() builds one GameInstall, keeps it in
 * g_installed, installs its entry table and returns the exports. The installed... functions
 * forward to that object, so they need the installation to have happened first.
 */
#include "game/tables/module.h"

#include <algorithm>
#include <memory>

#include "engine/platform/assertion.h"
#include "game/tables/constant_registration.h"
#include "game/tables/object_parents.h"

namespace game {

namespace {

// Compares the table row by row before and after one module filled it: a module writes only the
// rows it owns, and no row twice.
void checkFilledBy(const GameModule& module, const Entries& before, const Entries& after)
{
    const std::span<const EntryRowInfo> rows = entryRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        const EntryRow at = EntryRow(row);
        // Ownership is judged from the difference between the two copies, so a row left as it was
        // counts as not written, whoever owns it.
        const bool written = !before.same(after, at);
        VUDAD_ASSERT_MSG(!written || rows[row].owner == module.rank, "a module fills only the entry rows it owns");
        VUDAD_ASSERT_MSG(!(before.filled(at) && written), "an entry row filled twice");
    }
}

EventFunction noInstanceCode(int, int)
{
    return nullptr; // no placed instance of this game carries creation code
}

std::unique_ptr<const GameInstall> g_installed; // wiring: the look-ups installed once at start

// A free function, because the exports carry function addresses without an object; g_installed
// must be set, as it is not tested here.
EventFunction installedEvent(int objectIndex, unsigned type, int sub)
{
    return g_installed->event(objectIndex, type, sub);
}

EventFunction installedRoomCode(int room)
{
    return g_installed->roomCode(room);
}

void installedGameLoaded()
{
    g_installed->gameLoaded();
}

} // namespace

// Static, since it runs in the constructor's initialiser list before the members exist. Module
// order and the order inside a module are kept.
std::vector<ObjectEventList> GameInstall::eventLists(std::span<const GameModule> modules)
{
    std::vector<ObjectEventList> lists;
    for (const GameModule& module : modules)
        lists.insert(lists.end(), module.events.begin(), module.events.end());
    return lists;
}

GameInstall::GameInstall(std::span<const GameModule> modules)
    : m_events(eventLists(modules), std::span<const int16_t, obj::kCapacity>(obj::kParents))
{
    for (const GameModule& module : modules) {
        // The comparison is strict, so a repeated rank fails as well as a lower one.
        VUDAD_ASSERT_MSG(m_ranks.empty() || m_ranks.back() < module.rank, "modules are listed lowest first, each once");
        m_ranks.push_back(module.rank);
        for (RoomCodeList list : module.roomCodes) {
            for (const RoomCode& row : list) {
                VUDAD_ASSERT_MSG(row.room >= 0 && row.room < rm::kCapacity && row.code, "a room code row names a room");
                VUDAD_ASSERT_MSG(!m_roomCodes[row.room], "a room's code listed twice");
                m_roomCodes[row.room] = row.code;
            }
        }
        if (module.fillEntries) {
            // A full copy, because checkFilledBy() needs the state from before this module to tell
            // its rows from those of earlier modules.
            const Entries before = m_entries;
            module.fillEntries(m_entries);
            checkFilledBy(module, before, m_entries);
        }
        // Null hooks are left out here, which is why gameLoaded() can call the stored ones without
        // a test.
        if (module.gameLoaded)
            m_loadedHooks.push_back(module.gameLoaded);
    }
}

void GameInstall::gameLoaded() const
{
    for (const gml::GameLoadedHook hook : m_loadedHooks)
        hook();
}

EventFunction GameInstall::roomCode(int room) const
{
    return room >= 0 && room < rm::kCapacity ? m_roomCodes[room] : nullptr;
}

bool GameInstall::ownRowsFilled() const
{
    const std::span<const EntryRowInfo> rows = entryRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        // Rows whose owner is not in the list are passed over, so a test that installs a few
        // modules can still succeed.
        const bool owned = std::find(m_ranks.begin(), m_ranks.end(), rows[row].owner) != m_ranks.end();
        if (owned && !m_entries.filled(EntryRow(row)))
            return false;
    }
    return true;
}

gml::GameExports installGameModules(std::span<const GameModule> modules)
{
    VUDAD_ASSERT_MSG(!g_installed, "the game's modules are installed once");
    // Stored before installEntries() so that the table passed on is the one inside the lasting
    // object, not a temporary.
    g_installed = std::make_unique<const GameInstall>(modules);
    VUDAD_ASSERT_MSG(g_installed->ownRowsFilled(), "every entry row of an installed module is filled");
    installEntries(g_installed->entries());
    return {.registrations = &GameConstantRegistrations(),
            .objectEvent = &installedEvent,
            .roomCode = &installedRoomCode,
            .instanceCode = &noInstanceCode,
            .gameLoaded = &installedGameLoaded,
            .openableFilesFolder = nullptr};
}

} // namespace game
