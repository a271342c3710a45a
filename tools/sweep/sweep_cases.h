#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/room_corners.h"

// The corner sweep's cases: at each corner of a room, from each spot a leap reaches it from, a fan
// of moves a player can make at it. A case is named by its id "ROOM.CORNER.SPOT.MOVE" (the corner
// and spot by their index in the room's shape, the move by its index in the spot's fan), which
// names the same case as long as the room's data and this fan stay as they are.
namespace Vellmark::Sweep {

// How the Player starts: standing facing left or right, or running left or right.
enum class Start
{
    StandLeft,
    StandRight,
    RunLeft,
    RunRight,
};

enum class MoveKind
{
    Leap,        // the leap aimed at the target, then the key held
    Hang,        // a leap up under the ceiling beside the corner, then along it into the corner
    Climb,       // a leap at the wall's face, up it and on over its top
    WalkOff,     // the key toward the floor's end held from standing, aiming (a walk)
    RunOff,      // the key toward the floor's end held from standing (a run)
    Slide,       // a flat leap that lands short of the corner and slides into it
    GuardWalk,   // a guard on the spot's floor walks to a point past the corner
    GuardPounce, // the Player leaps onto a guard standing between him and the corner
};

enum class Charge
{
    Short,
    Long,
};

// The weakest and the strongest jump the shop sells: the jump strength upgrade's first and last
// levels.
enum class Jump
{
    Weakest,
    Strongest,
};

// The key held after the leap (nothing, A, D, W or S, as the player's keys are bound).
enum class Key
{
    None,
    Left,
    Right,
    Up,
    Down,
};

struct Move
{
    MoveKind m_kind;
    Start m_start;
    int32_t m_dx = 0, m_dy = 0; // the pointer from the move's target
    Charge m_charge = Charge::Long;
    Jump m_jump = Jump::Strongest;
    Key m_key = Key::None;
};

// A case: the room, the corner, the spot and the move, with the target the pointer aims at
// (before the move's own offset), in room pixels.
struct Case
{
    int32_t m_room;
    size_t m_corner, m_spot, m_move;
    DataKit::Corner m_at;
    DataKit::Spot m_from;
    int64_t m_fromY;    // the Player's y standing on the spot
    int64_t m_floorTop; // the spot's floor's top row
    Move m_what;
    int64_t m_targetX, m_targetY;
};

std::string caseId(const Case& c);
// "leap at floor end+wall top (640, 406) from (600, 535) standing facing left, pointer +3,0, long
// charge, strongest jump, then D"
std::string caseWords(const Case& c);

// Every case of the room's shape, in id order.
std::vector<Case> roomCases(const DataKit::MapSource& source, const DataKit::RoomShape& shape);

// Parses "ROOM.CORNER.SPOT.MOVE"; false for any other text.
bool parseCaseId(const std::string& text, int32_t& room, size_t& corner, size_t& spot, size_t& move);

} // namespace Vellmark::Sweep
