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
// The highest a leap lifts him from where he holds on: the full leap's 9 px a step toward the
// mouse and its 4 px of lift against the 0.3 px a step of gravity, (9 + 4)^2 / (2 * 0.3), about
// 281 px, at 60 steps a second and no upgrade bought. Higher than that only a wall climbs, a
// stairwell or a lift; a fall from a ledge past it has no way back up but those.
constexpr int32_t kLeapRise = 280;
constexpr int32_t kRiseCells = kLeapRise / kCell;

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

// How the space takes its gates: every one shut (what a gate keeps), or as the Player can open
// them: a door stays open once opened, glass breaks at a leap's speed, and the timed gates (a
// trapdoor, a vault door) are left out of its solids for the one-way moves to rule.
enum class Gates
{
    Shut,
    Opened,
};

// What an opened gate leaves of a solid: nothing of a door or a window, of a trapdoor or a vault
// door nothing either (their passages are one-way moves), of any other solid its box.
std::optional<Box> openedStoppingBox(const MapSource& source, const Room& room, const PlacedInstance& instance)
{
    if (isGate(source, instance.m_object) || gateRowOf(room.m_index, instance.m_id))
        return std::nullopt;
    return stoppingBox(source, room, instance);
}

class Space
{
public:
    Space(const MapSource& source, const Room& room, Gates gates = Gates::Shut)
    {
        std::vector<Box> solids;
        for (const PlacedInstance& instance : room.m_instances)
            if (const std::optional<Box> box = gates == Gates::Shut ? stoppingBox(source, room, instance)
                                                                     : openedStoppingBox(source, room, instance))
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
        const std::optional<int64_t> cell = nearestOpen(x, y);
        if (cell)
            flood(*cell % m_columns, *cell / m_columns);
        return cell.has_value();
    }

    // The open cell nearest the place where the Player's feet stand, as a cell number (row by
    // row); none within 16 cells.
    std::optional<int64_t> nearestOpen(int64_t x, int64_t y) const
    {
        const int64_t column = (x - kBoxLeftOfX - m_left) / kCell, row = (y + 1 - kBoxHeight - m_top) / kCell;
        constexpr int64_t kSearch = 16;
        for (int64_t ring = 0; ring <= kSearch; ++ring) {
            for (int64_t dy = -ring; dy <= ring; ++dy) {
                for (int64_t dx = -ring; dx <= ring; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) == ring && open(column + dx, row + dy))
                        return (row + dy) * m_columns + column + dx;
                }
            }
        }
        return std::nullopt;
    }

    // Whether the Player holds on at the cell: a floor under his box, a wall beside it or a
    // ceiling over it (the room's sides and top among them), where he stands, clings or hangs and
    // a leap starts.
    bool holds(int64_t column, int64_t row) const
    {
        return !open(column, row + 1) || !open(column - 1, row) || !open(column + 1, row) || !open(column, row - 1);
    }

    // Calls the function with each cell whose box, or the standing box over it where that fits,
    // meets the room box.
    template <typename Visit>
    void eachTouching(const Box& box, bool standing, Visit&& visit) const
    {
        const int64_t rise = standing ? kStandingRise : 0;
        const auto firstCell = [](int64_t from) { return (from + kCell - 1) / kCell; };
        const int64_t firstColumn = std::max<int64_t>(0, firstCell(box.m_left - kBoxWidth + 1 - m_left));
        const int64_t lastColumn = std::min<int64_t>(m_columns - 1, (box.m_right - m_left) / kCell);
        const int64_t firstRow = std::max<int64_t>(0, firstCell(box.m_top - kBoxHeight + 1 - m_top));
        const int64_t lastRow = std::min<int64_t>(m_rows - 1, (box.m_bottom + rise - m_top) / kCell);
        for (int64_t row = firstRow; row <= lastRow; ++row) {
            for (int64_t column = firstColumn; column <= lastColumn; ++column) {
                if (!open(column, row))
                    continue;
                const int64_t top = m_top + row * kCell;
                if (top <= box.m_bottom || (rise && top - rise <= box.m_bottom && fits(column, row, rise)))
                    visit(row * m_columns + column);
            }
        }
    }

    // Calls the function with each cell whose box overlaps the room box.
    template <typename Visit>
    void eachOverlapping(const Box& box, Visit&& visit) const
    {
        const auto firstCell = [](int64_t from) { return std::max<int64_t>(0, (from + kCell - 1) / kCell); };
        for (int64_t row = firstCell(box.m_top - kBoxHeight + 1 - m_top);
             row < m_rows && m_top + row * kCell <= box.m_bottom; ++row)
            for (int64_t column = firstCell(box.m_left - kBoxWidth + 1 - m_left);
                 column < m_columns && m_left + column * kCell <= box.m_right; ++column)
                visit(row * m_columns + column);
    }

    uint32_t columns() const { return m_columns; }
    uint32_t cells() const { return m_columns * m_rows; }

    // Where the Player's feet stand with his box at the cell.
    std::pair<int64_t, int64_t> feet(int64_t cell) const
    {
        return {m_left + cell % m_columns * kCell + kBoxLeftOfX, m_top + cell / m_columns * kCell + kBoxHeight - 1};
    }

    // Whether the Player reaches into the room box: a reached box, or the standing box over it
    // where that fits, meets it.
    bool touches(const Box& box, bool standing) const
    {
        bool met = false;
        eachTouching(box, standing, [&](int64_t cell) { met = met || m_reached[size_t(cell)]; });
        return met;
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

// ---- the way back: the one-way moves

// How a cell inside a timed gate's box lets him move: down only through a trapdoor's hole (it
// opens for a moment under him, and shuts before he could climb back up through it), across a
// vault door only away from a side that holds a switch to open it (it shuts behind him), through
// one that no side opens not at all.
enum class Passage : uint8_t
{
    Free,
    DownOnly,
    RightOnly,
    LeftOnly,
    Closed,
};

enum class Step
{
    Left,
    Right,
    Up,
    Down,
};
constexpr Step kSteps[] = {Step::Left, Step::Right, Step::Up, Step::Down};

bool passes(Passage passage, Step step)
{
    switch (passage) {
    case Passage::Free:
        return true;
    case Passage::DownOnly:
        return step == Step::Down;
    case Passage::RightOnly:
        return step == Step::Right || step == Step::Down;
    case Passage::LeftOnly:
        return step == Step::Left || step == Step::Down;
    case Passage::Closed:
        return false;
    }
    return false;
}

// The rise left to a cell that cannot be reached, or from which a target cannot.
constexpr int16_t kNever = -1;

// Whether a switch stands on the side of the box where his feet are at the place: in the space
// joined to it with every gate shut, as the Dedazirav links it, or its wiring, to the gate.
bool switchBeside(const MapSource& source, const Room& room, int64_t x, int64_t y)
{
    Space side(source, room);
    if (!side.reachFrom(x, y))
        return false;
    return std::any_of(room.m_instances.begin(), room.m_instances.end(), [&](const PlacedInstance& instance) {
        return descends(source, instance.m_object, obj::LightSwitch) && side.touches(touchBox(source, instance), true);
    });
}

// The room as the Player moves in it with its gates opened as he can open them: where he holds
// on he may go any way and leap up to kLeapRise; in the air he rises only what his leap has left
// and falls or drifts anywhere; a timed gate passes him one way.
class WayBack
{
public:
    WayBack(const MapSource& source, const Room& room)
        : m_source(source), m_room(room), m_space(source, room, Gates::Opened), m_passage(m_space.cells(), Passage::Free)
    {
        for (const PlacedInstance& instance : room.m_instances) {
            const GateKind* kind = gateKindOf(source, instance.m_object);
            const std::optional<Box> box = kind ? boxOf(source, kind->m_shut, instance.m_x, instance.m_y) : std::nullopt;
            if (!box || kind->m_object == obj::LockedDoor || kind->m_object == obj::Door)
                continue;
            Passage passage = Passage::DownOnly;
            if (kind->m_object == obj::VaultDoor) {
                const bool fromLeft = switchBeside(source, room, box->m_left - kBoxWidth, box->m_bottom);
                const bool fromRight = switchBeside(source, room, box->m_right + kBoxWidth, box->m_bottom);
                passage = fromLeft && fromRight ? Passage::Free
                          : fromLeft            ? Passage::RightOnly
                          : fromRight           ? Passage::LeftOnly
                                                : Passage::Closed;
            }
            m_space.eachOverlapping(*box, [&](int64_t cell) { m_passage[size_t(cell)] = passage; });
        }
        // A stairwell or a lift takes him either way.
        for (const auto& [a, b] : joins(source, room)) {
            m_joins.emplace_back(a, b);
            m_joins.emplace_back(b, a);
        }
    }

    const Space& space() const { return m_space; }

    // The rise left to each cell the start reaches (kNever where it does not), the most any way
    // there leaves; empty for a room without a Player or room for him.
    std::vector<int16_t> fromStart() const
    {
        std::vector<int16_t> best(m_space.cells(), kNever);
        const PlacedInstance* player = nullptr;
        for (const PlacedInstance& instance : m_room.m_instances)
            if (descends(m_source, instance.m_object, obj::Player))
                player = &instance;
        const std::optional<int64_t> start = player ? m_space.nearestOpen(player->m_x, player->m_y) : std::nullopt;
        if (!start)
            return {};
        std::deque<int64_t> waiting;
        const auto offer = [&](int64_t cell, int16_t rise) {
            if (rise > best[size_t(cell)]) {
                best[size_t(cell)] = rise;
                waiting.push_back(cell);
            }
        };
        offer(*start, kRiseCells);
        for (bool more = true; more;) {
            while (!waiting.empty()) {
                const int64_t cell = waiting.front();
                waiting.pop_front();
                const int16_t rise = m_space.holds(cell % m_space.columns(), cell / m_space.columns()) ? int16_t(kRiseCells)
                                                                                                      : best[size_t(cell)];
                for (Step step : kSteps) {
                    const std::optional<int64_t> next = stepped(cell, step);
                    if (!next)
                        continue;
                    const int16_t left = landed(*next) ? int16_t(kRiseCells) : step == Step::Up ? int16_t(rise - 1) : rise;
                    if (left >= 0)
                        offer(*next, left);
                }
            }
            more = false;
            for (const auto& [from, to] : m_joins) {
                bool met = false;
                m_space.eachTouching(touchBox(m_source, *from), false,
                                     [&](int64_t cell) { met = met || best[size_t(cell)] != kNever; });
                const std::optional<int64_t> landing = m_space.nearestOpen(to->m_x, to->m_y);
                if (met && landing && best[size_t(*landing)] < kRiseCells) {
                    offer(*landing, kRiseCells);
                    more = true;
                }
            }
        }
        return best;
    }

    // The least rise a Player must have left at each cell to reach the room box from there (kNever
    // where none will do): the cells that touch it need none.
    std::vector<int16_t> toward(const Box& target) const
    {
        std::vector<int16_t> need(m_space.cells(), kNever);
        std::deque<int64_t> waiting;
        const auto offer = [&](int64_t cell, int32_t rise) {
            if (rise <= kRiseCells && (need[size_t(cell)] == kNever || rise < need[size_t(cell)])) {
                need[size_t(cell)] = int16_t(rise);
                waiting.push_back(cell);
            }
        };
        m_space.eachTouching(target, true, [&](int64_t cell) { offer(cell, 0); });
        for (bool more = true; more;) {
            while (!waiting.empty()) {
                const int64_t cell = waiting.front();
                waiting.pop_front();
                for (Step step : kSteps) {
                    const std::optional<int64_t> before = steppedInto(cell, step);
                    if (!before)
                        continue;
                    const int32_t rise = landed(cell) ? (step == Step::Up ? 1 : 0)
                                                      : need[size_t(cell)] + (step == Step::Up ? 1 : 0);
                    // Where he holds on, a leap gives him the whole rise.
                    offer(*before, landed(*before) ? (rise <= kRiseCells ? 0 : rise) : rise);
                }
            }
            more = false;
            for (const auto& [from, to] : m_joins) {
                const std::optional<int64_t> landing = m_space.nearestOpen(to->m_x, to->m_y);
                if (!landing || need[size_t(*landing)] == kNever)
                    continue;
                m_space.eachTouching(touchBox(m_source, *from), false, [&](int64_t cell) {
                    if (need[size_t(cell)] != 0) {
                        offer(cell, 0);
                        more = true;
                    }
                });
            }
        }
        return need;
    }

private:
    bool landed(int64_t cell) const { return m_space.holds(cell % m_space.columns(), cell / m_space.columns()); }

    // The cell one step on from the cell, where the step is open and both cells' passages let it.
    std::optional<int64_t> stepped(int64_t cell, Step step) const
    {
        const int64_t columns = m_space.columns(), column = cell % columns, row = cell / columns;
        const int64_t nextColumn = column + (step == Step::Left ? -1 : step == Step::Right ? 1 : 0);
        const int64_t nextRow = row + (step == Step::Up ? -1 : step == Step::Down ? 1 : 0);
        const int64_t next = nextRow * columns + nextColumn;
        if (!m_space.open(nextColumn, nextRow) || !passes(m_passage[size_t(cell)], step) ||
            !passes(m_passage[size_t(next)], step))
            return std::nullopt;
        return next;
    }

    // The cell from which that step leads into the cell.
    std::optional<int64_t> steppedInto(int64_t cell, Step step) const
    {
        const int64_t columns = m_space.columns();
        const int64_t column = cell % columns - (step == Step::Left ? -1 : step == Step::Right ? 1 : 0);
        const int64_t row = cell / columns - (step == Step::Up ? -1 : step == Step::Down ? 1 : 0);
        if (!m_space.open(column, row) || !stepped(row * columns + column, step))
            return std::nullopt;
        return row * columns + column;
    }

    const MapSource& m_source;
    const Room& m_room;
    Space m_space;
    std::vector<Passage> m_passage;
    std::vector<std::pair<const PlacedInstance*, const PlacedInstance*>> m_joins;
};

// What the Player must still reach while the objectives are not done: every objective and the exit.
constexpr int32_t kTargetKinds[] = {obj::ObjectiveTerminal, obj::ObjectiveLaptop, obj::ObjectivePickup,
                                    obj::ObjectiveCamera, obj::LevelExit};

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

std::vector<DeadEnd> deadEnds(const MapSource& source, int32_t index)
{
    std::vector<DeadEnd> found;
    const Room* room = findRoom(source, index);
    if (!room)
        return found;
    const WayBack moves(source, *room);
    const std::vector<int16_t> reached = moves.fromStart();
    if (reached.empty())
        return found;
    for (const PlacedInstance& target : room->m_instances) {
        if (std::none_of(std::begin(kTargetKinds), std::end(kTargetKinds),
                         [&](int32_t kind) { return descends(source, target.m_object, kind); }))
            continue;
        const std::vector<int16_t> need = moves.toward(touchBox(source, target));
        // A place he stands on is the one named, the lowest and then the leftmost.
        const int64_t columns = moves.space().columns(), rows = int64_t(reached.size()) / columns;
        std::optional<int64_t> stuck;
        bool standing = false;
        for (int64_t row = rows - 1; row >= 0 && !standing; --row) {
            for (int64_t column = 0; column < columns && !standing; ++column) {
                const size_t cell = size_t(row * columns + column);
                if (reached[cell] == kNever || (need[cell] != kNever && need[cell] <= reached[cell]))
                    continue;
                standing = !moves.space().open(column, row + 1);
                if (!stuck || standing)
                    stuck = int64_t(cell);
            }
        }
        if (stuck) {
            const auto [x, y] = moves.space().feet(*stuck);
            found.push_back({index, target.m_id, target.m_object, target.m_x, target.m_y, x, y});
        }
    }
    return found;
}

bool wayBackReport(const MapSource& source, std::string& report)
{
    bool clear = true;
    for (int32_t index : missionAndTrialRooms()) {
        if (!findRoom(source, index))
            continue;
        const std::vector<DeadEnd> found = deadEnds(source, index);
        for (const DeadEnd& end : found)
            report += "room " + std::to_string(index) + ": a Player at x " + std::to_string(end.m_x) + ", y " +
                      std::to_string(end.m_y) + ", reached before the objectives are done, has no way to " +
                      wordFor(source, end.m_object) + " " + std::to_string(end.m_target) + " (x " +
                      std::to_string(end.m_targetX) + ", y " + std::to_string(end.m_targetY) +
                      "): a drop, a fall or a door shut behind him leads there, and nothing back\n";
        if (found.empty())
            report += "room " + std::to_string(index) + ": every place reached leads to every objective and the exit\n";
        clear = clear && found.empty();
    }
    return clear;
}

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
