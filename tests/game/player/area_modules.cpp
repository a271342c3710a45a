// The player's tests run the player module alone beneath the scenario probe.
#include "game/demo/demo_module.h"
#include "game/player/player.h"
#include "tests/game/player/player_run.h"

namespace vtest {

std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), demo::scenarioProbeModule()};
}

} // namespace vtest
