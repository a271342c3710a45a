#include "engine/rendering/gl/frame_fence_gl.h"

#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/gl_sync.h"

namespace Vudad::PRendering {

namespace {

// Render thread only (and the device's end, once that thread is gone).
struct PFrameFences
{
    enum class Entries { Unloaded, Loaded, Missing };
    Entries state = Entries::Unloaded;
    PGLSyncEntries entries;
    GLsync previous = nullptr; // the fence of the frame presented last
    Platform::GLContext* context = nullptr; // the context that made it
};

PFrameFences& frameFences()
{
    static PFrameFences fences;
    return fences;
}

} // namespace

// Swapping does not wait for the rasterizer: llvmpipe lets the render thread run frames ahead and
// bins each flush into a scene of its own, up to 64 in flight, and a scene keeps the data it last
// binned until it is used again. Unbounded, a mission room held about 15 MiB more that way.
void fenceFrameAndWaitForPrevious()
{
    PFrameFences& fences = frameFences();
    // A fence belongs to its context: one made before the context changed is only forgotten.
    Platform::GLContext* const context = Platform::currentGLContext();
    if (context != fences.context) {
        fences = {};
        fences.context = context;
    }
    if (fences.state == PFrameFences::Entries::Unloaded)
        fences.state = loadGLSyncEntries(fences.entries) ? PFrameFences::Entries::Loaded
                                                         : PFrameFences::Entries::Missing;
    if (fences.state != PFrameFences::Entries::Loaded)
        return;
    const GLsync presented = fences.entries.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fences.previous)
        waitForAndDeleteFence(fences.entries, fences.previous);
    fences.previous = presented;
}

void dropFrameFences()
{
    PFrameFences& fences = frameFences();
    if (fences.previous && fences.context == Platform::currentGLContext())
        fences.entries.deleteSync(fences.previous);
    fences = {};
}

} // namespace Vudad::PRendering
