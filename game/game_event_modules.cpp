// The game's modules, each with its event list: the program's own file, at the top of every
// game library, so that test builds can give the event tables modules of their own.
#include "game/demo/demo_module.h"
#include "game/tables/event_dispatch.h"

std::span<const ObjectEventList> gameEventModules()
{
    return demo::demoEventModules();
}
