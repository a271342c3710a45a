#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/room_map.h"

// Where a character can stand hidden behind a prop. Instances of equal depth are drawn lower id
// first, so a prop at a character's depth placed after him is drawn over him wherever he stands
// at it: a guard who stops inside a terminal's picture aims and shoots unseen. The Player is drawn
// at the look's own depth (-64), in front of every prop a room places, and a character the game
// makes takes an id past every placed prop's, so only the characters a room places can be hidden.
namespace Vellmark::DataKit {

// A placed character and a prop at his depth, drawn over him, whose picture reaches into the room
// a character stands in on a floor under it (his own box's height above the floor's top).
struct HiddenCharacter
{
    int32_t m_room;
    int32_t m_character, m_characterObject;
    int32_t m_prop, m_propObject;
    int32_t m_propX, m_propY;
    int32_t m_depth;
};

// Every such pair of every room of the source.
std::vector<HiddenCharacter> hiddenCharacters(const MapSource& source);

// One line per pair, one per prop kind to draw behind the characters (the kinds the pairs name)
// and a closing count of the rooms with characters; whether there was none.
bool hiddenCharacterReport(const MapSource& source, const std::vector<HiddenCharacter>& pairs, std::string& report);

} // namespace Vellmark::DataKit
