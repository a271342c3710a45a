#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/room_map.h"

// Where a level can end. The exit lets a Player with the main objectives done leave as soon as he
// passes a line 20 pixels short of the room's right edge while he stands on a floor or clings to a
// wall or a ceiling, on whatever storey he is: a floor other than the exit's that a Player can
// stand on past that line, or a solid he can cling to or hang under past it up on another storey,
// ends the mission away from the exit sign. Each such storey needs its walls short of the line, and
// the exit's own floor must reach it.
namespace Vellmark::DataKit {

// What holds a Player's body where it ends the mission: a floor he stands on, a wall he clings to
// or a ceiling he hangs under; or, for the exit itself, the subway stairs that the game draws a
// Player it holds back on.
enum class Hold
{
    Floor,
    Wall,
    Ceiling,
    Stairs,
};

// A place past the exit's line where a Player's body ends the mission: a floor he stands on (its
// top row and the Player's x range there), or the face of a solid he clings to or hangs under
// (m_face, the face's first solid column beside his box, or its last solid row above it; the floor
// top is then the storey's, the first floor level at or under his feet, m_fromX to m_toX the x he
// takes along the face and m_fromY to m_toY the rows his feet take). m_exitFloor marks the exit's
// own floor; m_floorTop -1 with it: the exit's floor never reaches the line. Stairs: the exit holds
// a Player whose objectives are not done at m_toX, m_toX - m_fromX pixels down its stairs (they
// start at m_fromX), and the game draws him m_face rows lower than he stands, in his floor.
struct EdgeFloor
{
    int32_t m_room;
    int64_t m_floorTop;
    int64_t m_fromX, m_toX;
    bool m_exitFloor;
    Hold m_hold = Hold::Floor;
    int64_t m_face = -1;
    int64_t m_fromY = 0, m_toY = 0;
};

// The faults of every room that places a level exit (the editor's room excepted: its exit's line
// is the exit's own edge): each floor other than the exit's that reaches the line, each solid face
// a Player clings to or hangs under past it on a storey other than the exit's, an exit whose
// floor does not reach it, and an exit whose stairs begin short of where it holds a Player back. A room's exit floor is the first solid top under the exit's foot; its storeys are the
// tops of every floor a Player stands on anywhere in the room.
std::vector<EdgeFloor> exitEdgeFaults(const MapSource& source);

// One line per fault and a closing count of the rooms checked; whether there was none.
bool exitEdgeReport(const MapSource& source, const std::vector<EdgeFloor>& faults, std::string& report);

} // namespace Vellmark::DataKit
