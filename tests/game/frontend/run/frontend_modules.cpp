#include "game/frontend/frontend.h"
#include "game/player/player.h"
#include "tests/game/frontend/run/frontend_run.h"

namespace vtest {

// The player's module, the front end's, and the probe with the draw helper beside it.
std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), frontend::frontendModule(), probeWithDrawHelper()};
}

} // namespace vtest
