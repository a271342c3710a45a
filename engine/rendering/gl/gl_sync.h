#pragma once

#include "engine/rendering/gl/gl_extension_table.h"

namespace Vudad::PRendering {

// The fence entries, which the extension table does not carry.
struct PGLSyncEntries
{
    PFNGLFENCESYNCPROC fenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCPROC deleteSync = nullptr;
};

// With a context current: its fence entries into entries; false when it offers none.
bool loadGLSyncEntries(PGLSyncEntries& entries);

// Blocks until the GPU has passed fence (flushing what is queued before it), then deletes it.
void waitForAndDeleteFence(const PGLSyncEntries& entries, GLsync fence);

} // namespace Vudad::PRendering
