#pragma once

#include <cstdint>

#include "engine/platform/result.h"

class ByteStreamReader;
class ByteStreamWriter;

namespace shell {

class RoomManager;

// The rooms' part of a save game: the current room's index (-1 for none); each kept room, and the
// current room, by index with its state: index, persistent and first-visit flags, state length
// and block (the current room's live values and tiles, another room's whole state area), tiles,
// instances (the live ones, or those set aside in the room's instance area); 0xDEADBEEF. The live
// instances are those of the room manager's object manager; none without one. A room whose state
// does not fit its 32768-byte area cannot be laid out so: Result::OutOfRange, with a line in the
// log naming it, and what was written must not be kept.
Vudad::PResult writeRooms(const RoomManager& rooms, ByteStreamWriter& out);
// Reads that part back. A checking reader only walks and refuses (Result::CorruptData, the reason
// noted on the reader): a room outside 0..163 or without record, saved twice or beyond the ten
// buffers, whose two indices differ, whose state is longer than its area or than its length,
// whose instances do not fit its instance area; an instance id saved twice; a current room
// missing from the rooms; and whatever the values, tiles and instance records refuse. Otherwise
// every room is released first, then the saved rooms are made and kept and the saved current room
// is entered with its instances, state values and tiles; the data must have passed the check.
// Refused too: a room's tiles or layers beyond what its state area holds. A checking read gives
// the largest saved instance id in largestId (left alone when no instance is saved), and counts
// only the current room towards the reader's tallies of what the load takes.
Vudad::PResult readRooms(RoomManager& rooms, ByteStreamReader& in, int32_t* largestId = nullptr);

} // namespace shell
