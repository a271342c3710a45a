#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sweep/sweep_cases.h"

// The corner sweep's run: the game's own modules over the game's data set, in this process,
// headless at 1/60 s a step. Each room is entered as the game enters a room; once its Player
// stands under the player's control for half a second the game is saved, and each case loads that
// save, puts the Player (and for a guard's case, a guard) on the case's spot and plays the case's
// input under the watch, step by step, until the moves are over and he has come to rest, or for at
// most a few seconds. A case depends only on the room's save and its own input: it plays the same
// alone as among the others.
namespace Vellmark::Sweep {

struct RoomCases
{
    int32_t m_room;
    std::vector<Case> m_cases;
};

// What broke the watch in a case: the watch's line (the frame, the object and its id, its place
// and sprite before and after, what it passed through), and the case. The same breach of the same
// instance against the same solid (or edge) in later steps of the case counts as repeats of it.
struct Breach
{
    Case m_case;
    std::string m_line;
    int32_t m_object = -1;
    int32_t m_step = 0; // the case's step the breach came in
    int32_t m_kind = 0, m_id = -1, m_solidId = -1;
    int32_t m_repeats = 0;
    // The boxes of the breaching object before and after the step (left, top, right, bottom).
    double m_before[4] = {};
    double m_after[4] = {};
};

// A room's line: the cases tried, those the game would not let begin (the Player's spot, or the
// guard's, meeting a solid in the game) and the breaches; a note when the room was not played.
struct RoomResult
{
    int32_t m_room = 0;
    size_t m_tried = 0, m_refused = 0;
    std::vector<Breach> m_breaches{};
    // The Player's box after every step of each case with a breach, for its picture.
    std::vector<std::vector<std::array<double, 4>>> m_tracks{};
    std::string m_note{};
};

struct RunSettings
{
    std::string m_work;        // the folder the game runs in: its data set copied there first
    std::string m_resolution = "1024x600";
    bool m_verbose = false;    // a line per case
};

// Runs the rooms' cases in order; one result per room. False when the program could not start.
bool runSweep(const RunSettings& settings, const std::vector<RoomCases>& rooms, std::vector<RoomResult>& results);

} // namespace Vellmark::Sweep
