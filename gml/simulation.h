#pragma once

#include <cstdint>

// The start and stop of the GML simulation.

namespace gml {

// The game's constant tables, bound at the start and released at the stop in the order listed.
// The game gives them with its exports (gml/services.h); an entry left null is skipped. The frees that take a
// flag empty their look-up tables only when it is set (the simulation had started).
struct GameRegistrations
{
    void (*spriteConstantsInit)();
    void (*backgroundConstantsInit)();
    void (*objectHandleRegistry)();
    void (*initRoomRefs)();
    void (*soundConstantsInit)();
    void (*fontConstantsInit)();
    void (*objectHandleRegistryFree)(bool clear);
    void (*spriteConstantsFree)(bool clear);
    void (*backgroundConstantsFree)(bool clear);
    void (*freeRoomRefs)(bool clear);
    void (*soundConstantsFree)();
    void (*fontConstantsFree)();
};

// Pools (and what a stop before released), the request built-ins cleared, the game globals'
// start values, `working_directory`, the game's constants, then `room` := the first room of the
// room order (none when the asset tables have no room order).
void startGMLSimulation();
// The game's constants, the global table, the built-ins, then the value pools: no value may be
// used afterwards.
void stopGMLSimulation();
// The game globals' start values (glb::global54, global55, global56, steam_client_present,
// global52 and global53 := 1, 0, 0, 1, 0, 1).
void initGlobalDefaults();
bool simulationRunning();

} // namespace gml
