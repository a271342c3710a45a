// The test device of the game's test levels: a device with no action of its own, which says when
// it acts and passes the request on, so that links and the loop guard can be watched.
//   create    DeviceInit
//   step      on a request: "PROBE <frame> TestDevice[<n>] acted=1", ActivateLinkedDevice,
//             request cleared
//   draw      device_draw_dedazirav with the light switch's symbol
//   alarms    9 and 11 as every device's
#include <string>

#include "engine/core/log.h"
#include "game/demo/demo_module.h"
#include "game/demo/demo_trace.h"
#include "game/devices/devices.h"

namespace demo {
namespace {

using game::Self;

constexpr int32_t kLoopGuardAlarm = 9;
constexpr int32_t kViewAlarm = 11;

// Its place among the test devices, in the order they were made.
int32_t placeOf(Self self)
{
    for (int32_t n = 0; n < game::count(obj::TestDevice); ++n)
        if (game::nth(obj::TestDevice, n) == self)
            return n;
    return -1;
}

void test_device_create(Self self)
{
    game::DeviceInit(self);
}

void test_device_step(Self self)
{
    if (self.real(var::activate_request) != 1)
        return;
    const std::string line =
        "PROBE " + std::to_string(roomFrame()) + " TestDevice[" + std::to_string(placeOf(self)) + "] acted=1";
    Vudad::printMessage(Vudad::MessageTrace, "%s\n", line.c_str());
    game::ActivateLinkedDevice(self);
    self[var::activate_request] = 0;
}

void test_device_draw(Self self)
{
    game::device_draw_dedazirav(self, game::sprite(spr::Sprite223));
}

constexpr ObjectEvent kTestDeviceEvents[] = {
    {obj::TestDevice, EventType::Create, 0, game::event<test_device_create>},
    {obj::TestDevice, EventType::Step, EventSub::NormalStep, game::event<test_device_step>},
    {obj::TestDevice, EventType::Draw, 0, game::event<test_device_draw>},
    {obj::TestDevice, EventType::Alarm, kLoopGuardAlarm, game::event<game::device_loop_guard_alarm>},
    {obj::TestDevice, EventType::Alarm, kViewAlarm, game::event<game::device_view_alarm>},
};

} // namespace

ObjectEventList testDeviceEvents()
{
    return kTestDeviceEvents;
}

} // namespace demo
