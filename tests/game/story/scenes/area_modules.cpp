// The scenes' tests run the story module over the devices area's records, beneath the probe and
// the draw helper.
#include "game/devices/devices.h"
#include "game/frontend/frontend.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "tests/game/frontend/run/frontend_run.h"

namespace vtest {

std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), game::devicesModule(), frontend::frontendModule(), story::storyModule(),
            probeWithDrawHelper()};
}

} // namespace vtest
