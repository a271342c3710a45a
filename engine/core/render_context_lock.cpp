#include "engine/core/render_context_lock.h"

#include "engine/core/mutex.h"

#include <atomic>

namespace Vudad {

namespace {

std::atomic<const PRenderContextHooks*> g_hooks{nullptr};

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

PRenderContextLock::PRenderContextLock() : m_mutex(&getRenderMutex())
{
    m_mutex->lock();
    const PRenderContextHooks* hooks = g_hooks;
    if (m_mutex->getLockCount() == 1 && hooks)
        hooks->makeCurrent();
}

PRenderContextLock::~PRenderContextLock()
{
    const PRenderContextHooks* hooks = g_hooks;
    if (m_mutex->getLockCount() == 1 && hooks)
        hooks->release();
    m_mutex->unlock();
}

} // namespace Vudad
