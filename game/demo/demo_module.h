#pragma once

// The demo module: objects and rooms that only the demo data places, whose events write the
// trace that end-to-end checks compare with traces written by hand. Each step of the demo has a
// file of its own with its own objects and gives its event list here.

#include <span>

#include "game/tables/module.h"
// The demo's and the test levels' objects, rooms and resources: none of them is the game's.
#include "names/test_names.h"

namespace demo {

// The end-to-end checks of the frame order, collisions, sounds, keys and the Workshop.
ObjectEventList traceCheckEvents();

// The end-to-end check of the drawing built-ins and of a written text file.
ObjectEventList drawingCheckEvents();

// The end-to-end check of saving and loading the game.
ObjectEventList saveCheckEvents();

// The test device of the game's test levels, beside the probe in its module.
ObjectEventList testDeviceEvents();

// The demo as the program installs it for demo data, in place of the game's modules: each
// step's objects one family of event rows. It owns no room and no entry row.
game::GameModule demoModule();

// The probe of the game's test levels (data/<area>): its one object stands in for the boot room
// and drives and reads each test room by that room's table. Its module is installed beside the
// game's for test data.
ObjectEventList scenarioProbeEvents();
game::GameModule scenarioProbeModule();

// The room sweep (room_sweep.cpp): the probe in the sweep room starts it, and a sweeping probe
// runs no room's rows.
void startRoomSweep();
bool sweeping(game::Self probe);
ObjectEventList roomSweepEvents();
// Logs "SND <frame> <play|loop|stop> <sound>" for every sound the game plays, loops or stops.
void installSoundLog();

} // namespace demo
