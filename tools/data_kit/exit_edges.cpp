#include "tools/data_kit/exit_edges.h"

#include <algorithm>
#include <map>
#include <optional>

#include "names/objects.h"
#include "names/rooms.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

// The exit lets the Player out once his x passes the room's width less this.
constexpr int64_t kExitHold = 20;

// The room's solid pieces as counts per column, so that a Player's box is tested column by column:
// solid[c][r] counts the solid pixels of column c above row r (one column per room x from
// m_left).
class SolidColumns
{
public:
    SolidColumns(const std::vector<MaskBox>& solids, int64_t left, int64_t width, int64_t height)
        : m_left(left), m_height(height), m_counts(size_t(width), std::vector<int32_t>(size_t(height) + 1, 0))
    {
        for (size_t c = 0; c < m_counts.size(); ++c) {
            const int64_t x = left + int64_t(c);
            for (int64_t y = 0; y < height; ++y) {
                const bool solid = std::any_of(solids.begin(), solids.end(), [x, y](const MaskBox& box) {
                    return x >= box.m_left && x <= box.m_right && y >= box.m_top && y <= box.m_bottom;
                });
                m_counts[c][size_t(y) + 1] = m_counts[c][size_t(y)] + (solid ? 1 : 0);
            }
        }
    }

    // Solid pixels in column x from row top to row bottom, both included (outside the room: none).
    int32_t count(int64_t x, int64_t top, int64_t bottom) const
    {
        const int64_t c = x - m_left;
        top = std::max<int64_t>(top, 0);
        bottom = std::min<int64_t>(bottom, m_height - 1);
        if (c < 0 || c >= int64_t(m_counts.size()) || top > bottom)
            return 0;
        return m_counts[size_t(c)][size_t(bottom) + 1] - m_counts[size_t(c)][size_t(top)];
    }

private:
    int64_t m_left, m_height;
    std::vector<std::vector<int32_t>> m_counts;
};

const PlacedInstance* exitOf(const MapSource& source, const Room& room)
{
    for (const PlacedInstance& instance : room.m_instances) {
        if (descends(source, instance.m_object, obj::LevelExit) || descends(source, instance.m_object, obj::LevelExit215))
            return &instance;
    }
    return nullptr;
}

void checkRoom(const MapSource& source, const Room& room, const MaskBox& player, std::vector<EdgeFloor>& faults)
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
    // Every place past the line where the Player's box stands free on a solid top.
    const int64_t width = room.m_width, height = room.m_height;
    const int64_t firstX = width - kExitHold + 1, lastX = width - 1;
    const SolidColumns columns(solids, firstX + player.m_left, lastX - firstX + player.m_right - player.m_left + 1,
                               height);
    std::map<int64_t, EdgeFloor> floors; // by floor top
    for (int64_t x = firstX; x <= lastX; ++x) {
        for (int64_t y = -player.m_top; y + player.m_bottom + 1 < height; ++y) {
            const int64_t top = y + player.m_top, foot = y + player.m_bottom;
            bool free = true, supported = false;
            for (int64_t column = x + player.m_left; column <= x + player.m_right && free; ++column) {
                free = columns.count(column, top, foot) == 0;
                supported = supported || columns.count(column, foot + 1, foot + 1) > 0;
            }
            if (!free || !supported)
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
}

} // namespace

std::vector<EdgeFloor> exitEdgeFaults(const MapSource& source)
{
    std::vector<EdgeFloor> faults;
    const std::optional<MaskBox> player = maskBox(source, PlacedInstance{0, obj::Player, 0, 0});
    if (!player)
        return faults;
    for (const Room& room : source.m_rooms.m_rooms)
        checkRoom(source, room, *player, faults);
    return faults;
}

bool exitEdgeReport(const MapSource& source, const std::vector<EdgeFloor>& faults, std::string& report)
{
    if (!maskBox(source, PlacedInstance{0, obj::Player, 0, 0})) {
        report += "no Player picture: no room checked\n";
        return false;
    }
    size_t rooms = 0;
    for (const Room& room : source.m_rooms.m_rooms)
        rooms += exitOf(source, room) && room.m_index != rm::Editor ? 1 : 0;
    for (const EdgeFloor& fault : faults) {
        report += "room " + std::to_string(fault.m_room) + ": ";
        if (fault.m_exitFloor)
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
