#include "tools/data_kit/exit_edges.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "names/objects.h"
#include "names/rooms.h"
#include "names/sprites.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

// The exit lets the Player out once his x passes the room's width less this, and holds him there
// while the objectives are not done.
constexpr int64_t kExitHold = 20;
// On his feet past the exit's left edge and this, the game draws the Player lower by this step for
// each step's width further: he walks down the subway stairs.
constexpr int64_t kStairStartPastExit = 34, kStairStep = 5;

// Where a solid holds the Player in a pose the game keeps his box against it: the pose's picture
// and the side of its box the solid lies on, one pixel beyond the box's edge (a wall's face beside
// it, on his left or right; a ceiling's underside above it).
struct Contact
{
    Hold m_hold;
    int32_t m_sprite;
    int32_t m_dx, m_dy;
};

constexpr Contact kContacts[] = {
    {Hold::Wall, spr::PlayerWall, -1, 0},
    {Hold::Wall, spr::PlayerWall, 1, 0},
    {Hold::Ceiling, spr::PlayerCeiling, 0, -1},
};

// The Player's boxes from his x and y: standing on a floor, and in the pose of each contact.
struct PlayerBoxes
{
    MaskBox m_standing;
    std::vector<MaskBox> m_contacts;
};

std::optional<PlayerBoxes> playerBoxes(const MapSource& source)
{
    const std::optional<MaskBox> standing = maskBox(source, PlacedInstance{0, obj::Player, 0, 0});
    if (!standing)
        return std::nullopt;
    PlayerBoxes boxes{*standing, {}};
    for (const Contact& contact : kContacts) {
        const auto pose = source.m_sprites.find(contact.m_sprite);
        if (pose == source.m_sprites.end())
            return std::nullopt;
        const Sprite& s = pose->second;
        boxes.m_contacts.push_back({s.m_boxLeft - s.m_xOrigin, s.m_boxTop - s.m_yOrigin, s.m_boxRight - s.m_xOrigin,
                                    s.m_boxBottom - s.m_yOrigin});
    }
    return boxes;
}

// The pixels one beyond a box's edge on the contact's side, from the Player's x and y.
MaskBox touched(const Contact& contact, const MaskBox& box)
{
    const auto edge = [](int32_t d, int64_t low, int64_t high) {
        return d < 0 ? std::pair{low - 1, low - 1} : d > 0 ? std::pair{high + 1, high + 1} : std::pair{low, high};
    };
    const auto [left, right] = edge(contact.m_dx, box.m_left, box.m_right);
    const auto [top, bottom] = edge(contact.m_dy, box.m_top, box.m_bottom);
    return {left, top, right, bottom};
}

// The room's solid pixels, column by column from m_left, so that a Player's box is tested by the
// rows in which any of its columns holds one (outside the room's rows: none).
class SolidGrid
{
public:
    SolidGrid(const std::vector<MaskBox>& solids, int64_t left, int64_t right, int64_t height)
        : m_left(left), m_right(right), m_height(height), m_solid(size_t((right - left + 1) * height), 0)
    {
        for (const MaskBox& box : solids)
            for (int64_t x = std::max(box.m_left, left); x <= std::min(box.m_right, right); ++x)
                for (int64_t y = std::max<int64_t>(box.m_top, 0); y <= std::min(box.m_bottom, height - 1); ++y)
                    m_solid[size_t((x - left) * height + y)] = 1;
    }

    // Over the columns from `from` to `to`: met[y + 1] - met[top] counts the rows from top to y in
    // which one of them holds a solid pixel.
    std::vector<int32_t> rowsMet(int64_t from, int64_t to) const
    {
        std::vector<int32_t> met(size_t(m_height) + 1, 0);
        for (int64_t y = 0; y < m_height; ++y) {
            bool any = false;
            for (int64_t x = std::max(from, m_left); x <= std::min(to, m_right) && !any; ++x)
                any = m_solid[size_t((x - m_left) * m_height + y)] != 0;
            met[size_t(y) + 1] = met[size_t(y)] + (any ? 1 : 0);
        }
        return met;
    }

    // The rows from top to bottom, both included, that the counts say hold a solid pixel.
    int32_t count(const std::vector<int32_t>& met, int64_t top, int64_t bottom) const
    {
        top = std::max<int64_t>(top, 0);
        bottom = std::min<int64_t>(bottom, m_height - 1);
        return top > bottom ? 0 : met[size_t(bottom) + 1] - met[size_t(top)];
    }

private:
    int64_t m_left, m_right, m_height;
    std::vector<uint8_t> m_solid;
};

const PlacedInstance* exitOf(const MapSource& source, const Room& room)
{
    for (const PlacedInstance& instance : room.m_instances) {
        if (descends(source, instance.m_object, obj::LevelExit) || descends(source, instance.m_object, obj::LevelExit215))
            return &instance;
    }
    return nullptr;
}

void checkRoom(const MapSource& source, const Room& room, const PlayerBoxes& player, std::vector<EdgeFloor>& faults)
{
    const PlacedInstance* exit = exitOf(source, room);
    if (!exit || room.m_index == rm::Editor)
        return;
    std::vector<MaskBox> solids;
    for (const PlacedInstance& instance : room.m_instances) {
        const std::optional<MaskBox> box = maskBox(source, instance);
        if (box && descends(source, instance.m_object, obj::SolidParent))
            solids.push_back(*box);
    }
    // The exit's floor: the highest solid top not above its foot at its x, or at the room's last
    // column for an exit placed past the edge.
    const std::optional<MaskBox> exitBox = maskBox(source, *exit);
    const int64_t exitFoot = exitBox ? exitBox->m_bottom : exit->m_y;
    const int64_t exitColumn = std::clamp<int64_t>(exit->m_x, 0, int64_t(room.m_width) - 1);
    std::optional<int64_t> exitFloor;
    for (const MaskBox& box : solids) {
        if (box.m_left <= exitColumn && exitColumn <= box.m_right && box.m_top >= exitFoot &&
            (!exitFloor || box.m_top < *exitFloor))
            exitFloor = box.m_top;
    }
    const int64_t width = room.m_width, height = room.m_height;
    const int64_t firstX = width - kExitHold + 1, lastX = width - 1;
    // Held back at the line before the objectives are done, a Player on the stairs is drawn down
    // them, in the floor he stands on.
    const int64_t held = width - kExitHold, stairs = (exitBox ? exitBox->m_left : exit->m_x) + kStairStartPastExit;
    if (const int64_t drop = held > stairs ? (held - stairs) / kStairStep * kStairStep : 0; drop > 0)
        faults.push_back({room.m_index, exitFloor.value_or(-1), stairs, held, true, Hold::Stairs, drop});
    const MaskBox& standing = player.m_standing;
    int64_t gridLeft = standing.m_left, gridRight = standing.m_right;
    for (const MaskBox& pose : player.m_contacts) {
        gridLeft = std::min(gridLeft, pose.m_left);
        gridRight = std::max(gridRight, pose.m_right);
    }
    const SolidGrid grid(solids, gridLeft - 1, lastX + gridRight + 1, height);
    // Every floor top a Player's box stands free on, anywhere in the room: the room's storeys, each
    // from its floor up to the next; and those past the line.
    std::set<int64_t> storeys;
    std::map<int64_t, EdgeFloor> floors; // by floor top
    for (int64_t x = 0; x <= lastX; ++x) {
        const std::vector<int32_t> met = grid.rowsMet(x + standing.m_left, x + standing.m_right);
        for (int64_t y = -standing.m_top; y + standing.m_bottom + 1 < height; ++y) {
            const int64_t top = y + standing.m_top, foot = y + standing.m_bottom;
            if (grid.count(met, top, foot) != 0 || grid.count(met, foot + 1, foot + 1) == 0)
                continue;
            storeys.insert(foot + 1);
            if (x < firstX)
                continue;
            const bool onExitFloor = exitFloor && foot + 1 == *exitFloor;
            auto [floor, added] = floors.try_emplace(foot + 1, EdgeFloor{room.m_index, foot + 1, x, x, onExitFloor});
            floor->second.m_fromX = std::min(floor->second.m_fromX, x);
            floor->second.m_toX = std::max(floor->second.m_toX, x);
        }
    }
    bool exitReaches = false;
    for (const auto& [top, floor] : floors) {
        exitReaches = exitReaches || floor.m_exitFloor;
        if (!floor.m_exitFloor)
            faults.push_back(floor);
    }
    if (!exitReaches)
        faults.push_back({room.m_index, exitFloor.value_or(-1), exit->m_x, exit->m_x, true});
    // Every face past the line that a Player's pose clings to or hangs under, his box free beside
    // it, on the storey of the first floor top at or under his feet: on another storey than the
    // exit's, he leaves the mission up there. Under every floor of the room (the ground floor's
    // underside over the room's last rows) is no storey: no Player stands down there to climb.
    std::map<std::tuple<Hold, int64_t, int64_t>, EdgeFloor> faces; // by hold, face and storey
    for (size_t c = 0; c < std::size(kContacts); ++c) {
        const Contact& contact = kContacts[c];
        const MaskBox& pose = player.m_contacts[c];
        const MaskBox touch = touched(contact, pose);
        for (int64_t x = firstX; x <= lastX; ++x) {
            const std::vector<int32_t> body = grid.rowsMet(x + pose.m_left, x + pose.m_right);
            const std::vector<int32_t> beside = grid.rowsMet(x + touch.m_left, x + touch.m_right);
            for (int64_t y = -pose.m_top; y + pose.m_bottom < height; ++y) {
                const int64_t feet = y + pose.m_bottom;
                if (grid.count(body, y + pose.m_top, feet) != 0 ||
                    grid.count(beside, y + touch.m_top, y + touch.m_bottom) == 0)
                    continue;
                const auto storey = storeys.lower_bound(feet + 1);
                if (storey == storeys.end() || (exitFloor && *storey == *exitFloor))
                    continue;
                const int64_t storeyTop = *storey;
                const int64_t face = contact.m_dx != 0 ? x + touch.m_left : y + touch.m_top;
                const EdgeFloor place{room.m_index, storeyTop, x, x, false, contact.m_hold, face, feet, feet};
                auto [held, added] = faces.try_emplace(std::tuple{contact.m_hold, face, storeyTop}, place);
                EdgeFloor& fault = held->second;
                fault.m_fromX = std::min(fault.m_fromX, x);
                fault.m_toX = std::max(fault.m_toX, x);
                fault.m_fromY = std::min(fault.m_fromY, feet);
                fault.m_toY = std::max(fault.m_toY, feet);
            }
        }
    }
    for (const auto& [key, fault] : faces)
        faults.push_back(fault);
}

// "a" alone, or "a to b".
std::string span(int64_t from, int64_t to)
{
    return from == to ? std::to_string(from) : std::to_string(from) + " to " + std::to_string(to);
}

} // namespace

std::vector<EdgeFloor> exitEdgeFaults(const MapSource& source)
{
    std::vector<EdgeFloor> faults;
    const std::optional<PlayerBoxes> player = playerBoxes(source);
    if (!player)
        return faults;
    for (const Room& room : source.m_rooms.m_rooms)
        checkRoom(source, room, *player, faults);
    return faults;
}

bool exitEdgeReport(const MapSource& source, const std::vector<EdgeFloor>& faults, std::string& report)
{
    if (!playerBoxes(source)) {
        report += "no Player pictures: no room checked\n";
        return false;
    }
    size_t rooms = 0;
    for (const Room& room : source.m_rooms.m_rooms)
        rooms += exitOf(source, room) && room.m_index != rm::Editor ? 1 : 0;
    for (const EdgeFloor& fault : faults) {
        report += "room " + std::to_string(fault.m_room) + ": ";
        if (fault.m_hold == Hold::Stairs) {
            report += "a Player the exit holds back (his x " + std::to_string(fault.m_toX) + ") is drawn " +
                      std::to_string(fault.m_face) + " rows down its subway stairs (from x " +
                      std::to_string(fault.m_fromX) + "), in the floor he stands on: move the exit " +
                      std::to_string(fault.m_toX - fault.m_fromX - kStairStep + 1) + " pixels right\n";
        } else if (fault.m_hold != Hold::Floor) {
            const bool wall = fault.m_hold == Hold::Wall;
            report += std::string(wall ? "a Player clings to the solid at x " : "a Player hangs under the solid at y ") +
                      std::to_string(fault.m_face) + " past the exit's line (his x " +
                      span(fault.m_fromX, fault.m_toX) + ", his feet at y " + span(fault.m_fromY, fault.m_toY) +
                      ") on the storey of the floor at y " + std::to_string(fault.m_floorTop) +
                      ": the mission would end there, away from the exit; keep that storey's " +
                      (wall ? "walls" : "ceilings") + " short of the line\n";
        } else if (fault.m_exitFloor)
            report += "the exit at x " + std::to_string(fault.m_fromX) + " stands on a floor (top " +
                      std::to_string(fault.m_floorTop) + ") that never reaches the line: the mission cannot end\n";
        else
            report += "the floor with its top at y " + std::to_string(fault.m_floorTop) + " reaches the exit's line (x " +
                      std::to_string(fault.m_fromX) + " to " + std::to_string(fault.m_toX) +
                      "): the mission would end there, away from the exit; wall it at the room's edge\n";
    }
    report += std::to_string(rooms) + " rooms with an exit, " + std::to_string(faults.size()) + " faults\n";
    return faults.empty();
}

} // namespace Vellmark::DataKit
