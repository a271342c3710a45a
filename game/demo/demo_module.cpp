#include "game/demo/demo_module.h"

namespace demo {

std::span<const ObjectEventList> demoEventModules()
{
    static const ObjectEventList modules[] = {traceCheckEvents(), drawingCheckEvents()};
    return modules;
}

} // namespace demo
