/*
 * Hands out pieces of one persistently mapped GL buffer, one region per frame, and reuses a region
 * once fences show that the GPU is past it. The main thread works on m_frame and m_used through
 * nextFrame, allocate and grow, while fenceFrame runs on the render thread and keeps the fences;
 * m_doneFrames carries its progress back. After create, nextFrame must come before the first
 * allocate, and destroy must run before the object ends.
 */
#include "engine/rendering/gl/stream_ring_gl.h"

#include <algorithm>
#include <cstring>

#include "engine/core/render_context_lock.h"
#include "engine/core/thread.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/gl_sync.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/renderer.h"

namespace Vudad::PRendering {

namespace {

// The entries the ring needs beyond the extension table; fetched with the first ring made.
struct PRingEntries
{
    PFNGLBUFFERSTORAGEPROC bufferStorage = nullptr;
    PGLSyncEntries sync;
};

PRingEntries& entries()
{
    // Shared by all rings. isAvailable fills it, so makeBuffer relies on create having called that
    // first.
    static PRingEntries table;
    return table;
}

// Readable too: a growing ring copies what is not drawn yet out of the old buffer.
constexpr GLbitfield kPersistentAccess =
    GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
// The frames between a frame's fence and the render thread's wait for it.
constexpr uint64_t kFenceLag = 2;
static_assert(PStreamRingGL::kRegionCount >= kFenceLag + 4, "a region is free again before it comes round");

uint32_t roundUpTo16(uint32_t bytes)
{
    // 1 gives 16, 16 stays 16 and 17 gives 32.
    return (bytes + 15) & ~15u;
}

} // namespace

PStreamRingGL::~PStreamRingGL()
{
    VUDAD_ASSERT_MSG(!isCreated(), "a stream ring destroyed before it is dropped");
}

bool PStreamRingGL::isAvailable()
{
    VUDAD_ASSERT_GL_THREAD();
    // The entry finder gives an entry only where the context's version or extensions offer it.
    if (!g_glExtensionsLoaded || !g_glExtensions.m_glMapBufferRange)
        return false;
    PRingEntries& table = entries();
    table.bufferStorage = reinterpret_cast<PFNGLBUFFERSTORAGEPROC>(gl().getProcAddress("glBufferStorage"));
    return loadGLSyncEntries(table.sync) && table.bufferStorage;
}

// The members change only once the mapping has succeeded, so after a failure the ring still has
// its former buffer; grow depends on that.
bool PStreamRingGL::makeBuffer(uint32_t regionBytes)
{
    PRenderInterface& device = PRenderInterface::getInstance();
    const GLsizeiptr size = GLsizeiptr(regionBytes) * kRegionCount;
    GLuint name = 0;
    g_glExtensions.m_glGenBuffers(1, &name);
    device.bindArrayBuffer(name);
    entries().bufferStorage(GL_ARRAY_BUFFER, size, nullptr, kPersistentAccess);
    auto* memory = static_cast<uint8_t*>(device.mapArrayBufferRange(name, 0, size, kPersistentAccess));
    if (!memory) {
        device.bindArrayBuffer(0);
        g_glExtensions.m_glDeleteBuffers(1, &name);
        return false;
    }
    m_name = name;
    m_memory = memory;
    m_regionBytes = regionBytes;
    return true;
}

PResult PStreamRingGL::create()
{
    VUDAD_ASSERT_GL_THREAD();
    VUDAD_ASSERT(!isCreated());
    if (!isAvailable())
        return Result::NotSupported;
    if (!makeBuffer(m_regionBytes))
        return Result::UnknownError;
    m_frame = 0;
    m_used = m_regionBytes; // nothing is given out before the first frame
    m_fencedFrames = 0;
    m_doneFrames = 0;
    return Result::Ok;
}

bool PStreamRingGL::grow(PRendererBase& renderer, uint32_t bytes, uint32_t keptOffset, uint32_t keptBytes,
                         uint32_t* newOffset)
{
    VUDAD_ASSERT(isCreated());
    // Added in 64 bits so that the sum cannot wrap: 100 kept bytes and 1000 more need 112 + 1008 =
    // 1120.
    const uint64_t needed = uint64_t(roundUpTo16(keptBytes)) + roundUpTo16(bytes);
    if (needed > m_largestRegionBytes)
        return false;
    uint32_t regionBytes = m_regionBytes;
    // Regions of 64 KiB with 200 KiB needed become 128, then 256 KiB. If the need already fits,
    // the size stays and the gain is a region holding just the kept bytes.
    while (regionBytes < needed)
        regionBytes = uint32_t(std::min<uint64_t>(uint64_t(regionBytes) * 2, m_largestRegionBytes));
    const uint32_t oldName = m_name, oldRegionBytes = m_regionBytes;
    uint8_t* const oldMemory = m_memory;
    {
        PRenderContextLock lock;
        if (!makeBuffer(regionBytes))
            return false;
    }
    // The frame keeps its region number, but the region's start follows from the new size.
    const uint32_t at = uint32_t(m_frame % kRegionCount) * m_regionBytes;
    std::memcpy(m_memory + at, oldMemory + keptOffset, keptBytes);
    // The draws recorded so far read the old buffer: it goes after them, on the render thread.
    if (renderer.recordCallback(&PStreamRingGL::deleteRetired, reinterpret_cast<void*>(uintptr_t(oldName))) !=
        Result::Ok) {
        // No deletion of the old buffer was recorded, so it is still alive and its name, memory
        // and size are put back together.
        PRenderContextLock lock;
        GLuint unused = m_name;
        g_glExtensions.m_glDeleteBuffers(1, &unused);
        m_name = oldName;
        m_memory = oldMemory;
        m_regionBytes = oldRegionBytes;
        return false;
    }
    // Only the kept bytes count as used; the caller still has to ask allocate for the new ones.
    m_used = roundUpTo16(keptBytes);
    *newOffset = at;
    return true;
}

// The argument is the buffer name itself, not a pointer to it, so the callback does not depend on
// the ring.
void PStreamRingGL::deleteRetired(const PRenderCallbackContext* context)
{
    GLuint name = GLuint(reinterpret_cast<uintptr_t>(context->m_argument));
    g_glExtensions.m_glDeleteBuffers(1, &name); // unmaps it too
}

void PStreamRingGL::destroy()
{
    VUDAD_ASSERT_GL_THREAD();
    if (!isCreated())
        return;
    for (void*& fence : m_fences) {
        if (fence)
            entries().sync.deleteSync(static_cast<GLsync>(fence));
        fence = nullptr;
    }
    PRenderInterface& device = PRenderInterface::getInstance();
    device.unmapArrayBuffer(m_name);
    device.bindArrayBuffer(0);
    g_glExtensions.m_glDeleteBuffers(1, &m_name);
    // m_regionBytes keeps its grown value, so a later create starts with it.
    m_name = 0;
    m_memory = nullptr;
}

void PStreamRingGL::nextFrame(PRendererBase& renderer)
{
    VUDAD_ASSERT(isCreated());
    if (m_frame > 0)
        renderer.recordCallback(&PStreamRingGL::fenceFrame, this);
    ++m_frame;
    if (m_frame > kRegionCount) {
        // Frame 7 takes region 1, last written by frame 1, and needs frames 1 and 2 done: 7 - 6 +
        // 1 = 2.
        const uint64_t needed = m_frame - kRegionCount + 1; // the frame after the region's
        if (m_doneFrames.load(std::memory_order_acquire) < needed) {
            // Frames that were never presented may still wait in the open batch.
            renderer.submit();
            while (m_doneFrames.load(std::memory_order_acquire) < needed)
                PThread::sleep(0);
        }
    }
    m_used = 0;
}

uint8_t* PStreamRingGL::allocate(uint32_t bytes, uint32_t* offset)
{
    const uint32_t rounded = roundUpTo16(bytes);
    // m_used never exceeds m_regionBytes, so the subtraction cannot wrap, whereas a sum could.
    if (rounded > m_regionBytes - m_used)
        return nullptr;
    const uint32_t at = uint32_t(m_frame % kRegionCount) * m_regionBytes + m_used;
    m_used += rounded;
    *offset = at;
    return m_memory + at;
}

void PStreamRingGL::fenceFrame(const PRenderCallbackContext* context)
{
    auto& ring = *static_cast<PStreamRingGL*>(context->m_argument);
    const PGLSyncEntries& sync = entries().sync;
    // Counted here because m_frame belongs to the main thread, which may be further on.
    const uint64_t frame = ++ring.m_fencedFrames;
    // The slot is empty by now: the fence of six frames ago was waited for and cleared four
    // callbacks ago.
    ring.m_fences[frame % kRegionCount] = sync.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (frame <= kFenceLag)
        return;
    const uint64_t waited = frame - kFenceLag;
    void*& fence = ring.m_fences[waited % kRegionCount];
    if (fence) {
        waitForAndDeleteFence(sync, static_cast<GLsync>(fence));
        fence = nullptr;
    }
    // Pairs with the acquire loads in nextFrame: the main thread sees the new count only after the
    // wait above has ended.
    ring.m_doneFrames.store(waited, std::memory_order_release);
}

} // namespace Vudad::PRendering
