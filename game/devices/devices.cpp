// The devices module's record: the event rows of its object families. It fills no entry rows:
// the modules above call its scripts directly.
#include "game/devices/devices.h"

namespace game {

GameModule devicesModule()
{
    return {.name = "devices", .rank = Rank::Devices, .events = {descriptionHotspotEvents()}, .roomCodes = {}};
}

} // namespace game
