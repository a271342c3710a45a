#include "tools/data_kit/room_reach.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <optional>
#include <tuple>

#include "names/objects.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

// ---- the Player, as his code moves him

// His box at its thinnest (standing: 14 px across) and at its lowest (along a ceiling: 20 px):
// wherever any of his poses fits, this box fits.
constexpr int32_t kBoxWidth = 14, kBoxHeight = 20;
// He is kept at x 20 or more; his standing picture's box starts 7 px left of his x. The room's
// sides and top are solid to him: his box never leaves the room, so no floor's or ceiling's end at
// its edge is rounded there, and no leap carries him over its top.
constexpr int32_t kLeftmostX = 20, kBoxLeftOfX = 7;
// What the Player touches standing: his standing box is 48 px tall, 28 px more than the thin one.
constexpr int32_t kStandingRise = 48 - kBoxHeight;
// The grid the reach is found on, in room pixels.
constexpr int32_t kCell = 2;

// ---- the gates

// A gate's kind: the object placed and the object whose box stands for it shut (a trapdoor's
// floor), and its word in the report.
struct GateKind
{
    int32_t m_object;
    int32_t m_shut;
    const char* m_word;
};
constexpr GateKind kGateKinds[] = {
    {obj::LockedDoor, obj::LockedDoor, "door"},     {obj::Door, obj::LockedDoor, "door"},
    {obj::VaultDoor, obj::VaultDoor, "vault door"}, {obj::Trapdoor, obj::TrapdoorFloor, "trapdoor"},
};

// The words for what a gate keeps.
struct KeptKind
{
    int32_t m_object;
    const char* m_word;
};
constexpr KeptKind kKeptKinds[] = {
    {obj::ObjectiveTerminal, "terminal"}, {obj::ObjectiveLaptop, "laptop"}, {obj::LevelExit, "exit"},
    {obj::ObjectivePickup, "pickup"},     {obj::ObjectiveCamera, "camera objective"},
    {obj::BossCharacter, "boss"},         {obj::LightSwitch, "switch"},   {obj::Guard, "guard"},
    {obj::WindowParent, "window"},        {obj::BossSceneHelper, "scene's trigger area"},
};

// A gate of a room and what it is meant to keep, by the instances' ids; an area that has no
// picture gives its box (room pixels from its place, right and bottom inclusive). A row that keeps
// nothing says its door is no gate: it stands open to the reach.
constexpr size_t kMostKept = 6;
struct GateRow
{
    int32_t m_room;
    int32_t m_gate;
    std::array<int32_t, kMostKept> m_kept;
    std::array<int32_t, 4> m_area;
};
constexpr std::array<int32_t, 4> kPictureBox{0, 0, -1, -1};

// Each gate of the missions and the trials, after the rooms' notes and docs/campaign.md: what
// lies behind it, which the start must not reach while it is shut. Room 87's gate is the boss
// scene's trigger area at the top of stairwell A: the boss's floor lies past it. The windows the
// tackler leaps out through (rooms 60 and 87) front rooms a stairwell climbs to, the boss's door
// stands open, and his office door opens at his switch's flip, past that area: no gates.
constexpr std::array<int32_t, 4> kBossSceneArea{0, 0, 63, 63};
constexpr GateRow kGateRows[] = {
    {49, 49049, {49053, 49059, 49060}, kPictureBox},
    {91, 91075, {91079, 91080, 91081}, kPictureBox},
    {92, 92074, {92079, 92080, 92081}, kPictureBox},
    {79, 79079, {79083, 79084, 79085}, kPictureBox},
    {53, 53086, {53092}, kPictureBox},
    {53, 53095, {53092}, kPictureBox},
    {98, 98034, {98050, 98051}, kPictureBox},
    {59, 59123, {59127, 59128}, kPictureBox},
    {74, 74100, {74128, 74136, 74137}, kPictureBox},
    {65, 65077, {65081, 65082, 65074, 65086}, kPictureBox},
    {66, 66085, {66090, 66100, 66101}, kPictureBox},
    {67, 67086, {67091}, kPictureBox},
    {158, 110660, {110688, 110690}, kPictureBox},
    {63, 63048, {63077, 63078, 63084}, kPictureBox},
    {81, 81046, {81071, 81072, 81080}, kPictureBox},
    {159, 111383, {111405, 111406, 111407}, kPictureBox},
    {159, 111380, {111405, 111406, 111407}, kPictureBox},
    {159, 111381, {111405, 111406, 111407}, kPictureBox},
    {84, 84081, {84106, 84122}, kPictureBox},
    {84, 84095, {84106}, kPictureBox},
    {76, 76080, {76096, 76097}, kPictureBox},
    {61, 61088, {61090, 61094}, kPictureBox},
    {61, 61091, {61094}, kPictureBox},
    {60, 60096, {60054}, kPictureBox},
    {60, 60056, {}, kPictureBox},
    {95, 95038, {95042}, kPictureBox},
    {94, 94031, {94045}, kPictureBox},
    {87, 87056, {87072, 87075}, kBossSceneArea},
    {87, 87071, {}, kPictureBox},
    {87, 87079, {}, kPictureBox},
    {87, 87211, {}, kPictureBox},
};

// ---- boxes

// A box in room pixels, its last row and column included.
using Box = MaskBox;

// The box the object's mask (or picture) makes at the place; none for an object without one.
std::optional<Box> boxOf(const MapSource& source, int32_t object, int32_t x, int32_t y)
{
    return maskBox(source, PlacedInstance{0, object, x, y});
}

const GateKind* gateKindOf(const MapSource& source, int32_t object)
{
    for (const GateKind& kind : kGateKinds) {
        if (descends(source, object, kind.m_object))
            return &kind;
    }
    return nullptr;
}

// Whether the instance stands in the way as a gate would: a door, a vault door, a trapdoor or a
// window.
bool isGate(const MapSource& source, int32_t object)
{
    return gateKindOf(source, object) || descends(source, object, obj::WindowParent);
}

const GateRow* gateRowOf(int32_t room, int32_t id)
{
    for (const GateRow& row : kGateRows) {
        if (row.m_room == room && row.m_gate == id)
            return &row;
    }
    return nullptr;
}

bool keepsNothing(const GateRow& row)
{
    return std::all_of(row.m_kept.begin(), row.m_kept.end(), [](int32_t id) { return id == 0; });
}

// The box of a gate shut: its row's area, else its kind's shut picture, else its own picture; none
// for an instance that is no gate.
std::optional<Box> shutBox(const MapSource& source, int32_t room, const PlacedInstance& instance)
{
    const GateRow* row = gateRowOf(room, instance.m_id);
    if (row && row->m_area != kPictureBox)
        return Box{instance.m_x + row->m_area[0], instance.m_y + row->m_area[1], instance.m_x + row->m_area[2],
                   instance.m_y + row->m_area[3]};
    if (const GateKind* kind = gateKindOf(source, instance.m_object))
        return boxOf(source, kind->m_shut, instance.m_x, instance.m_y);
    if (row)
        return boxOf(source, instance.m_object, instance.m_x, instance.m_y);
    return std::nullopt;
}

// Glass is open where the road's player owns the Zozezazedez, which breaks it, unless a gate row
// names it.
bool isGlass(const MapSource& source, int32_t object)
{
    return std::any_of(std::begin(kGlassKinds), std::end(kGlassKinds),
                       [&](int32_t kind) { return descends(source, object, kind); });
}

// What stops the Player: a gate, shut; glass where he cannot break it; any other solid but a door
// that is no gate.
std::optional<Box> stoppingBox(const MapSource& source, const Room& room, const PlacedInstance& instance)
{
    if (const GateRow* row = gateRowOf(room.m_index, instance.m_id); row && keepsNothing(*row))
        return std::nullopt;
    if (std::optional<Box> gate = shutBox(source, room.m_index, instance))
        return gate;
    if (!descends(source, instance.m_object, obj::SolidParent) ||
        (isGlass(source, instance.m_object) && glassBreakerOwned(room.m_index)))
        return std::nullopt;
    return boxOf(source, instance.m_object, instance.m_x, instance.m_y);
}

// ---- the room's open space

class Space
{
public:
    Space(const MapSource& source, const Room& room)
    {
        std::vector<Box> solids;
        for (const PlacedInstance& instance : room.m_instances)
            if (const std::optional<Box> box = stoppingBox(source, room, instance))
                solids.push_back(*box);
        // The room itself, from his leftmost box and its top; below, one row past its bottom.
        m_left = kLeftmostX - kBoxLeftOfX;
        m_top = 0;
        m_width = int64_t(room.m_width) - m_left;
        m_height = int64_t(room.m_height) + 1 - m_top;
        // A sum table of the solid pixels, so that a box's test costs four reads.
        m_sums.assign(size_t((m_width + 1) * (m_height + 1)), 0);
        std::vector<uint8_t> solid(size_t(m_width * m_height), 0);
        for (const Box& box : solids) {
            for (int64_t y = std::max(box.m_top, m_top); y <= std::min(box.m_bottom, m_top + m_height - 1); ++y)
                for (int64_t x = std::max(box.m_left, m_left); x <= std::min(box.m_right, m_left + m_width - 1); ++x)
                    solid[size_t((y - m_top) * m_width + (x - m_left))] = 1;
        }
        for (int64_t y = 0; y < m_height; ++y)
            for (int64_t x = 0; x < m_width; ++x)
                m_sums[size_t((y + 1) * (m_width + 1) + x + 1)] = solid[size_t(y * m_width + x)] +
                                                                   m_sums[size_t(y * (m_width + 1) + x + 1)] +
                                                                   m_sums[size_t((y + 1) * (m_width + 1) + x)] -
                                                                   m_sums[size_t(y * (m_width + 1) + x)];
        m_columns = uint32_t((m_width - kBoxWidth) / kCell + 1);
        m_rows = uint32_t((m_height - kBoxHeight) / kCell + 1);
        m_reached.assign(size_t(m_columns) * m_rows, 0);
    }

    // Whether the box fits with its top-left corner at the cell.
    bool open(int64_t column, int64_t row) const
    {
        return column >= 0 && row >= 0 && column < m_columns && row < m_rows && fits(column, row, 0);
    }

    // Reaches every open cell joined to the open cell nearest the place where the Player's feet
    // stand (a start, or the far end of a stairwell); false when none is near.
    bool reachFrom(int64_t x, int64_t y)
    {
        const int64_t column = (x - kBoxLeftOfX - m_left) / kCell, row = (y + 1 - kBoxHeight - m_top) / kCell;
        constexpr int64_t kSearch = 16;
        for (int64_t ring = 0; ring <= kSearch; ++ring) {
            for (int64_t dy = -ring; dy <= ring; ++dy) {
                for (int64_t dx = -ring; dx <= ring; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) == ring && open(column + dx, row + dy)) {
                        flood(column + dx, row + dy);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // Whether the Player reaches into the room box: a reached box, or the standing box over it
    // where that fits, meets it.
    bool touches(const Box& box, bool standing) const
    {
        const int64_t rise = standing ? kStandingRise : 0;
        // The cells whose box overlaps the room box's columns and rows (a box reaching past the
        // space's top or left edge starts at its first cell).
        const auto firstCell = [](int64_t from) { return (from + kCell - 1) / kCell; };
        const int64_t firstColumn = std::max<int64_t>(0, firstCell(box.m_left - kBoxWidth + 1 - m_left));
        const int64_t lastColumn = std::min<int64_t>(m_columns - 1, (box.m_right - m_left) / kCell);
        const int64_t firstRow = std::max<int64_t>(0, firstCell(box.m_top - kBoxHeight + 1 - m_top));
        const int64_t lastRow = std::min<int64_t>(m_rows - 1, (box.m_bottom + rise - m_top) / kCell);
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                if (!m_reached[size_t(row * m_columns + column)])
                    continue;
                const int64_t top = m_top + row * kCell;
                if (top <= box.m_bottom || (rise && top - rise <= box.m_bottom && fits(column, row, rise)))
                    return true;
            }
        }
        return false;
    }

    MapOverlay overlay() const
    {
        return {int32_t(m_left), int32_t(m_top), kCell, m_columns, m_rows, m_reached};
    }

private:
    // Whether the box, raised at its top by the rise, holds no solid pixel (and stays in the space).
    bool fits(int64_t column, int64_t row, int64_t rise) const
    {
        const int64_t x = column * kCell, y = row * kCell - rise;
        if (y < 0)
            return false;
        const auto at = [this](int64_t px, int64_t py) { return m_sums[size_t(py * (m_width + 1) + px)]; };
        return at(x + kBoxWidth, y + kBoxHeight + rise) - at(x, y + kBoxHeight + rise) - at(x + kBoxWidth, y) +
                   at(x, y) ==
               0;
    }

    void flood(int64_t column, int64_t row)
    {
        std::deque<std::pair<int64_t, int64_t>> waiting;
        const auto visit = [&](int64_t c, int64_t r) {
            if (open(c, r) && !m_reached[size_t(r * m_columns + c)]) {
                m_reached[size_t(r * m_columns + c)] = 1;
                waiting.emplace_back(c, r);
            }
        };
        visit(column, row);
        while (!waiting.empty()) {
            const auto [c, r] = waiting.front();
            waiting.pop_front();
            visit(c - 1, r);
            visit(c + 1, r);
            visit(c, r - 1);
            visit(c, r + 1);
        }
    }

    int64_t m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    uint32_t m_columns = 0, m_rows = 0;
    std::vector<int32_t> m_sums;
    std::vector<uint8_t> m_reached;
};

const Room* findRoom(const MapSource& source, int32_t index)
{
    for (const Room& room : source.m_rooms.m_rooms) {
        if (room.m_index == index)
            return &room;
    }
    return nullptr;
}

// A box a reached Player touches: its picture's, else its place.
Box touchBox(const MapSource& source, const PlacedInstance& instance)
{
    return boxOf(source, instance.m_object, instance.m_x, instance.m_y)
        .value_or(Box{instance.m_x, instance.m_y, instance.m_x, instance.m_y});
}

// The joins the Player travels without a gate: stairwells, and a lift's doors along one shaft.
std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> joins(const MapSource& source, const Room& room)
{
    auto found = stairwellJoins(source, room);
    std::vector<const PlacedInstance*> doors;
    for (const PlacedInstance& instance : room.m_instances) {
        if (descends(source, instance.m_object, obj::ElevatorDoors))
            doors.push_back(&instance);
    }
    for (const PlacedInstance* a : doors)
        for (const PlacedInstance* b : doors)
            if (a != b && a->m_x == b->m_x)
                found.emplace_back(a, b);
    return found;
}

// The start's reach, the joins followed until nothing new is reached.
PResult reach(const MapSource& source, const Room& room, Space& space)
{
    const PlacedInstance* player = nullptr;
    for (const PlacedInstance& instance : room.m_instances) {
        if (descends(source, instance.m_object, obj::Player))
            player = &instance;
    }
    if (!player || !space.reachFrom(player->m_x, player->m_y))
        return Vudad::Result::NotFound;
    const auto joined = joins(source, room);
    std::vector<uint8_t> taken(joined.size() * 2, 0);
    for (bool more = true; more;) {
        more = false;
        for (size_t i = 0; i < joined.size(); ++i) {
            const auto [a, b] = joined[i];
            for (const auto& [from, to, flag] : {std::tuple{a, b, &taken[2 * i]}, std::tuple{b, a, &taken[2 * i + 1]}}) {
                if (!*flag && space.touches(touchBox(source, *from), false)) {
                    *flag = 1;
                    space.reachFrom(to->m_x, to->m_y);
                    more = true;
                }
            }
        }
    }
    return Vudad::Result::Ok;
}

const char* wordFor(const MapSource& source, int32_t object)
{
    if (const GateKind* gate = gateKindOf(source, object))
        return gate->m_word;
    for (const KeptKind& kind : kKeptKinds) {
        if (descends(source, object, kind.m_object))
            return kind.m_word;
    }
    return "instance";
}

std::string named(const MapSource& source, const PlacedInstance& instance)
{
    return std::string(wordFor(source, instance.m_object)) + " " + std::to_string(instance.m_id) + " (x " +
           std::to_string(instance.m_x) + ", y " + std::to_string(instance.m_y) + ")";
}

const PlacedInstance* instanceOf(const Room& room, int32_t id)
{
    for (const PlacedInstance& instance : room.m_instances) {
        if (instance.m_id == id)
            return &instance;
    }
    return nullptr;
}

} // namespace

PResult reachOfRoom(const MapSource& source, int32_t index, RoomReach& result)
{
    const Room* room = findRoom(source, index);
    if (!room)
        return Vudad::Result::NotFound;
    Space space(source, *room);
    if (PResult failed = reach(source, *room, space))
        return failed;
    result.m_cells = space.overlay();
    return Vudad::Result::Ok;
}

bool gateReport(const MapSource& source, std::string& report)
{
    bool kept = true;
    for (int32_t index : missionAndTrialRooms()) {
        const Room* room = findRoom(source, index);
        if (!room)
            continue;
        const std::string title = "room " + std::to_string(index) + ": ";
        // A gate without a row would go unchecked: what it keeps is only known from its row.
        size_t faults = 0;
        for (const PlacedInstance& instance : room->m_instances) {
            if (isGate(source, instance.m_object) && !gateRowOf(index, instance.m_id)) {
                report += title + named(source, instance) +
                          " has no row in the gate table: what it keeps is unknown\n";
                ++faults;
            }
        }
        const bool rowed = std::any_of(std::begin(kGateRows), std::end(kGateRows),
                                       [&](const GateRow& row) { return row.m_room == index; });
        if (!rowed) {
            if (!faults)
                report += title + "no gate\n";
            kept = kept && !faults;
            continue;
        }
        Space space(source, *room);
        if (reach(source, *room, space)) {
            report += title + "no Player, or none with room to stand\n";
            kept = false;
            continue;
        }
        for (const GateRow& gateRow : kGateRows) {
            if (gateRow.m_room != index)
                continue;
            const PlacedInstance* gate = instanceOf(*room, gateRow.m_gate);
            if (!gate) {
                report += title + "no gate " + std::to_string(gateRow.m_gate) + "\n";
                ++faults;
                continue;
            }
            if (keepsNothing(gateRow))
                report += title + named(source, *gate) + " is no gate: it stands open\n";
            for (int32_t id : gateRow.m_kept) {
                const PlacedInstance* keptOne = id ? instanceOf(*room, id) : nullptr;
                if (id && !keptOne) {
                    report += title + named(source, *gate) + " is meant to keep " + std::to_string(id) +
                              ", which the room lacks\n";
                    ++faults;
                } else if (keptOne && space.touches(touchBox(source, *keptOne), true)) {
                    report += title + named(source, *gate) + " does not keep " + named(source, *keptOne) +
                              ": reachable with every gate shut\n";
                    ++faults;
                }
            }
        }
        if (!faults)
            report += title + "every gate keeps what it is meant to\n";
        kept = kept && !faults;
    }
    return kept;
}

} // namespace Vellmark::DataKit
