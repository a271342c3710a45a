/*
 * Brings the game's global state up before play and takes it down afterwards. The start makes the
 * pools and globals first, since the values set next live in them, then runs the game's
 * registration calls and picks the first room. The stop runs the game's free calls, then drops the
 * global tables and last the pools. Both do without the registrations when the game's exports have
 * none.
 */
#include "gml/simulation.h"

#include "assets/gmk_data_manager.h"
#include "gml/asset_tables.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/services.h"
#include "names/globals.h"

namespace gml {

namespace {

bool g_simulationRunning = false;

template <typename... Arguments>
void call(void (*step)(Arguments...), Arguments... arguments)
{
    if (step)
        step(arguments...);
}

} // namespace

void initGlobalDefaults()
{
    constexpr struct
    {
        int32_t global;
        int32_t value;
    } kDefaults[] = {{glb::global54, 1},
                     {glb::global55, 0},
                     {glb::global56, 0},
                     {glb::steam_client_present, 1},
                     {glb::global52, 0},
                     {glb::global53, 1}};
    for (const auto& entry : kDefaults)
        globalVar(entry.global)->assign_int(entry.value);
}

void startGMLSimulation()
{
    GMLPools::Initialize();
    // The assignments below write into these globals, so they must exist again by then.
    remakeReleasedGlobals(); // a start after a stop in the same process
    BuiltinGlobals::game_restart_request.assign_int(0);
    BuiltinGlobals::game_end_request.assign_int(0);
    BuiltinGlobals::keyboard_lastkey.assign_int(0);
    initGlobalDefaults();
    BuiltinGlobals::working_directory.assign_string(u".");
    if (const GameRegistrations* game = gameExports().registrations) {
        call(game->spriteConstantsInit);
        call(game->backgroundConstantsInit);
        call(game->objectHandleRegistry);
        call(game->initRoomRefs);
        call(game->soundConstantsInit);
        call(game->fontConstantsInit);
    }
    reportObjectsWithoutRecord();
    const GMKDataManager* tables = assetTables();
    // Entry 0 is read only from a room order that has one.
    if (tables && tables->GetRoomOrderCount() > 0)
        BuiltinGlobals::room.assign_room(GetRoomRef(tables->GetRoomOrderEntry(0)));
    g_simulationRunning = true;
}

void stopGMLSimulation()
{
    if (const GameRegistrations* game = gameExports().registrations) {
        // The flag is still false when a stop comes before any start.
        call(game->objectHandleRegistryFree, g_simulationRunning);
        call(game->spriteConstantsFree, g_simulationRunning);
        call(game->backgroundConstantsFree, g_simulationRunning);
        call(game->freeRoomRefs, g_simulationRunning);
        call(game->soundConstantsFree);
        call(game->fontConstantsFree);
    }
    // Both tables hold values that need their pool blocks until they are released, so the pools go
    // last.
    releaseGlobalVariableTable();
    releaseBuiltinGlobals();
    GMLPools::ReleaseValuePools();
}

bool simulationRunning()
{
    return g_simulationRunning;
}

} // namespace gml
