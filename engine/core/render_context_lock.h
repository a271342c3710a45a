#pragma once

#include "engine/platform/result.h"

namespace Vudad {

class PRecursiveMutex;

// How the lock binds the OpenGL context to the locking thread; filled by the GL back end.
struct PRenderContextHooks
{
    PResult (*makeCurrent)();
    PResult (*release)();
};

// null = no GL device: the lock only excludes. The hooks must stay valid while they are installed.
void setRenderContextHooks(const PRenderContextHooks* hooks);

PRecursiveMutex& getRenderMutex(); // built on first use, lives for the process
PResult initializeRenderMutex();   // PMutex::initialize on it
PResult terminateRenderMutex();
bool holdsRenderContext(); // whether this thread is inside a PRenderContextLock
// Whether a thread is waiting to take the lock: a holder that would keep the context through a
// wait of its own lets it go instead. Such a holder installs an event that every thread about to
// wait for the lock sets, so that it wakes at once (null: none).
bool isRenderContextWanted();
class PEvent;
void setRenderContextWantedEvent(PEvent* event);

// Serialises all OpenGL use between threads. The outermost lock on a thread makes the context
// current on it and the outermost unlock releases it, so nested scopes switch the context once.
class PRenderContextLock
{
public:
    PRenderContextLock();
    ~PRenderContextLock();
    PRenderContextLock(const PRenderContextLock&) = delete;
    PRenderContextLock& operator=(const PRenderContextLock&) = delete;

private:
    PRecursiveMutex* m_mutex;
};

} // namespace Vudad
