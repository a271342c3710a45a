/*
 * Combines one recursive mutex with atomics that other threads may read without holding it. A
 * constructor that may have to wait announces itself through g_waiting and the wanted event, and a
 * holder learns of it through isRenderContextWanted().
 */
#include "engine/core/render_context_lock.h"

#include "engine/core/event.h"
#include "engine/core/mutex.h"

#include <atomic>

namespace Vudad {

namespace {

std::atomic<const PRenderContextHooks*> g_hooks{nullptr};
std::atomic<int32_t> g_waiting{0}; // threads blocked in an outermost lock
std::atomic<PEvent*> g_wantedEvent{nullptr};

} // namespace

void setRenderContextHooks(const PRenderContextHooks* hooks)
{
    g_hooks = hooks;
}

PRecursiveMutex& getRenderMutex()
{
    static PRecursiveMutex mutex;
    return mutex;
}

PResult initializeRenderMutex()
{
    return getRenderMutex().initialize();
}

PResult terminateRenderMutex()
{
    return getRenderMutex().terminate();
}

bool holdsRenderContext()
{
    return getRenderMutex().isHeldByCurrentThread();
}

bool isRenderContextWanted()
{
    return g_waiting.load() > 0;
}

void setRenderContextWantedEvent(PEvent* event)
{
    g_wantedEvent = event;
}

PRenderContextLock::PRenderContextLock() : m_mutex(&getRenderMutex())
{
    if (m_mutex->isHeldByCurrentThread()) {
        m_mutex->lock();
    } else {
        // Counted before the event is set, so a holder woken by it already sees a waiter. Re-entry
        // skips this, or a thread would be asked to yield to itself.
        g_waiting.fetch_add(1);
        if (PEvent* wanted = g_wantedEvent)
            wanted->set();
        m_mutex->lock();
        g_waiting.fetch_sub(1);
    }
    const PRenderContextHooks* hooks = g_hooks;
    if (m_mutex->getLockCount() == 1 && hooks)
        hooks->makeCurrent();
}

PRenderContextLock::~PRenderContextLock()
{
    const PRenderContextHooks* hooks = g_hooks;
    // Released while the mutex is still held, before another thread can bind the context.
    if (m_mutex->getLockCount() == 1 && hooks)
        hooks->release();
    m_mutex->unlock();
}

} // namespace Vudad
