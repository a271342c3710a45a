#pragma once

#include <cstddef>
#include <list>

#include "gml/tickable.h"

namespace shell {

// Ticks its objects once per object-manager update. Additions and removals wait for the next
// update, so an object may add or remove others (or itself) while being ticked. It owns none of
// them. Nothing registers with it in this game.
class TickManager
{
public:
    void Add(ITickable* tickable) { m_pendingAdditions.push_back(tickable); }
    void Remove(ITickable* tickable) { m_pendingRemovals.push_back(tickable); }
    // Removals first (every occurrence), then additions in their order, then one tick each in
    // list order. The elapsed seconds are not used.
    void Update(double elapsedSeconds);
    size_t GetCount() const { return m_ticking.size(); }

private:
    std::list<ITickable*> m_ticking;
    std::list<ITickable*> m_pendingRemovals;
    std::list<ITickable*> m_pendingAdditions;
};

} // namespace shell
