#include "tools/data_kit/noise_cover.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "names/marker_sizes.h"
#include "names/objects.h"
#include "tools/data_kit/lesson_road.h"

namespace Vellmark::DataKit {

namespace {

// What makes a noise where it stands: a ringing alarm, glass broken, a lift arriving.
constexpr int32_t kNoisyKinds[] = {obj::Alarm, obj::Window, obj::GlassParent, obj::ElevatorDoors};

bool placesNoiseArea(const MapSource& source, const Room& room)
{
    return std::any_of(room.m_instances.begin(), room.m_instances.end(), [&](const PlacedInstance& instance) {
        return descends(source, instance.m_object, obj::NoiseArea);
    });
}

bool overlap(const MaskBox& a, const MaskBox& b)
{
    return a.m_left <= b.m_right && b.m_left <= a.m_right && a.m_top <= b.m_bottom && b.m_top <= a.m_bottom;
}

bool contains(const MaskBox& box, int64_t x, int64_t y)
{
    return x >= box.m_left && x <= box.m_right && y >= box.m_top && y <= box.m_bottom;
}

// The area's box once the first marker it stands over has sized it, as its first alarm does: its
// picture stretched from its origin to the marker's size; its own box when it stands over none.
std::optional<MaskBox> sizedArea(const MapSource& source, const Room& room, const PlacedInstance& area)
{
    const std::optional<MaskBox> own = maskBox(source, area);
    const auto picture = source.m_sprites.find(source.m_objects.at(area.m_object).m_sprite);
    if (!own || picture == source.m_sprites.end() || picture->second.m_width <= 0 || picture->second.m_height <= 0)
        return own;
    for (const PlacedInstance& marker : room.m_instances) {
        const std::optional<MaskBox> markerBox = maskBox(source, marker);
        if (!markerBox || !descends(source, marker.m_object, obj::SizedMarker) || !overlap(*own, *markerBox))
            continue;
        for (const obj::MarkerSize& size : obj::kMarkerSizes)
            if (size.object == marker.m_object)
                return maskBox(source, area, double(size.width) / picture->second.m_width,
                               double(size.height) / picture->second.m_height);
        return own; // a marker kind without a size leaves the area as it is
    }
    return own;
}

// The Player's box: the room he needs to stand.
struct Stand
{
    int64_t m_width, m_height;
};

void checkRoom(const MapSource& source, const Room& room, const Stand& stand, std::vector<UnheardPlace>& places)
{
    std::vector<MaskBox> areas, solids;
    for (const PlacedInstance& instance : room.m_instances) {
        if (descends(source, instance.m_object, obj::NoiseArea)) {
            if (const std::optional<MaskBox> area = sizedArea(source, room, instance))
                areas.push_back(*area);
        } else if (descends(source, instance.m_object, obj::SolidParent) &&
                   !descends(source, instance.m_object, obj::VaultDoor)) {
            // A vault door is a gate, not a floor: its top is left out.
            if (const std::optional<MaskBox> box = maskBox(source, instance))
                solids.push_back(*box);
        }
    }
    const auto heard = [&areas](int64_t x, int64_t y) {
        return std::any_of(areas.begin(), areas.end(), [x, y](const MaskBox& area) { return contains(area, x, y); });
    };
    // The row a character's feet stand on over each solid top, where the Player's height is open
    // above it inside the room: by row, the open columns.
    std::map<int64_t, std::set<int64_t>> openRows;
    for (const MaskBox& floor : solids) {
        const int64_t feet = floor.m_top - 1, head = feet - stand.m_height + 1;
        if (head < 0 || feet >= room.m_height)
            continue;
        for (int64_t x = std::max<int64_t>(floor.m_left, 0); x <= std::min<int64_t>(floor.m_right, room.m_width - 1);
             ++x) {
            const MaskBox column{x, head, x, feet};
            if (std::none_of(solids.begin(), solids.end(),
                             [&column](const MaskBox& solid) { return overlap(column, solid); }))
                openRows[feet].insert(x);
        }
    }
    // Each run of open columns as wide as the Player at least is floor he stands on; its columns no
    // area holds, run by run.
    for (const auto& [feet, columns] : openRows) {
        for (auto at = columns.begin(); at != columns.end();) {
            const int64_t from = *at;
            int64_t to = from;
            for (++at; at != columns.end() && *at == to + 1; ++at)
                to = *at;
            if (to - from + 1 < stand.m_width)
                continue;
            for (int64_t x = from; x <= to; ++x) {
                if (heard(x, feet))
                    continue;
                const int64_t first = x;
                while (x < to && !heard(x + 1, feet))
                    ++x;
                places.push_back({room.m_index, 0, 0, first, x, feet});
            }
        }
    }
    for (const PlacedInstance& instance : room.m_instances) {
        const bool noisy = std::any_of(std::begin(kNoisyKinds), std::end(kNoisyKinds), [&](int32_t kind) {
            return descends(source, instance.m_object, kind);
        });
        if (noisy && !heard(instance.m_x, instance.m_y))
            places.push_back({room.m_index, instance.m_id, instance.m_object, instance.m_x, instance.m_x, instance.m_y});
    }
}

std::optional<Stand> standingBox(const MapSource& source)
{
    const std::optional<MaskBox> player = maskBox(source, PlacedInstance{0, obj::Player, 0, 0});
    if (!player)
        return std::nullopt;
    return Stand{player->m_right - player->m_left + 1, player->m_bottom - player->m_top + 1};
}

} // namespace

std::vector<UnheardPlace> unheardPlaces(const MapSource& source)
{
    std::vector<UnheardPlace> places;
    const std::optional<Stand> stand = standingBox(source);
    if (!stand)
        return places;
    for (const Room& room : source.m_rooms.m_rooms)
        if (placesNoiseArea(source, room))
            checkRoom(source, room, *stand, places);
    return places;
}

bool unheardReport(const MapSource& source, const std::vector<UnheardPlace>& places, std::string& report)
{
    if (!standingBox(source)) {
        report += "no Player picture: no room checked\n";
        return false;
    }
    const size_t rooms = size_t(std::count_if(source.m_rooms.m_rooms.begin(), source.m_rooms.m_rooms.end(),
                                               [&](const Room& room) { return placesNoiseArea(source, room); }));
    for (const UnheardPlace& place : places) {
        report += "room " + std::to_string(place.m_room) + ": ";
        if (place.m_instance == 0)
            report += "the floor whose feet row is y " + std::to_string(place.m_y) + ", x " +
                      std::to_string(place.m_fromX) + " to " + std::to_string(place.m_toX) +
                      ", lies in no noise area: a noise made there sends nobody\n";
        else
            report += "object " + std::to_string(place.m_object) + " " + std::to_string(place.m_instance) + " (x " +
                      std::to_string(place.m_fromX) + ", y " + std::to_string(place.m_y) +
                      ") lies in no noise area: its noise sends nobody\n";
    }
    report += std::to_string(rooms) + " rooms with noise areas, " + std::to_string(places.size()) + " unheard places\n";
    return places.empty();
}

} // namespace Vellmark::DataKit
