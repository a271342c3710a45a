// The boss encounter's tests run the story module over the boss room's records, with the guards
// (the armed form is a guard) and the devices (the switch, the door, the gun) beneath it.
#include "game/demo/demo_module.h"
#include "game/devices/devices.h"
#include "game/frontend/frontend.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "tests/game/player/player_run.h"

namespace vtest {

std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), game::devicesModule(), game::guardsModule(), frontend::frontendModule(),
            story::storyModule(), demo::scenarioProbeModule()};
}

} // namespace vtest
