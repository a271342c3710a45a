// The guards' tests run the player, devices and guards modules beneath the scenario probe.
#include "game/demo/demo_module.h"
#include "game/devices/devices.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "tests/game/player/player_run.h"

namespace vtest {

std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), game::devicesModule(), game::guardsModule(), demo::scenarioProbeModule()};
}

} // namespace vtest
