/*
 * Checks which rooms have creation code and that no placed instance has any. The first test walks
 * the table itself; the others go through the look-up functions, which must also answer null for
 * numbers outside the table.
 */
#include "game/rooms/room_codes.h"
#include "game/tables/room_creation_code.h"
#include "names/rooms.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(RoomCreationCode, EightyRoomsHoldSeventyNineCodes)
{
    // The rooms that have code; 152 and 161 share theirs.
    const std::set<int> rooms = {
        16,  39,  41,  49,  53,  59,  60,  61,  62,  63,  65,  66,  67,  74,  76,  79,  81,  84,  87,  88,
        91,  92,  94,  95,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 111, 112, 113,
        114, 115, 116, 117, 118, 119, 120, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134,
        135, 136, 137, 138, 139, 141, 142, 144, 145, 146, 150, 152, 154, 155, 156, 157, 158, 159, 161, 162};
    std::set<EventFunction> distinct;
    for (int room = 0; room < kRoomCreationCodeCount; ++room) {
        // Compares both ways, so a room that lost its code fails as well as one that gained it.
        EXPECT_EQ(RoomCreationCodeTable[room] != nullptr, rooms.count(room) == 1) << room;
        if (RoomCreationCodeTable[room])
            distinct.insert(RoomCreationCodeTable[room]);
    }
    // Guards the list above: a set drops repeats, so a number typed twice would leave 79.
    EXPECT_EQ(rooms.size(), 80u);
    // Rooms 152 and 161 put the same function into the set, so 80 rooms give 79.
    EXPECT_EQ(distinct.size(), 79u);
}

TEST(RoomCreationCode, LookUpsByRoom)
{
    EXPECT_EQ(GetRoomCreationCode(rm::Boot), BootRoomCode);
    EXPECT_EQ(GetRoomCreationCode(rm::Hub), HubRoomCode);
    EXPECT_NE(GetRoomCreationCode(152), nullptr);
    EXPECT_EQ(GetRoomCreationCode(152), GetRoomCreationCode(161));
    for (int room : {0, 163, 164, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(GetRoomCreationCode(room), nullptr) << room;
}

TEST(RoomCreationCode, NoPlacedInstanceHasCode)
{
    for (int room = -1; room <= 164; ++room)
        for (int id : {INT_MIN, -1, 0, 699, 700, 100000, 120001, INT_MAX})
            ASSERT_EQ(FindInstanceCreationCode(room, id), nullptr) << room << " " << id;
}

} // namespace
