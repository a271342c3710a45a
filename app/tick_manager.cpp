#include "app/tick_manager.h"

namespace shell {

void TickManager::Update(double)
{
    for (ITickable* removed : m_pendingRemovals)
        m_ticking.remove(removed);
    m_ticking.splice(m_ticking.end(), m_pendingAdditions);
    m_pendingRemovals.clear();
    // A tick may queue additions and removals; they wait for the next update.
    for (ITickable* tickable : m_ticking)
        tickable->tick();
}

} // namespace shell
