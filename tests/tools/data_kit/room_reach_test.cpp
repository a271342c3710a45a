// The way back from every place a room's start reaches: a drop through a trapdoor into a pit whose
// walls meet the floor over it leaves the terminal upstairs out of reach (room 53's vault as it
// was), and a stairwell up out of the pit gives the way back; a vault door passed away from the
// only switch that opens it shuts behind him, where a switch on the far side too lets him back; and
// a fall from a high ledge over an open hall is no dead end, since the room's sides and top are
// walls he climbs and hangs from, up and over to drop on the ledge again.
#include <gtest/gtest.h>

#include "names/objects.h"
#include "tools/data_kit/room_reach.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;

constexpr int32_t kWidth = 640, kHeight = 300;
constexpr int32_t kGround = 256, kUpper = 126;
constexpr int32_t kFloorSprite = 1, kWallSprite = 2, kFootSprite = 3, kLidSprite = 4, kVaultSprite = 5,
                  kStairSprite = 6;
constexpr int32_t kTerminal = 10, kExit = 11;

MapSource sourceWith(std::vector<PlacedInstance> placed, int32_t height = kHeight)
{
    MapSource source;
    // Floors and walls from their top-left; people, devices and the exit from their foot; the
    // trapdoor's lid from its top middle, the vault door from the middle of its foot.
    source.m_sprites[kFloorSprite] = Sprite{kFloorSprite, 64, 16, 0, 0, 0, 63, 0, 15};
    source.m_sprites[kWallSprite] = Sprite{kWallSprite, 16, 64, 0, 0, 0, 15, 0, 63};
    source.m_sprites[kFootSprite] = Sprite{kFootSprite, 16, 32, 8, 31, 0, 15, 0, 31};
    source.m_sprites[kLidSprite] = Sprite{kLidSprite, 40, 16, 20, 0, 0, 39, 0, 15};
    source.m_sprites[kVaultSprite] = Sprite{kVaultSprite, 64, 128, 32, 128, 0, 63, 0, 127};
    source.m_sprites[kStairSprite] = Sprite{kStairSprite, 40, 64, 20, 64, 0, 39, 0, 63};
    source.m_objects[obj::SolidParent] = Object{obj::SolidParent, -1, 0, -1};
    for (const auto& [object, sprite, parent] :
         {std::tuple{obj::NormalFloor, kFloorSprite, obj::SolidParent}, std::tuple{obj::Wall, kWallSprite, obj::SolidParent},
          std::tuple{obj::Player, kFootSprite, -1}, std::tuple{obj::LevelExit, kFootSprite, -1},
          std::tuple{obj::ObjectiveTerminal, kFootSprite, -1}, std::tuple{obj::LightSwitch, kFootSprite, -1},
          std::tuple{obj::Trapdoor, kLidSprite, -1}, std::tuple{obj::TrapdoorFloor, kLidSprite, -1},
          std::tuple{obj::VaultDoor, kVaultSprite, obj::SolidParent}, std::tuple{obj::StairwellFloor1, kStairSprite, -1},
          std::tuple{obj::StairwellFloor2, kStairSprite, -1}})
        source.m_objects[object] = Object{object, sprite, 0, parent};
    Room room;
    room.m_index = 49;
    room.m_width = kWidth;
    room.m_height = height;
    room.m_instances = std::move(placed);
    source.m_rooms.m_rooms = {room};
    return source;
}

// Lays a floor of 64 px pieces from x up to the other x, each id from the first, under the rest.
std::vector<PlacedInstance> laid(std::vector<PlacedInstance> placed, int32_t id, int32_t fromX, int32_t toX, int32_t y)
{
    for (int32_t x = fromX; x < toX; x += 64)
        placed.insert(placed.begin(), {id++, obj::NormalFloor, x, y});
    return placed;
}

std::vector<int32_t> deadTargets(const MapSource& source)
{
    std::vector<int32_t> targets;
    for (const DeadEnd& end : deadEnds(source, 49))
        targets.push_back(end.m_target);
    return targets;
}

TEST(RoomReachTest, ATrapdoorsDropIntoASealedPitHasNoWayBackButAStairwellUp)
{
    // The upper floor has a hole at x 256-295, the trapdoor's lid fills it; under it a pit walled
    // at x 200 and x 360 up to the floor's underside holds the exit, the terminal stands upstairs.
    const std::vector<PlacedInstance> rooms =
        laid(laid(laid({{300, obj::Trapdoor, 276, kUpper},
                        {301, obj::Wall, 200, 142},
                        {302, obj::Wall, 200, 192},
                        {303, obj::Wall, 360, 142},
                        {304, obj::Wall, 360, 192},
                        {kExit, obj::LevelExit, 300, kGround - 1},
                        {kTerminal, obj::ObjectiveTerminal, 100, kUpper - 1},
                        {1, obj::Player, 40, kUpper - 1}},
                       100, 0, kWidth, kGround),
                  200, 0, 256, kUpper),
             210, 296, kWidth, kUpper);
    const std::vector<DeadEnd> ends = deadEnds(sourceWith(rooms), 49);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].m_target, kTerminal);
    EXPECT_GT(ends[0].m_x, 216); // named in the pit, on its floor
    EXPECT_LT(ends[0].m_x, 360);
    EXPECT_EQ(ends[0].m_y, kGround - 1);

    std::vector<PlacedInstance> withStairs = rooms;
    withStairs.push_back({400, obj::StairwellFloor1, 330, kGround});
    withStairs.push_back({401, obj::StairwellFloor2, 330, kUpper});
    EXPECT_TRUE(deadTargets(sourceWith(withStairs)).empty());
}

TEST(RoomReachTest, AVaultDoorShutsBehindHimUnlessASwitchBeyondOpensIt)
{
    // One storey under a roof; the vault door at x 288-351 with a wall over it to the roof; the
    // switch by it on the start's side, the terminal there too, the exit beyond.
    const std::vector<PlacedInstance> hall =
        laid({{200, obj::Wall, 312, 0}, {201, obj::Wall, 312, 64}, {300, obj::VaultDoor, 320, kGround},
              {301, obj::LightSwitch, 250, kGround}, {kTerminal, obj::ObjectiveTerminal, 150, kGround - 1},
              {kExit, obj::LevelExit, 500, kGround - 1}, {1, obj::Player, 40, kGround - 1}},
             100, 0, kWidth, kGround);
    EXPECT_EQ(deadTargets(sourceWith(hall)), std::vector<int32_t>{kTerminal});

    std::vector<PlacedInstance> switchBeyond = hall;
    switchBeyond.push_back({302, obj::LightSwitch, 420, kGround});
    EXPECT_TRUE(deadTargets(sourceWith(switchBeyond)).empty());
}

TEST(RoomReachTest, AFallFromAHighLedgeOverAnOpenHallClimbsBackBySideAndTop)
{
    // A ledge at y 100 in the middle of a hall 600 px tall, 456 px over its floor, higher than a
    // leap: the room's side leads up to its top, along which he hangs over the ledge and drops.
    constexpr int32_t kTall = 600, kLedge = 100;
    const std::vector<PlacedInstance> hall =
        laid(laid({{kTerminal, obj::ObjectiveTerminal, 300, kLedge - 1},
                   {kExit, obj::LevelExit, 600, kTall - 45},
                   {1, obj::Player, 280, kLedge - 1}},
                  100, 0, kWidth, kTall - 44),
             200, 256, 384, kLedge);
    EXPECT_TRUE(deadTargets(sourceWith(hall, kTall)).empty());
}

} // namespace
} // namespace DataKitTest
