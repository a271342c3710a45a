#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/room_map.h"

// Where noise is heard. A noise sends a guard only from inside a floor's noise area, and a lift's
// arrival marks only the area it stops in: a floor a character stands on outside every area, or a
// device whose noise starts outside them, makes noises nobody hears. Each area is taken at the
// size the SizedMarker it stands over gives it, as the game sizes it.
namespace Vellmark::DataKit {

// A span of floor (m_instance 0: its columns m_fromX to m_toX, a character's feet on row m_y) or a
// noisy device (m_instance its id, at m_fromX, m_y) outside every noise area of its room.
struct UnheardPlace
{
    int32_t m_room;
    int32_t m_instance;
    int32_t m_object;
    int64_t m_fromX, m_toX, m_y;
};

// The unheard places of every room that places a noise area: the rows a character's feet stand on
// above each solid top but a vault door's, open for the Player's box, and the alarms, windows,
// breakable glass and lift doors.
std::vector<UnheardPlace> unheardPlaces(const MapSource& source);

// One line per place and a closing count of the rooms checked; whether there was none.
bool unheardReport(const MapSource& source, const std::vector<UnheardPlace>& places, std::string& report);

} // namespace Vellmark::DataKit
