#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/data_kit/lesson_road.h"
#include "tools/data_kit/room_map.h"

// Where a Player meets the shape of a room: every end of a floor's top, a ceiling's underside and
// a wall's face in the room's solid pixels (SolidParent and what descends from it), with the
// room's sides and top solid as the game holds them to him, and the corners of each exit, door,
// trapdoor, lift and window; and the floors he can stand on within a leap's reach of each. The
// corner sweep (tools/sweep) plays its moves at them.
namespace Vellmark::DataKit {

// What meets at a corner; a corner may be several at once.
enum CornerKind : uint32_t
{
    kFloorEnd = 1u << 0,       // a floor's top ends in open air
    kCeilingEnd = 1u << 1,     // a ceiling's underside ends in open air
    kWallTop = 1u << 2,        // a wall's face ends in open air above
    kWallFoot = 1u << 3,       // a wall's face ends in open air below
    kWallOnFloor = 1u << 4,    // a wall stands on a floor: the floor's top meets its face
    kWallUnderFloor = 1u << 5, // a wall stands under a floor: its face meets the underside
    kRoomSide = 1u << 6,       // a floor, a ceiling or the top meets the room's left or right side
    kRoomTop = 1u << 7,        // a wall or the room's side meets the room's top
    kExit = 1u << 8,
    kDoor = 1u << 9,
    kTrapdoor = 1u << 10,
    kLift = 1u << 11,
    kWindow = 1u << 12,
};

// The words of the kinds, joined by '+' ("floor end+wall top").
std::string cornerWords(uint32_t kinds);

// A corner, as a point between pixels: (m_x, m_y) is the top-left corner of pixel (m_x, m_y). m_open
// says on which side the open air lies, -1 left, +1 right, 0 both or neither; m_instance is the
// device's id for a device's corner, else 0.
struct Corner
{
    int64_t m_x, m_y;
    uint32_t m_kinds;
    int32_t m_open = 0;
    int32_t m_instance = 0;
};

// A floor a Player stands on: its top row's y and its first and last columns with open air over
// them.
struct FloorRun
{
    int64_t m_top, m_left, m_right;
};

// A ceiling's underside a Player hangs under: the first open row under it and its columns.
struct CeilingRun
{
    int64_t m_below, m_left, m_right;
};

// Where a Player stands for a move at a corner: the floor (its index in RoomShape::m_floors) and
// his x on it; his feet stand on its top.
struct Spot
{
    size_t m_floor;
    int64_t m_x;
};

struct RoomShape
{
    int32_t m_room = 0;
    int64_t m_width = 0, m_height = 0;
    std::vector<FloorRun> m_floors{};
    std::vector<CeilingRun> m_ceilings{};
    std::vector<Corner> m_corners{}; // by y, then x
    std::vector<uint8_t> m_solid{};  // the room's pixels by rows, 1 solid

    bool solid(int64_t x, int64_t y) const;
};

// The shape of the room. Result::NotFound for a room the source lacks.
PResult roomShape(const MapSource& source, int32_t room, RoomShape& shape);

// The Player's standing box from his x and y (his feet's row), as his standing picture gives it;
// none when the source lacks it.
std::optional<MaskBox> standingBox(const MapSource& source, int64_t x, int64_t y);

// The spots from which a leap reaches the corner: on each floor within kLeapAcross pixels across
// and from kLeapBelow under to kLeapAbove over it, the nearest kMostFloors by distance, a Player
// standing a step's kSpotGap from the corner toward the floor's middle (or at the floor's own
// end) where his standing box meets no solid.
inline constexpr int64_t kLeapAcross = 320, kLeapAbove = 300, kLeapBelow = 240, kSpotGap = 40;
inline constexpr size_t kMostFloors = 3;
std::vector<Spot> spotsFor(const MapSource& source, const RoomShape& shape, const Corner& corner);

} // namespace Vellmark::DataKit
