/*
 * Hands out script contexts as a stack: m_inUse is both the number taken and the index of the next
 * record, and acquire restores a record's arena before returning it.
 */
#include "engine/core/script_context.h"

#include <cstring>

namespace Vudad::PScripting {

namespace {

// Not owned: whoever installs it keeps it alive.
PScriptContextPool* g_defaultPool = nullptr;

} // namespace

PScriptContext* PScriptContextPool::acquire()
{
    if (m_inUse >= m_contexts.getCount())
        return nullptr;
    PScriptContext& context = m_contexts.m_els[m_inUse++];
    // A snapshot larger than its arena is cut to the arena rather than written past it.
    const uint32_t arenaSize = context.m_arena.getCount();
    const uint32_t snapshotSize = context.m_snapshot.getCount();
    const uint32_t size = snapshotSize < arenaSize ? snapshotSize : arenaSize;
    if (size)
        std::memcpy(context.m_arena.m_els, context.m_snapshot.m_els, size);
    return &context;
}

void PScriptContextPool::release(PScriptContext* context)
{
    // With two records in use, only the one at index 1 can be given back; another pointer changes
    // nothing.
    if (m_inUse && context == &m_contexts.m_els[m_inUse - 1])
        --m_inUse;
}

void PScriptContextPool::releaseAll()
{
    m_contexts.reset();
    m_inUse = 0;
}

PScriptContextPool* PScriptContextPool::getDefault()
{
    return g_defaultPool;
}

void PScriptContextPool::setDefault(PScriptContextPool* pool)
{
    g_defaultPool = pool;
}

} // namespace Vudad::PScripting
