// Where a level can end: in a small two-floor room with its exit on the ground floor, an upper
// floor open at the room's edge, a wall over it that stops short of the room's top, a ground
// floor that ends before the exit's line, and an upper floor ending short of the line over a shaft
// walled at the room's edge (room 63 as it was: a Player clings to that wall past the line up on
// the upper storey), and a roof piece past the line over an upper floor ending short of it (a
// Player hangs under it up on the upper storey) are each a fault; a wall from the upper floor to
// the top is none, and so is the ground floor's underside over the room's last rows, under every
// storey. An exit standing further from the room's edge than its stairs allow draws the Player it
// holds back down them, in its floor: a fault of its own.
#include <gtest/gtest.h>

#include "names/objects.h"
#include "names/sprites.h"
#include "tools/data_kit/exit_edges.h"

namespace DataKitTest {
namespace {

using namespace Vellmark::DataKit;

constexpr int32_t kWidth = 256, kHeight = 300;
constexpr int32_t kGround = 256, kUpper = 126;
constexpr int32_t kFloorSprite = 1, kWallSprite = 2, kPlayerSprite = 3, kExitSprite = 4;
constexpr int64_t kNoFace = -1;
// Its stairs (from 34 past its left edge) begin 2 px short of where it holds a Player back (20
// short of the room's edge): drawn level; 50 px further left, drawn 50 rows down them.
constexpr int32_t kExitAtTheEdge = kWidth - 56, kExitShort = kExitAtTheEdge - 50;

MapSource sourceWith(const std::vector<PlacedInstance>& placed, int32_t exitX)
{
    MapSource source;
    // Pictures as the game's: floors and walls from their top-left, the Player and the exit from
    // their foot, the Player's wall pose from its middle, his ceiling pose from its top row.
    source.m_sprites[kFloorSprite] = Sprite{kFloorSprite, 64, 16, 0, 0, 0, 63, 0, 15};
    source.m_sprites[kWallSprite] = Sprite{kWallSprite, 16, 64, 0, 0, 0, 15, 0, 63};
    source.m_sprites[kPlayerSprite] = Sprite{kPlayerSprite, 16, 32, 8, 31, 0, 15, 0, 31};
    source.m_sprites[kExitSprite] = Sprite{kExitSprite, 32, 64, 0, 63, 0, 31, 0, 63};
    source.m_sprites[spr::PlayerWall] = Sprite{spr::PlayerWall, 24, 44, 12, 22, 2, 21, 0, 43};
    source.m_sprites[spr::PlayerCeiling] = Sprite{spr::PlayerCeiling, 44, 22, 22, 0, 0, 43, 0, 19};
    source.m_objects[obj::SolidParent] = Object{obj::SolidParent, -1, 0, -1};
    source.m_objects[obj::NormalFloor] = Object{obj::NormalFloor, kFloorSprite, 0, obj::SolidParent};
    source.m_objects[obj::Wall] = Object{obj::Wall, kWallSprite, 0, obj::SolidParent};
    source.m_objects[obj::Player] = Object{obj::Player, kPlayerSprite, 0, -1};
    source.m_objects[obj::LevelExit] = Object{obj::LevelExit, kExitSprite, 0, -1};
    Room room;
    room.m_index = 49;
    room.m_width = kWidth;
    room.m_height = kHeight;
    room.m_instances = placed;
    room.m_instances.push_back({1, obj::LevelExit, exitX, kGround - 1});
    source.m_rooms.m_rooms = {room};
    return source;
}

std::vector<PlacedInstance> floorAt(int32_t y, int32_t pieces)
{
    std::vector<PlacedInstance> made;
    for (int32_t i = 0; i < pieces; ++i)
        made.push_back({100 + y + i, obj::NormalFloor, i * 64, y});
    return made;
}

std::vector<PlacedInstance> join(std::initializer_list<std::vector<PlacedInstance>> parts)
{
    std::vector<PlacedInstance> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ExitEdgesTest, OnlyTheExitsFloorReachesTheExitsLine)
{
    const std::vector<PlacedInstance> wallToTop = {{900, obj::Wall, kWidth - 16, 0}, {901, obj::Wall, kWidth - 16, 64}};
    const std::vector<PlacedInstance> shortWall = {{901, obj::Wall, kWidth - 16, 64}};
    const std::vector<PlacedInstance> edgeWall = {{902, obj::Wall, kWidth, 0}, {903, obj::Wall, kWidth, 64}};
    // Past the line from the room's top, so that no Player stands on it; its underside is row 15.
    const std::vector<PlacedInstance> roofPiece = {{904, obj::NormalFloor, kWidth - 64, 0}};
    struct Fault
    {
        int64_t m_floorTop;
        bool m_exitFloor;
        Hold m_hold;
        int64_t m_face;
    };
    struct Case
    {
        const char* m_name;
        std::vector<PlacedInstance> m_placed;
        std::vector<Fault> m_faults;
        int32_t m_exitX = kExitAtTheEdge;
    };
    const Case cases[] = {
        {"the upper floor open at the edge",
         join({floorAt(kGround, 4), floorAt(kUpper, 4)}),
         {{kUpper, false, Hold::Floor, kNoFace}}},
        {"the upper floor walled to the top", join({floorAt(kGround, 4), floorAt(kUpper, 4), wallToTop}), {}},
        {"a wall short of the top, stood on",
         join({floorAt(kGround, 4), floorAt(kUpper, 4), shortWall}),
         {{64, false, Hold::Floor, kNoFace}}},
        {"the exit's floor ending short",
         join({floorAt(kGround, 3), floorAt(kUpper, 4), wallToTop}),
         {{kGround, true, Hold::Stairs, 50}, {kGround, true, Hold::Floor, kNoFace}},
         kExitShort},
        {"the exit standing short of the edge",
         join({floorAt(kGround, 4), floorAt(kUpper, 4), wallToTop}),
         {{kGround, true, Hold::Stairs, 50}},
         kExitShort},
        {"a shaft past the line walled at the edge",
         join({floorAt(kGround, 4), floorAt(kUpper, 3), edgeWall}),
         {{kUpper, false, Hold::Wall, kWidth}}},
        {"a roof piece past the line over a floor ending short",
         join({floorAt(kGround, 4), floorAt(kUpper, 3), roofPiece}),
         {{kUpper, false, Hold::Ceiling, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        const MapSource source = sourceWith(c.m_placed, c.m_exitX);
        const std::vector<EdgeFloor> faults = exitEdgeFaults(source);
        ASSERT_EQ(faults.size(), c.m_faults.size());
        for (size_t i = 0; i < faults.size(); ++i) {
            EXPECT_EQ(faults[i].m_room, 49);
            EXPECT_EQ(faults[i].m_floorTop, c.m_faults[i].m_floorTop);
            EXPECT_EQ(faults[i].m_exitFloor, c.m_faults[i].m_exitFloor);
            EXPECT_EQ(faults[i].m_hold, c.m_faults[i].m_hold);
            EXPECT_EQ(faults[i].m_face, c.m_faults[i].m_face);
        }
        std::string report;
        EXPECT_EQ(exitEdgeReport(source, faults, report), faults.empty());
        EXPECT_NE(report.find("1 rooms with an exit"), std::string::npos) << report;
        for (const Fault& fault : c.m_faults) {
            const char* held = fault.m_hold == Hold::Wall      ? "clings to the solid at x "
                               : fault.m_hold == Hold::Ceiling ? "hangs under the solid at y "
                               : fault.m_hold == Hold::Stairs  ? "is drawn "
                                                               : nullptr;
            if (held) {
                EXPECT_NE(report.find(held + std::to_string(fault.m_face)), std::string::npos) << report;
            }
        }
    }
}

} // namespace
} // namespace DataKitTest
