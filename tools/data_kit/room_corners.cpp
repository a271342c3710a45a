/*
 * Turns one room's placed instances into a bitmap of solid pixels and reads the places where a
 * Player meets its shape. roomShape() paints the solids first, then scans rows for floors and
 * ceilings and columns for wall faces, and last adds the corners of device boxes. The scans put
 * their corners into one Gathered, so a point found by several of them becomes a single corner
 * with joined kinds. spotsFor() works later on the finished RoomShape, picking floors near a
 * corner and testing the Player's box against the same bitmap.
 */
#include "tools/data_kit/room_corners.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "names/objects.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

// Indexed by bit number, so the order must follow CornerKind: kDoor is 1u << 9 and its word is
// kWords[9]. A new kind needs its word at the same position.
constexpr const char* kWords[] = {"floor end", "ceiling end", "wall top",  "wall foot", "wall on a floor",
                                  "wall under a floor", "room side", "room top", "exit", "door",
                                  "trapdoor", "lift", "window"};

// The devices whose box corners a Player meets, by the kind they give their corners.
struct DeviceKind
{
    int32_t m_object;
    uint32_t m_kind;
};
// Searched in order with the first match taken, so an object descending from two of these gets the
// earlier one's kind.
constexpr DeviceKind kDevices[] = {
    {obj::LevelExit, kExit},          {obj::LevelExit215, kExit}, {obj::Door, kDoor},
    {obj::LockedDoor, kDoor},         {obj::VaultDoor, kDoor},    {obj::Trapdoor, kTrapdoor},
    {obj::ElevatorDoors, kLift},      {obj::WindowParent, kWindow},
};

// The room's pixels with outside solid at the sides and above the top, open below the bottom: the
// game keeps a Player inside the sides and under the top, and lets him fall out at the bottom.
class Pixels
{
public:
    explicit Pixels(const RoomShape& shape) : m_shape(shape) {}
    bool solid(int64_t x, int64_t y) const
    {
        // The bottom is tested before the sides, so a point below the room is open even where x
        // lies outside: (-1, m_height) is open while (-1, m_height - 1) is solid. The tests
        // together keep the index below inside m_solid.
        if (y >= m_shape.m_height)
            return false;
        if (x < 0 || x >= m_shape.m_width || y < 0)
            return true;
        return m_shape.m_solid[size_t(y * m_shape.m_width + x)] != 0;
    }

private:
    const RoomShape& m_shape;
};

// Corners gathered by their point, their kinds joined.
class Gathered
{
public:
    void add(int64_t x, int64_t y, uint32_t kinds, int32_t open = 0, int32_t instance = 0)
    {
        // Keyed by y before x, which gives corners() its promised order without a sort.
        auto [it, made] = m_corners.try_emplace({y, x}, Corner{x, y, kinds, open, instance});
        if (made)
            return;
        it->second.m_kinds |= kinds;
        // Two sides that disagree leave no single open side, and a 0 stays 0 whatever comes later.
        // A block over columns 10 to 19 adds a floor end and a wall top at x 10, both open to the
        // left, so that corner keeps -1.
        if (it->second.m_open != open)
            it->second.m_open = 0;
        if (!it->second.m_instance)
            it->second.m_instance = instance;
    }
    std::vector<Corner> corners() const
    {
        std::vector<Corner> all;
        for (const auto& [at, corner] : m_corners)
            all.push_back(corner);
        return all;
    }

private:
    std::map<std::pair<int64_t, int64_t>, Corner> m_corners;
};

// A run's end beside the room's side is the side meeting it; one beside a solid pixel an inside
// corner; one beside open air an outside corner.
bool besideTheSide(const RoomShape& shape, int64_t x)
{
    return x < 0 || x >= shape.m_width;
}

// The floors' tops and the ceilings' undersides, row by row.
void horizontalRuns(const RoomShape& shape, const Pixels& pixels, Gathered& corners, std::vector<FloorRun>& floors,
                    std::vector<CeilingRun>& ceilings)
{
    // Starts at -1 because that row counts as solid, which makes the room's top a ceiling like the
    // others. In the last row a solid pixel has open space below it, so an underside is found at y
    // = m_height too.
    for (int64_t y = -1; y < shape.m_height; ++y) {
        // Floors: solid at y, open at y - 1 (a floor's top is never the room's top).
        for (int64_t x = 0; y >= 1 && x < shape.m_width;) {
            if (!(pixels.solid(x, y) && !pixels.solid(x, y - 1))) {
                ++x;
                continue;
            }
            const int64_t left = x;
            while (x < shape.m_width && pixels.solid(x, y) && !pixels.solid(x, y - 1))
                ++x;
            const int64_t right = x - 1;
            floors.push_back({y, left, right});
            // Corners are points between pixels, so the right end lies one past the last column: a
            // run over columns 10 to 19 gives corners at x 10 and 20, while the pixels looked at
            // beyond it are 9 and 20.
            for (const auto& [beyond, at, open] : {std::tuple{left - 1, left, -1}, std::tuple{right + 1, right + 1, 1}}) {
                // A run stops inside the room either because the neighbour is solid one row up,
                // which is a wall standing there, or because the neighbour is not solid in this
                // row, which is an open end.
                const uint32_t kind = besideTheSide(shape, beyond) ? kRoomSide
                                      : pixels.solid(beyond, y - 1) ? kWallOnFloor
                                                                    : kFloorEnd;
                corners.add(at, y, kind, kind == kFloorEnd ? open : 0);
            }
        }
        // Ceilings: solid at y, open at y + 1; row -1 is the room's top.
        for (int64_t x = 0; x < shape.m_width;) {
            if (!(pixels.solid(x, y) && !pixels.solid(x, y + 1))) {
                ++x;
                continue;
            }
            const int64_t left = x;
            while (x < shape.m_width && pixels.solid(x, y) && !pixels.solid(x, y + 1))
                ++x;
            const int64_t right = x - 1;
            ceilings.push_back({y + 1, left, right});
            for (const auto& [beyond, at, open] : {std::tuple{left - 1, left, -1}, std::tuple{right + 1, right + 1, 1}}) {
                // In row -1 a run can stop inside the room only at a solid pixel in row 0, so both
                // ends of such a run come out as kRoomTop.
                const uint32_t kind = besideTheSide(shape, beyond) ? (y < 0 ? kRoomTop : kRoomSide)
                                      : pixels.solid(beyond, y + 1) ? (y < 0 ? kRoomTop : kWallUnderFloor)
                                                                    : kCeilingEnd;
                corners.add(at, y + 1, kind, kind == kCeilingEnd ? open : 0);
            }
        }
    }
}

// The walls' faces, column by column: a face on a solid's left side looks left, one on its right
// side looks right; the room's sides are faces too.
void verticalRuns(const RoomShape& shape, const Pixels& pixels, Gathered& corners)
{
    // Columns -1 and m_width stand for the room's sides. Of their two faces the outward one is
    // skipped below, as its open column would lie outside the room.
    for (int64_t x = -1; x <= shape.m_width; ++x) {
        for (const int32_t looks : {-1, 1}) {
            const int64_t open = x + looks;
            if (open < 0 || open >= shape.m_width)
                continue;
            // The face's line between pixels: the solid's left edge, or its right edge.
            const int64_t line = looks < 0 ? x : x + 1;
            for (int64_t y = 0; y < shape.m_height;) {
                if (!(pixels.solid(x, y) && !pixels.solid(open, y))) {
                    ++y;
                    continue;
                }
                const int64_t top = y;
                while (y < shape.m_height && pixels.solid(x, y) && !pixels.solid(open, y))
                    ++y;
                const int64_t bottom = y - 1;
                const uint32_t above = top == 0                          ? uint32_t(kRoomTop)
                                       : pixels.solid(open, top - 1)     ? uint32_t(kWallUnderFloor)
                                                                         : uint32_t(kWallTop);
                // A face that reaches the bottom row gets no lower corner, since the room is open
                // there and nothing ends the face.
                const uint32_t below = bottom + 1 >= shape.m_height      ? 0u
                                       : pixels.solid(open, bottom + 1) ? uint32_t(kWallOnFloor)
                                                                         : uint32_t(kWallFoot);
                // Added to the end's own kind, so a floor touching the left side yields kRoomSide
                // with kWallOnFloor at x 0, the same point horizontalRuns() marks as kRoomSide.
                const uint32_t side = besideTheSide(shape, x) ? uint32_t(kRoomSide) : 0u;
                corners.add(line, top, above | side, above == kWallTop ? int32_t(looks) : 0);
                if (below)
                    corners.add(line, bottom + 1, below | side, below == kWallFoot ? int32_t(looks) : 0);
            }
        }
    }
}

void deviceCorners(const MapSource& source, const Room& room, Gathered& corners)
{
    for (const PlacedInstance& instance : room.m_instances) {
        for (const DeviceKind& kind : kDevices) {
            if (!descends(source, instance.m_object, kind.m_object))
                continue;
            // The far edges are one past the box's last pixel, matching the other corners. An
            // instance without a mask box adds none, and the break below still ends its search.
            if (const std::optional<MaskBox> box = maskBox(source, instance)) {
                for (const int64_t x : {box->m_left, box->m_right + 1})
                    for (const int64_t y : {box->m_top, box->m_bottom + 1})
                        corners.add(x, y, kind.m_kind, 0, instance.m_id);
            }
            break;
        }
    }
}

// Points into the source, so it holds while the source's room list stays unchanged; null when no
// room has the index.
const Room* findRoom(const MapSource& source, int32_t index)
{
    for (const Room& room : source.m_rooms.m_rooms) {
        if (room.m_index == index)
            return &room;
    }
    return nullptr;
}

} // namespace

std::string cornerWords(uint32_t kinds)
{
    std::string words;
    // Words come out in bit order, not in the order found: kinds 5 (bits 0 and 2) give "floor
    // end+wall top", and 0 gives an empty string.
    for (size_t bit = 0; bit < std::size(kWords); ++bit) {
        if (kinds & (1u << bit))
            words += (words.empty() ? "" : "+") + std::string(kWords[bit]);
    }
    return words;
}

bool RoomShape::solid(int64_t x, int64_t y) const
{
    return Pixels(*this).solid(x, y);
}

PResult roomShape(const MapSource& source, int32_t index, RoomShape& shape)
{
    // Looked up before shape is touched, so a NotFound leaves the caller's shape as it was.
    const Room* room = findRoom(source, index);
    if (!room)
        return Vudad::Result::NotFound;
    shape = RoomShape{};
    shape.m_room = index;
    shape.m_width = room->m_width;
    shape.m_height = room->m_height;
    shape.m_solid.assign(size_t(shape.m_width * shape.m_height), 0);
    for (const PlacedInstance& instance : room->m_instances) {
        const std::optional<MaskBox> box = maskBox(source, instance);
        if (!box || !descends(source, instance.m_object, obj::SolidParent))
            continue;
        // Cut to the room, so a box over columns -8 to 23 paints 0 to 23. Since the boxes are
        // joined as pixels, blocks over 0 to 31 and 32 to 63 make one floor run with no corner at
        // their seam.
        for (int64_t y = std::max<int64_t>(box->m_top, 0); y <= std::min(box->m_bottom, shape.m_height - 1); ++y)
            for (int64_t x = std::max<int64_t>(box->m_left, 0); x <= std::min(box->m_right, shape.m_width - 1); ++x)
                shape.m_solid[size_t(y * shape.m_width + x)] = 1;
    }
    // Holds a reference to shape and reads m_solid through it, so the painting must be finished
    // before the runs are searched.
    const Pixels pixels(shape);
    Gathered corners;
    horizontalRuns(shape, pixels, corners, shape.m_floors, shape.m_ceilings);
    verticalRuns(shape, pixels, corners);
    deviceCorners(source, *room, corners);
    shape.m_corners = corners.corners();
    return Vudad::Result::Ok;
}

std::optional<MaskBox> standingBox(const MapSource& source, int64_t x, int64_t y)
{
    return maskBox(source, PlacedInstance{0, obj::Player, int32_t(x), int32_t(y)});
}

std::vector<Spot> spotsFor(const MapSource& source, const RoomShape& shape, const Corner& corner)
{
    // Taken at (0, 0), the box serves as offsets from his position, added to each x and y tried
    // below.
    const std::optional<MaskBox> box = standingBox(source, 0, 0);
    if (!box)
        return {};
    struct Near
    {
        int64_t distance;
        Spot spot;
    };
    std::vector<Near> found;
    for (size_t i = 0; i < shape.m_floors.size(); ++i) {
        const FloorRun& floor = shape.m_floors[i];
        // Positive when the floor lies below the corner, as y grows downward. With a floor at 400,
        // a corner at 150 is 250 above it and passes kLeapAbove; one at 650 is 250 under it and
        // fails kLeapBelow.
        const int64_t rise = floor.m_top - corner.m_y;
        const int64_t across = corner.m_x < floor.m_left ? floor.m_left - corner.m_x
                               : corner.m_x > floor.m_right + 1 ? corner.m_x - floor.m_right - 1
                                                                : 0;
        if (across > kLeapAcross || rise > kLeapAbove || -rise > kLeapBelow)
            continue;
        // His x where his whole box stands on the floor.
        const int64_t least = floor.m_left - box->m_left, most = floor.m_right - box->m_right;
        // The floor is narrower than his box, so he can't stand wholly on it.
        if (least > most)
            continue;
        const int64_t middle = (least + most) / 2;
        int64_t x = std::clamp(corner.m_x, least, most);
        // With a floor over 100 to 299 and a box from -10 to 9, x may run from 110 to 290. A
        // corner at 100 is first pulled to 110, then moved toward the middle to 150; on a shorter
        // floor the clamp stops him at its end.
        x = std::clamp(x + (x < middle ? kSpotGap : -kSpotGap), least, most);
        // Feet on the floor's top: the box's last row just over it.
        const int64_t y = floor.m_top - 1 - box->m_bottom;
        bool open = true;
        for (int64_t py = y + box->m_top; py <= y + box->m_bottom && open; ++py)
            for (int64_t px = x + box->m_left; px <= x + box->m_right && open; ++px)
                open = !shape.solid(px, py);
        if (open)
            found.push_back({std::abs(x - corner.m_x) + std::abs(rise), Spot{i, x}});
    }
    // Stable, so floors at equal distance keep the order of m_floors, from the top down and from
    // left to right.
    std::stable_sort(found.begin(), found.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::vector<Spot> spots;
    for (size_t i = 0; i < found.size() && i < kMostFloors; ++i)
        spots.push_back(found[i].spot);
    return spots;
}

} // namespace Vellmark::DataKit
