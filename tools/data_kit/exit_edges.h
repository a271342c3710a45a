#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/room_map.h"

// Where a level can end. The exit lets a Player with the main objectives done leave as soon as he
// passes a line 20 pixels short of the room's right edge, on whatever floor he is: a floor other
// than the exit's that a Player can stand on past that line ends the mission away from the exit
// sign. Each such floor needs a wall at the room's edge, and the exit's own floor must reach it.
namespace Vellmark::DataKit {

// A floor on which a Player can stand past the exit's line: its top row and the Player's x range
// there. m_exitFloor marks the exit's own floor; m_floorTop -1 with it: the exit's floor never
// reaches the line.
struct EdgeFloor
{
    int32_t m_room;
    int64_t m_floorTop;
    int64_t m_fromX, m_toX;
    bool m_exitFloor;
};

// The faults of every room that places a level exit (the editor's room excepted: its exit's line
// is the exit's own edge): each floor other than the exit's that reaches the line, and an exit
// whose floor does not. A room's exit floor is the first solid top under the exit's foot.
std::vector<EdgeFloor> exitEdgeFaults(const MapSource& source);

// One line per fault and a closing count of the rooms checked; whether there was none.
bool exitEdgeReport(const MapSource& source, const std::vector<EdgeFloor>& faults, std::string& report);

} // namespace Vellmark::DataKit
