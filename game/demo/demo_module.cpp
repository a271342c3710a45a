/*
 * Gathers the demo steps' event lists into one module value; scenario room C adds none, its part
 * running through the director's events.
 */
#include "game/demo/demo_module.h"

#include "game/demo/scenario.h"

namespace demo {

game::GameModule demoModule()
{
    return {.name = "demo",
            .rank = game::Rank::Demo,
            .events = {traceCheckEvents(), drawingCheckEvents(), saveCheckEvents(), scenarioDirectorEvents(),
                       scenarioRoomAEvents(), scenarioRoomBEvents()},
            .roomCodes = {}};
}

} // namespace demo
