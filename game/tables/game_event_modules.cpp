/*
 * Supplies an empty list of event lists, so callers receive no rows.
 */
#include "game/tables/event_dispatch.h"

std::span<const ObjectEventList> gameEventModules()
{
    return {};
}
