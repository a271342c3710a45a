#pragma once

#include "game/tables/game.h"

// The parts of the story module that its files share and its record gathers.

namespace story {

// The code of a room whose row stands in a table: finds the room's row and hands it to the
// table's reader.
template <auto& Rows, auto Read, int Room> void rowCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    for (const auto& row : Rows) {
        if (row.room == Room)
            return Read(row, game::Self(self));
    }
}

using game::recordLeastForm;

// Room 16's code; the front rooms' list holds it.
void BootRoomCode(game::Self self, game::Self other); // boot_room.cpp

extern const game::RoomCodeList kLevelRoomCodeList; // mission_levels.cpp
extern const game::RoomCodeList kCallRoomCodeList;  // calls.cpp
extern const game::RoomCodeList kFrontRoomCodeList; // front_rooms.cpp
extern const ObjectEventList kPhoneCallEventList;   // phone_call.cpp

} // namespace story
