// The table tests build the game's event look-up without the events of any module.
#include "game/tables/event_dispatch.h"

std::span<const ObjectEventList> gameEventModules()
{
    return {};
}
