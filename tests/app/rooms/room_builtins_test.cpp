// The room order as room_next reads it from the installed tables; the built-ins that change
// rooms are checked on the application's own room manager (application_test).
#include <vector>

#include <gtest/gtest.h>

#include "app/rooms/room_builtins.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "tests/app/support/installed_asset_tables.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/byte_emitter.h"

namespace {

namespace kit = Vellmark::DataKit;

vtest::InstalledAssetTables::Tables orderedRooms(std::vector<int32_t> order)
{
    kit::RoomTable rooms;
    for (int32_t index : {3, 7, 9})
        rooms.m_rooms.push_back({.m_index = index, .m_width = 64, .m_height = 64});
    rooms.m_order = std::move(order);
    vtest::InstalledAssetTables::Tables tables;
    kit::WriteOptions forged;
    forged.m_forge = true; // an entry naming no room
    EXPECT_EQ(kit::writeRooms(rooms, tables.rooms, forged), 0u);
    return tables;
}

// -1: a room value naming none.
int32_t next(const gml::IndexRecord* room)
{
    const gml::GMLVarHandle value = gml::room_next(room);
    EXPECT_EQ(value.type(), gml::GMLVarKind::Room);
    return value.as_room() ? value.as_room()->index : -1;
}

TEST(RoomNext, FollowsTheOrderWrappingAndAnswersNoneOutsideIt)
{
    gml::GMLPools::Initialize();
    {
        vtest::InstalledAssetTables tables(orderedRooms({7, 3, -2, 9}));
        const struct
        {
            int32_t room, next;
        } cases[] = {{7, 3}, {9, 7}, {3, -1}, {5, -1}};
        for (const auto& c : cases)
            EXPECT_EQ(next(gml::GetRoomRef(c.room)), c.next) << c.room;
        EXPECT_EQ(next(nullptr), -1);
    }
    {
        vtest::InstalledAssetTables tables(orderedRooms({}));
        EXPECT_EQ(next(gml::GetRoomRef(7)), -1); // no entry to wrap to
    }
    EXPECT_EQ(next(gml::GetRoomRef(7)), -1); // no tables
}

} // namespace
