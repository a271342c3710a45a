#include "game/demo/demo_module.h"

#include "game/demo/scenario.h"

namespace demo {

std::span<const ObjectEventList> demoEventModules()
{
    static const ObjectEventList modules[] = {traceCheckEvents(),       drawingCheckEvents(),  saveCheckEvents(),
                                              scenarioDirectorEvents(), scenarioRoomAEvents(), scenarioRoomBEvents()};
    return modules;
}

} // namespace demo
