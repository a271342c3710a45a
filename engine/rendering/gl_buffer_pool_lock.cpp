/*
 * Holds one mutex in a function-local static, built on first use, and forwards initialisation and
 * termination to it.
 */
#include "engine/rendering/gl_buffer_pool_lock.h"

namespace Vudad::PRendering {

PMutex& getGLBufferPoolLock()
{
    static PMutex lock;
    return lock;
}

PResult initializeGLBufferPoolLock()
{
    return getGLBufferPoolLock().initialize();
}

PResult terminateGLBufferPoolLock()
{
    return getGLBufferPoolLock().terminate();
}

} // namespace Vudad::PRendering
