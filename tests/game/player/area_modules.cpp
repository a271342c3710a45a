// The player's tests run the player module and the devices module (its stairwells) beneath the
// scenario probe.
#include "game/demo/demo_module.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "tests/game/player/player_run.h"

namespace vtest {

std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), game::devicesModule(), demo::scenarioProbeModule()};
}

} // namespace vtest
