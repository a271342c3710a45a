#pragma once

#include "game/tables/event_dispatch.h"

#include <array>

// The room codes by room index 0..162; null where a room has no code. Room 163, which the
// room tables allow, has none.
inline constexpr int kRoomCreationCodeCount = 163;
extern const std::array<EventFunction, kRoomCreationCodeCount> RoomCreationCodeTable;

// The creation code of the room, or null when it has none or the index lies outside 0..162.
EventFunction GetRoomCreationCode(int room);

// The creation code of one placed instance: what GetInstanceCreationCode answers.
EventFunction FindInstanceCreationCode(int room, int instanceId);

// Always null: no placed instance of this game carries creation code.
EventFunction GetInstanceCreationCode(int room, int instanceId);
