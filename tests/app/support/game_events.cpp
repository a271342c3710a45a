/*
 * Answers the runtime's event look-up from a map of test-defined actions. The look-up and the
 * shared event function are static and reach the living object through g_events, so only one may
 * exist at a time.
 */
#include "tests/app/support/game_events.h"

#include "engine/platform/assertion.h"
#include "gml/instance.h"
#include "gml/services.h"

namespace vtest {

namespace {
GameEvents* g_events = nullptr;
}

GameEvents::GameEvents()
{
    VUDAD_ASSERT(!g_events);
    g_events = this;
    gml::gameExports().objectEvent = &lookup;
}

GameEvents::~GameEvents()
{
    gml::gameExports().objectEvent = nullptr;
    g_events = nullptr;
}

EventFunction GameEvents::lookup(int object, unsigned type, int sub)
{
    Key key{object, type, sub};
    if (!g_events->m_defined.contains(key))
        return nullptr;
    // Written only on a hit, so a miss leaves the earlier event in place for run().
    g_events->m_found = key;
    return &run;
}

void GameEvents::run(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
    const auto [object, type, sub] = g_events->m_found;
    g_events->log.push_back(std::to_string(self->id()) + " " + std::to_string(type) + "," + std::to_string(sub));
    // A copy: the action may define events.
    if (Action action = g_events->m_defined[{object, type, sub}])
        action(self, other);
}

} // namespace vtest
