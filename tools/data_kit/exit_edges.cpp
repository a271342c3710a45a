#include "tools/data_kit/exit_edges.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "names/objects.h"
#include "names/rooms.h"
#include "names/sprites.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

// The exit lets the Player out once his x passes the room's width less this.
constexpr int64_t kExitHold = 20;

// The Player's boxes from his x and y: standing on a floor, and clinging to a wall (his wall pose,
// whose box the game keeps against the wall's face).
struct PlayerBoxes
{
    MaskBox m_standing, m_clinging;
};

std::optional<PlayerBoxes> playerBoxes(const MapSource& source)
{
    const std::optional<MaskBox> standing = maskBox(source, PlacedInstance{0, obj::Player, 0, 0});
    const auto wall = source.m_sprites.find(spr::PlayerWall);
    if (!standing || wall == source.m_sprites.end())
        return std::nullopt;
    const Sprite& s = wall->second;
    return PlayerBoxes{*standing, {s.m_boxLeft - s.m_xOrigin, s.m_boxTop - s.m_yOrigin, s.m_boxRight - s.m_xOrigin,
                                   s.m_boxBottom - s.m_yOrigin}};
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
    const MaskBox& standing = player.m_standing;
    const MaskBox& clinging = player.m_clinging;
    const SolidGrid grid(solids, std::min(standing.m_left, clinging.m_left) - 1,
                         lastX + std::max(standing.m_right, clinging.m_right) + 1, height);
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
    // Every face past the line that a Player's wall pose clings to, his box free beside it, on the
    // storey of the first floor top at or under his feet: on another storey than the exit's, he
    // leaves the mission up there.
    std::map<std::pair<int64_t, int64_t>, EdgeFloor> walls; // by face column and storey
    for (int64_t x = firstX; x <= lastX; ++x) {
        const std::vector<int32_t> body = grid.rowsMet(x + clinging.m_left, x + clinging.m_right);
        for (const int64_t face : {x + clinging.m_left - 1, x + clinging.m_right + 1}) {
            const std::vector<int32_t> beside = grid.rowsMet(face, face);
            for (int64_t y = -clinging.m_top; y + clinging.m_bottom < height; ++y) {
                const int64_t top = y + clinging.m_top, feet = y + clinging.m_bottom;
                if (grid.count(body, top, feet) != 0 || grid.count(beside, top, feet) == 0)
                    continue;
                const auto storey = storeys.lower_bound(feet + 1);
                const int64_t storeyTop = storey == storeys.end() ? -1 : *storey;
                if (exitFloor && storeyTop == *exitFloor)
                    continue;
                auto [wall, added] = walls.try_emplace(std::make_pair(face, storeyTop),
                                                       EdgeFloor{room.m_index, storeyTop, x, x, false, face, feet, feet});
                wall->second.m_fromY = std::min(wall->second.m_fromY, feet);
                wall->second.m_toY = std::max(wall->second.m_toY, feet);
            }
        }
    }
    for (const auto& [key, wall] : walls)
        faults.push_back(wall);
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
        if (fault.m_wallColumn >= 0)
            report += "a Player clings to the solid at x " + std::to_string(fault.m_wallColumn) + " past the exit's line (his x " +
                      std::to_string(fault.m_fromX) + ", his feet at y " + std::to_string(fault.m_fromY) + " to " +
                      std::to_string(fault.m_toY) + ") on the storey of the floor at y " + std::to_string(fault.m_floorTop) +
                      ": the mission would end there, away from the exit; keep that storey's walls short of the line\n";
        else if (fault.m_exitFloor)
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
