#pragma once

#include <array>
#include <span>
#include <vector>

#include "game/tables/entries.h"
#include "game/tables/event_dispatch.h"
#include "gml/services.h"
#include "names/rooms.h"

// The record each game module hands the program, and their installation: the event rows of its
// object families, the creation codes of the rooms whose behaviour it owns, and the entry rows it
// fills. The program lists its modules lowest first; a test lists only those below what it tests.

namespace game {

// One room's creation code: `{rm::Hub, event<hub_room_code>}`.
struct RoomCode
{
    int room;
    EventFunction code;
};
using RoomCodeList = std::span<const RoomCode>;

struct GameModule
{
    const char* name;
    Rank rank;
    // One list per object family, in the module's own order.
    std::vector<ObjectEventList> events;
    std::vector<RoomCodeList> roomCodes;
    // Fills the entry rows the module owns; null when it owns none.
    void (*fillEntries)(Entries& table) = nullptr;
    // Run once a loaded save's game has replaced the running one; null when the module has no
    // use for it.
    gml::GameLoadedHook gameLoaded = nullptr;
};

// The look-ups built from a list of modules: every event row and room code once (a second row
// for the same event or room is a programming error, asserted), and the entry table their
// entry functions filled (a module fills only rows it owns, each once).
class GameInstall
{
public:
    explicit GameInstall(std::span<const GameModule> modules);

    EventFunction event(int objectIndex, unsigned type, int sub) const { return m_events.find(objectIndex, type, sub); }
    // Null for a room without code or outside the room numbers.
    EventFunction roomCode(int room) const;
    const Entries& entries() const { return m_entries; }
    // Each module's hook for a loaded game, lowest module first.
    void gameLoaded() const;
    // Every row owned by one of the modules is filled; rows of modules not built yet stay stubs.
    bool ownRowsFilled() const;

private:
    static std::vector<ObjectEventList> eventLists(std::span<const GameModule> modules);

    std::vector<Rank> m_ranks;
    ObjectEventTables m_events;
    std::array<EventFunction, rm::kCapacity> m_roomCodes{};
    std::vector<gml::GameLoadedHook> m_loadedHooks;
    Entries m_entries;
};

// Builds the look-ups of the program's modules and makes their entry table the one entries()
// answers; the runtime's part of them (the game's registrations, event and room-code look-ups,
// the modules' hooks for a loaded game) comes back for the program to give the runtime. Once,
// before the simulation starts; debug builds assert that every installed module filled all its
// rows.
[[nodiscard]] gml::GameExports installGameModules(std::span<const GameModule> modules);

} // namespace game
