// A room's map over a room of many devices and stairwell pieces: every stairwell joined to the one
// above it and every device marked. The suite runs under a CTest time limit (tests/CMakeLists.txt):
// the map once took time in the square of the room's instances, minutes for a room like this one.
#include <gtest/gtest.h>

#include "names/objects.h"
#include "tools/data_kit/room_map.h"

namespace {

using namespace Vellmark::DataKit;

constexpr int32_t kRoom = 1;
constexpr int32_t kSide = 4096;
constexpr int32_t kDevices = 32768, kDeviceColumns = 256, kDeviceSpacing = 16;
constexpr int32_t kStairwells = 16384, kStairColumns = 128, kStairSpacing = 32, kStairRows = 12, kFloorApart = 100;

// The pixels of the map in that colour.
size_t pixelsOf(const RgbaImage& image, uint8_t r, uint8_t g, uint8_t b)
{
    size_t count = 0;
    for (size_t at = 0; at + 3 < image.m_pixels.size(); at += 4)
        count += image.m_pixels[at] == r && image.m_pixels[at + 1] == g && image.m_pixels[at + 2] == b ? 1 : 0;
    return count;
}

TEST(RoomMapScale, ARoomOfManyDevicesAndStairwellsIsMappedWhole)
{
    MapSource source;
    for (int32_t object : {obj::Alarm, obj::StairwellFloor1, obj::StairwellFloor2})
        source.m_objects[object].m_index = object;
    Room room;
    room.m_index = kRoom;
    room.m_width = room.m_height = kSide;
    int32_t id = 0;
    for (int32_t i = 0; i < kDevices; ++i)
        room.m_instances.push_back({++id, obj::Alarm, kDeviceSpacing + (i % kDeviceColumns) * kDeviceSpacing,
                                    kDeviceSpacing + (i / kDeviceColumns) * kDeviceSpacing});
    // Each ground floor's stairwell with one on the floor above it, on a grid below the devices.
    for (int32_t i = 0; i < kStairwells; ++i) {
        const int32_t x = kStairSpacing + (i % kStairColumns) * kStairSpacing;
        const int32_t y = kSide / 2 + kFloorApart + (i / kStairColumns) * kStairRows;
        room.m_instances.push_back({++id, obj::StairwellFloor1, x, y + kFloorApart});
        room.m_instances.push_back({++id, obj::StairwellFloor2, x, y});
    }
    source.m_rooms.m_rooms.push_back(room);
    source.m_rooms.m_order.push_back(kRoom);

    RgbaImage map;
    ASSERT_EQ(renderRoomMap(source, kRoom, map), Vudad::Result::Ok);
    // The joins' colour (the legend shows a short line of it too) and circuit 0's, which each
    // device's letter stands on: each join and each letter leaves pixels of its own.
    EXPECT_GT(pixelsOf(map, 0, 200, 190), size_t(kStairwells));
    EXPECT_GT(pixelsOf(map, 240, 70, 70), size_t(kDevices));
}

} // namespace
