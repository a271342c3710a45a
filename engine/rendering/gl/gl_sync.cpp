/*
 * Fetches the OpenGL fence functions and uses them to hold the CPU until the GPU reaches a fence.
 * The wait calls the entries untested, so it needs a set for which loadGLSyncEntries returned
 * true.
 */
#include "engine/rendering/gl/gl_sync.h"

#include "engine/rendering/gl/gl_dispatch.h"

namespace Vudad::PRendering {

namespace {

// One second for each attempt; running out only starts another.
constexpr GLuint64 kFenceWaitNanoseconds = 1000000000;

} // namespace

bool loadGLSyncEntries(PGLSyncEntries& entries)
{
    // The entry finder gives an entry only where the context's version or extensions offer it.
    const PGLDispatch& dispatch = gl();
    entries.fenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(dispatch.getProcAddress("glFenceSync"));
    entries.clientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(dispatch.getProcAddress("glClientWaitSync"));
    entries.deleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(dispatch.getProcAddress("glDeleteSync"));
    return entries.fenceSync && entries.clientWaitSync && entries.deleteSync;
}

void waitForAndDeleteFence(const PGLSyncEntries& entries, GLsync fence)
{
    GLenum status = GL_TIMEOUT_EXPIRED;
    // Any status other than a timeout ends the loop, a failed wait included, and the fence is
    // deleted either way.
    while (status == GL_TIMEOUT_EXPIRED)
        status = entries.clientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNanoseconds);
    entries.deleteSync(fence);
}

} // namespace Vudad::PRendering
