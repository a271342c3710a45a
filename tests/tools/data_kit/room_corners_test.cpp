// Where a Player meets a room's shape: in a small room with a ground floor across it, a wall
// standing on it and a shelf at the left side, the ends of every floor, ceiling and wall face are
// corners of the kinds they are (a wall's top and its foot on the floor, the shelf's end, the
// room's sides and top), a door's box gives its four, and the floors a leap reaches a corner from
// each give one spot, nearest first, the Player's whole box on the floor and in open air.
#include <gtest/gtest.h>

#include "names/objects.h"
#include "tools/data_kit/room_corners.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;

constexpr int32_t kWidth = 256, kHeight = 200;
constexpr int32_t kGround = 180, kWallX = 128, kWallTopRow = 116, kShelf = 60;
constexpr int32_t kFloorSprite = 1, kWallSprite = 2, kPlayerSprite = 3, kDoorSprite = 4;

MapSource room()
{
    MapSource source;
    // The Player's picture from his feet, 16 x 32; floors and walls from their top-left.
    source.m_sprites[kFloorSprite] = Sprite{kFloorSprite, 64, 16, 0, 0, 0, 63, 0, 15};
    source.m_sprites[kWallSprite] = Sprite{kWallSprite, 16, 64, 0, 0, 0, 15, 0, 63};
    source.m_sprites[kPlayerSprite] = Sprite{kPlayerSprite, 16, 32, 8, 31, 0, 15, 0, 31};
    source.m_sprites[kDoorSprite] = Sprite{kDoorSprite, 8, 48, 0, 47, 0, 7, 0, 47};
    source.m_objects[obj::SolidParent] = Object{obj::SolidParent, -1, 0, -1};
    source.m_objects[obj::NormalFloor] = Object{obj::NormalFloor, kFloorSprite, 0, obj::SolidParent};
    source.m_objects[obj::Wall] = Object{obj::Wall, kWallSprite, 0, obj::SolidParent};
    source.m_objects[obj::Player] = Object{obj::Player, kPlayerSprite, 0, -1};
    source.m_objects[obj::Door] = Object{obj::Door, kDoorSprite, 0, -1};
    Room r;
    r.m_index = 49;
    r.m_width = kWidth;
    r.m_height = kHeight;
    for (int32_t i = 0; i < 4; ++i)
        r.m_instances.push_back({100 + i, obj::NormalFloor, i * 64, kGround});
    r.m_instances.push_back({110, obj::Wall, kWallX, kWallTopRow});
    r.m_instances.push_back({111, obj::NormalFloor, 0, kShelf});
    r.m_instances.push_back({112, obj::Door, 200, kGround - 1});
    r.m_instances.push_back({113, obj::Player, 40, kGround - 1});
    source.m_rooms.m_rooms = {r};
    return source;
}

const Corner* cornerAt(const RoomShape& shape, int64_t x, int64_t y)
{
    for (const Corner& corner : shape.m_corners) {
        if (corner.m_x == x && corner.m_y == y)
            return &corner;
    }
    return nullptr;
}

TEST(RoomCorners, EveryEndOfAFloorACeilingAndAWallIsACornerOfItsKinds)
{
    const MapSource source = room();
    RoomShape shape;
    ASSERT_EQ(roomShape(source, 49, shape), 0u);
    struct Expected
    {
        int64_t x, y;
        uint32_t kinds;
    };
    const Expected expected[] = {
        {kWallX, kWallTopRow, kWallTop | kFloorEnd},         // the wall's top: its face and the floor on it end
        {kWallX + 16, kWallTopRow, kWallTop | kFloorEnd},
        {kWallX, kGround, kWallOnFloor},                  // its foot on the ground floor
        {kWallX + 16, kGround, kWallOnFloor},
        {64, kShelf, kFloorEnd | kWallTop},               // the shelf's end, over and under
        {64, kShelf + 16, kCeilingEnd | kWallFoot},
        {0, kShelf, kRoomSide},                           // the shelf at the room's side
        {0, kGround, kRoomSide | kWallOnFloor},           // the ground floor at the room's sides
        {kWidth, kGround, kRoomSide | kWallOnFloor},
        {0, 0, kRoomTop | kRoomSide},                     // the room's top at its sides
        {kWidth, 0, kRoomTop | kRoomSide},
        {200, kGround - 48, kDoor},                       // the door's box
        {208, kGround, kDoor},
    };
    for (const Expected& e : expected) {
        const Corner* corner = cornerAt(shape, e.x, e.y);
        ASSERT_NE(corner, nullptr) << e.x << ", " << e.y;
        EXPECT_EQ(corner->m_kinds & e.kinds, e.kinds)
            << e.x << ", " << e.y << ": " << cornerWords(corner->m_kinds) << " lacks " << cornerWords(e.kinds);
    }
    EXPECT_EQ(cornerWords(kWallTop | kFloorEnd), "floor end+wall top");
    // Nothing in the open or inside a solid is a corner.
    EXPECT_EQ(cornerAt(shape, 100, 100), nullptr);
    EXPECT_EQ(cornerAt(shape, 32, kGround + 4), nullptr);
}

TEST(RoomCorners, EachFloorALeapReachesGivesASpotNearestFirst)
{
    const MapSource source = room();
    RoomShape shape;
    ASSERT_EQ(roomShape(source, 49, shape), 0u);
    const Corner* top = cornerAt(shape, kWallX, kWallTopRow);
    ASSERT_NE(top, nullptr);
    const std::vector<Spot> spots = spotsFor(source, shape, *top);
    // The wall's own top (as wide as the Player: his one x there), then the ground floor left of
    // the wall a step from its end, then right of it; the shelf is the fourth, past kMostFloors.
    struct Expected
    {
        int64_t floorTop, x;
    };
    const Expected expected[] = {{kWallTopRow, kWallX + 8}, {kGround, kWallX - 8 - kSpotGap}, {kGround, kWallX + 16 + 8 + kSpotGap}};
    ASSERT_EQ(spots.size(), std::size(expected));
    for (size_t i = 0; i < spots.size(); ++i) {
        EXPECT_EQ(shape.m_floors[spots[i].m_floor].m_top, expected[i].floorTop) << i;
        EXPECT_EQ(spots[i].m_x, expected[i].x) << i;
    }
    // A corner no floor reaches has no spot: the room's far top with no floor within a leap.
    RoomShape tall = shape;
    tall.m_floors.clear();
    EXPECT_TRUE(spotsFor(source, tall, *top).empty());
}

} // namespace
} // namespace DataKitTest
