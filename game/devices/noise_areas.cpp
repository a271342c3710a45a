// NoiseArea (49, and 263 with the same events): the invisible floor section that holds how noisy
// it is. Sound events, elevators and guards set its reaction; it falls back to "No" by itself.
//   create      no stairwell (area_stair_x 1), "No", no noise position; alarm 0 next step
//   alarm 0     at scale 1 over a SizedMarker: the marker's width and height become its size
//   step        a noise level other than "No" starts the 5-step alarm 1, unless it runs
//   alarm 1     back to "No" (a level written meanwhile is cleared too)
//   Stairwell   the touching stairwell's x is the area's way to the next floor
// The stairwell's side of that contact: the first area it touches gives its floor level.
#include <array>

#include "app/objects/instance_builtins.h"
#include "game/devices/devices.h"

namespace game {
namespace {

constexpr int32_t kSizeAlarm = 0;
constexpr int32_t kQuietAlarm = 1;
constexpr int32_t kQuietSteps = 5;
constexpr int32_t kAlarmOff = -1;
constexpr double kNoStairwell = 1;
constexpr char16_t kQuiet[] = u"No";

void noise_area_create(Self self, Self)
{
    self[var::area_stair_x] = kNoStairwell;
    self[var::reaction] = kQuiet;
    self[var::area_noise_x] = 0;
    self.alarm(kSizeAlarm) = 1;
}

void noise_area_size_alarm(Self self, Self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    if (self.real(builtin::image_xscale) != 1 || self.real(builtin::image_yscale) != 1 ||
        !gml::place_meeting(self.handle(), x, y, object(obj::SizedMarker)))
        return;
    const Self marker = Self::of(gml::instance_place(self.handle(), x, y, object(obj::SizedMarker)));
    self[builtin::image_xscale] = marker.real(var::marker_width) / self.real(builtin::sprite_width);
    self[builtin::image_yscale] = marker.real(var::marker_height) / self.real(builtin::sprite_height);
}

void noise_area_step(Self self, Self)
{
    if (self.text(var::reaction) != kQuiet && self.alarm(kQuietAlarm).integer() == kAlarmOff)
        self.alarm(kQuietAlarm) = kQuietSteps;
}

void noise_area_quiet_alarm(Self self, Self)
{
    self[var::reaction] = kQuiet;
}

void noise_area_meets_stairwell(Self self, Self stairwell)
{
    self[var::area_stair_x] = stairwell[builtin::x];
}

void stairwell_meets_noise_area(Self self, Self area)
{
    if (self.real(var::floor_y) != 0)
        return;
    area[var::area_stair_x] = self[builtin::x];
    self[var::floor_y] = area[builtin::y];
}

constexpr size_t kAreaEventCount = 5;

constexpr std::array<ObjectEvent, kAreaEventCount> areaEvents(int32_t area)
{
    return {{
        {area, EventType::Create, 0, event<noise_area_create>},
        {area, EventType::Alarm, kSizeAlarm, event<noise_area_size_alarm>},
        {area, EventType::Alarm, kQuietAlarm, event<noise_area_quiet_alarm>},
        {area, EventType::Step, EventSub::NormalStep, event<noise_area_step>},
        {area, EventType::Collision, obj::Stairwell, event<noise_area_meets_stairwell>},
    }};
}

// Both area objects' rows, then the stairwell's side of the contact.
constexpr auto kNoiseAreaEvents = [] {
    std::array<ObjectEvent, 2 * kAreaEventCount + 1> rows{};
    size_t n = 0;
    for (int32_t area : {obj::NoiseArea, obj::NoiseArea263})
        for (const ObjectEvent& row : areaEvents(area))
            rows[n++] = row;
    rows[n] = {obj::Stairwell, EventType::Collision, obj::NoiseArea, event<stairwell_meets_noise_area>};
    return rows;
}();

} // namespace

ObjectEventList noiseAreaEvents()
{
    return kNoiseAreaEvents;
}

} // namespace game
