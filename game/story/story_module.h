#pragma once

#include <span>

#include "game/tables/event_dispatch.h"

// The story module's parts, gathered into its record in story.cpp.

namespace story {

// The creation code of one room.
struct RoomCode
{
    int room;
    EventFunction code;
};

// Room 16's code; the front rooms' list holds it.
void BootRoomCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other); // boot_room.cpp

extern const std::span<const RoomCode> kLevelRoomCodeList;      // mission_levels.cpp
extern const std::span<const RoomCode> kCallRoomCodeList;       // calls.cpp
extern const std::span<const RoomCode> kFrontRoomCodeList;      // front_rooms.cpp
extern const ObjectEventList kPhoneCallEventList;               // phone_call.cpp

} // namespace story
