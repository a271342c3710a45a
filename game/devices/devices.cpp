// The devices module's record: the event rows of its object families. It owns no entry rows yet.
#include "game/devices/devices.h"

namespace devices {

game::GameModule devicesModule()
{
    return {.name = "devices", .rank = game::Rank::Devices, .events = {stairwellEvents()}, .roomCodes = {},
            .fillEntries = nullptr};
}

} // namespace devices
