#include "game/demo/demo_module.h"

namespace demo {

std::span<const ObjectEventList> demoEventModules()
{
    static const ObjectEventList modules[] = {traceCheckEvents(), drawingCheckEvents(), saveCheckEvents()};
    return modules;
}

} // namespace demo
