#pragma once

#include <string>

#include "gml/services.h"

// The game phase of the benchmark: the game's own data and modules, as a player runs them.
//   - each mission room of the missions table for a number of frames under the fixed step: the
//     main thread's time per frame split into step, draw and composition, and the peak resident
//     memory of the run from the boot;
//   - a plain start (the splash paced as a player sees it) to the first frame of the menu's room.
// The road into a mission is its line of the missions table the soak uses too: "<room> <recorded
// log, from the table's folder> <frame> [<start folder>]": the log's frames before that frame take
// a fresh copy of the game from its boot into the room, the Player under control.
namespace bench {

constexpr char kGamePhase[] = "game";
constexpr char kMenuPhase[] = "menu";

struct GameOptions
{
    std::string folder;   // the game's data set (build/<flavour>/game)
    std::string missions; // the missions table; empty: the game phase is left out
};

// Runs both phase processes in copies of the game's data below the work folder and prints the
// figures beside their goals; false when a phase failed.
bool measureGame(const std::string& work, const GameOptions& options, int frames, int warmUp);

// In a phase process of the game: the game's modules with the phase's recorder around them.
gml::GameExports gamePhaseExports();

} // namespace bench
