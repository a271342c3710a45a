#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "names/objects.h"
#include "tools/data_kit/room_map.h"

// What a room's start can reach with every gate of the room shut, and whether a gate keeps what it
// is meant to keep. The Player is taken at his thinnest and lowest (a box that fits wherever any of
// his poses fits) and as able to climb every wall and ceiling and to leap anywhere inside the room:
// open space joined to the start's, through stairwells and lifts, is reached, and what a shut gate
// keeps must lie outside it. The room's sides and top are walls to him, as in the game.
namespace Vellmark::DataKit {

// Glass, and what descends from it: a window or glass ceiling, which the Zozezazedez breaks and a
// guard sees through.
inline constexpr int32_t kGlassKinds[] = {obj::WindowParent, obj::GlassParent, obj::GlassCeiling,
                                          obj::GlassCeiling397, obj::GlassCeiling437};

// The cells of the room that the start reaches, as a map overlay: a cell is reached when the
// Player's box fits with its top-left corner there. The room's sides and top stop him as walls do.
struct RoomReach
{
    MapOverlay m_cells;
};

// The reach of the room's start with every gate shut. Result::NotFound for a room the source
// lacks or one without a Player.
PResult reachOfRoom(const MapSource& source, int32_t room, RoomReach& reach);

// One line per gate that does not keep what it is meant to ("room 92: door 92074 (x 1300, y 405)
// does not keep terminal 92079 (x 1500, y 399): reachable with every gate shut"), for every mission
// and trial room the source holds; one per door, vault door, trapdoor or window of those rooms that
// has no row in the gates' table, and one per room checked; whether none fails.
bool gateReport(const MapSource& source, std::string& report);

// A place the start reaches, with the objectives not yet done, from which a target (an
// objective or the exit) cannot be reached: the Player's feet there (a place he stands on where
// there is one), the target by its id. The Player moves as he does with the room's gates opened as
// he can open them: a door stays open, glass breaks at a leap, a trapdoor's hole drops him and
// shuts before he can climb back up through it, a vault door lets him through only away from a
// side that holds a switch to open it, and he rises only by climbing a wall or ceiling, by a
// stairwell or lift, or by a leap of at most 280 px from where he holds on: a fall from a ledge
// higher than that over a floor with no wall up is one way too.
struct DeadEnd
{
    int32_t m_room;
    int32_t m_target, m_object, m_targetX, m_targetY;
    int64_t m_x, m_y;
};

// One per target that some reached place cannot reach; none for a room the source lacks or one
// without a Player.
std::vector<DeadEnd> deadEnds(const MapSource& source, int32_t room);

// One line per dead end of every mission and trial room the source holds ("room 53: a Player at x
// 1240, y 535, reached before the objectives are done, has no way to terminal 53074 ..."), one per
// room without; whether there was none.
bool wayBackReport(const MapSource& source, std::string& report);

} // namespace Vellmark::DataKit
