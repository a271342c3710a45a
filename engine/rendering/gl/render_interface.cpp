/*
 * Brings the engine's OpenGL device up and down, hands its context to whichever thread holds the
 * render-context lock, and implements the viewport, back-buffer and streaming-buffer basics.
 * Start-up loads the extension table, creates and binds the window's own context, makes GL objects
 * and default state on it, and installs the render-thread hooks last. Shutdown withdraws those
 * hooks first and releases the context after the GL objects it deletes. The viewport, scissor and
 * buffer bindings are mirrored in fields, and some calls skip GL when the mirror already matches.
 */
#include "engine/rendering/gl/render_interface.h"

#include "engine/core/log.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/thread.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/cluster_buffers_gl.h"
#include "engine/rendering/gl/frame_fence_gl.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_device_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/stencil_routine.h"
#include "engine/rendering/gl/window_context.h"
#include "engine/rendering/render_thread.h"
#include "engine/serialization/cluster_buffers.h"

#include <cstdint>

namespace Vudad::PRendering {

namespace {

// The process's device, and the hooks through which PRenderContextLock reaches it.
struct PInstanceHolder
{
    PRenderInterface device;
    // PRenderContextLock calls them holding the render mutex, on the lock's outermost level.
    PRenderContextHooks hooks = {
        [] {
            VUDAD_ASSERT_GL_THREAD();
            return PRenderInterface::getInstance().makeContextCurrent();
        },
        [] {
            VUDAD_ASSERT_GL_THREAD();
            return PRenderInterface::getInstance().releaseContext();
        },
    };

    // The hooks are registered only once both members exist, because the callbacks go through
    // getInstance() to the device held here.
    PInstanceHolder() { setRenderContextHooks(&hooks); }
    // A destructor's body runs before its members are destroyed, so the hooks are withdrawn while
    // the table they point to is still alive.
    ~PInstanceHolder() { setRenderContextHooks(nullptr); }
};

// Tests just the four entries that creating and deleting the streaming buffers call, so
// initializeGLDevice and terminate decide alike.
bool streamBuffersSupported()
{
    const PGLExtensionTable& t = g_glExtensions;
    return t.m_glGenBuffers && t.m_glDeleteBuffers && t.m_glBufferData && t.m_glBindBuffer;
}

// Adding 15 and clearing the low four bits moves an address up to the next multiple of 16: 0x1008
// becomes 0x1010, while 0x1010 stays. Null gives 15, which is cleared back to null.
uint8_t* roundUpTo16(void* address)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(address) + 15) & ~uintptr_t{15});
}

} // namespace

PRenderInterface& PRenderInterface::getInstance()
{
    static PInstanceHolder holder;
    return holder.device;
}

PResult PRenderInterface::initializeGLDevice(const PWindowContext* window)
{
    // The table is loaded on the context current now, the framework's first one.
    if (PResult result = initGLExtensions())
        return result;
    chooseStencilRoutine();
    queryGLCapabilities();

    if (window) {
        if (PResult result = attachToWindow(*window))
            return result;
    } else {
        // With both handles null, makeContextCurrent returns Ok without touching GL, so the
        // context the caller made current stays in use.
        m_hwnd = nullptr;
        m_hglrc = nullptr;
    }

    // Framebuffer objects are not shared between contexts, so they are generated only after
    // attachToWindow has made the device's own context current.
    g_glExtensions.m_glGenFramebuffersEXT(1, &m_targetFramebuffer);
    g_glExtensions.m_glGenFramebuffersEXT(1, &m_readFramebuffer);
    g_glExtensions.m_glGenFramebuffersEXT(1, &m_drawFramebuffer);
    if (streamBuffersSupported())
        createStreamBuffers();
    setDefaultRenderState();
    cgGLSetDebugMode(CG_FALSE);
    if (!m_cgContext)
        m_cgContext = cgCreateContext();
    // Parameter values then reach GL once per program and group, at cgUpdateProgramParameters.
    cgSetParameterSettingMode(m_cgContext, CG_DEFERRED_PARAMETER_SETTING);

    // The size comes from the viewport attachToWindow has just set; without a window it is
    // whatever the cached viewport holds, 0 x 0 on a fresh device.
    const uint32_t width = static_cast<uint32_t>(m_viewport.width);
    const uint32_t height = static_cast<uint32_t>(m_viewport.height);
    setBackBufferSize(width, height);
    // Installed after every step that can fail, so a start-up that returns early leaves these
    // hooks as they were.
    setRenderDeviceHooks(&glRenderDeviceHooks());
    setClusterBufferHooks(&glClusterBufferHooks());
    return Result::Ok;
}

PResult PRenderInterface::attachToWindow(const PWindowContext& window)
{
    m_hwnd = window.m_window;
    m_hglrc = gl().createContext(m_hwnd);
    if (!m_hglrc) {
        printMessage(MessageError, "Unable to create the OpenGL context of the render interface: %s\n",
                     Platform::getLastError());
        return Result::UnknownError;
    }
    if (!gl().makeCurrent(m_hwnd, m_hglrc)) {
        printMessage(MessageError, "Unable to make the OpenGL context of the render interface current: %s\n",
                     Platform::getLastError());
        // Clearing the handle after deletion keeps makeContextCurrent from binding a dead context:
        // it returns early when the handle is null.
        gl().deleteContext(m_hglrc);
        m_hglrc = nullptr;
        return Result::UnknownError;
    }
    // This calls GL, so it has to follow the successful makeCurrent.
    setViewport({0, 0, window.m_width, window.m_height});
    return Result::Ok;
}

void PRenderInterface::createStreamBuffers()
{
    const PGLExtensionTable& t = g_glExtensions;
    t.m_glGenBuffers(2, m_streamVertexBuffers);
    t.m_glGenBuffers(2, m_streamIndexBuffers);
    for (uint32_t name : m_streamVertexBuffers) {
        bindArrayBuffer(name);
        t.m_glBufferData(GL_ARRAY_BUFFER, m_dynamicVertexBufferSize, nullptr, GL_STREAM_DRAW);
    }
    for (uint32_t name : m_streamIndexBuffers) {
        // A buffer object is not tied to one target, so index storage can be allocated through
        // GL_ARRAY_BUFFER, leaving the element-array binding alone.
        bindArrayBuffer(name);
        // Rounding the mapped address up to 16 can skip as many as 15 bytes; the slack keeps the
        // full m_dynamicIndexBufferSize usable after that.
        t.m_glBufferData(GL_ARRAY_BUFFER, m_dynamicIndexBufferSize + kStreamIndexAlignmentSlack, nullptr,
                         GL_STREAM_DRAW);
    }
    t.m_glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void PRenderInterface::setDefaultRenderState()
{
    m_clearColor = {0.1f, 0.1f, 0.8f, 0.5f};
    gl().glClearDepth(1.0);
    gl().glEnable(GL_DEPTH_TEST);
    gl().glDepthFunc(GL_LEQUAL);
    g_currentRenderState.m_flags |= RenderFlagDepthTest;
    // The record stores the comparison as an index counted from GL_NEVER: 0x0203 - 0x0200 gives 3
    // for GL_LEQUAL.
    g_currentRenderState.m_depthTestFunc = GL_LEQUAL - GL_NEVER;
    gl().glShadeModel(GL_SMOOTH);
    gl().glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Removes row padding, so readBackBufferPixels writes rows of exactly 3 x width bytes.
    gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void PRenderInterface::terminate()
{
    // Withdrawn before anything is destroyed, so the hooks are gone while the device is taken
    // apart.
    setRenderDeviceHooks(nullptr);
    setClusterBufferHooks(nullptr);
    // Also reached after a start-up that failed before the buffer entries were loaded.
    if (streamBuffersSupported()) {
        const PGLExtensionTable& t = g_glExtensions;
        if (m_boundArrayBuffer != 0) {
            m_boundArrayBuffer = 0;
            t.m_glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        t.m_glDeleteBuffers(2, m_streamVertexBuffers);
        // GL ignores the name 0 on deletion, so running terminate again deletes nothing twice.
        m_streamVertexBuffers[0] = m_streamVertexBuffers[1] = 0;
        m_boundElementArrayBuffer = 0;
        t.m_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        t.m_glDeleteBuffers(2, m_streamIndexBuffers);
        m_streamIndexBuffers[0] = m_streamIndexBuffers[1] = 0;
    }
    if (m_cgContext) {
        cgDestroyContext(m_cgContext);
        m_cgContext = nullptr;
    }
    dropFrameFences();
    // Comes after the buffer deletions, which need a current context.
    gl().makeCurrent(nullptr, nullptr);
    // The targets go with the application that made them: a later start must not finish them.
    for (PTargetSlot& slot : m_targetSlots)
        slot = PTargetSlot{};
    // Releasing the window's device context: the window goes after this, and a later
    // render-context lock must not bind to it.
    m_hwnd = nullptr;
}

PResult PRenderInterface::makeContextCurrent()
{
    if (!m_hwnd || !m_hglrc)
        return Result::Ok;
    for (unsigned attempt = 1;; ++attempt) {
        if (gl().makeCurrent(m_hwnd, m_hglrc))
            return Result::Ok;
        // Checked before sleeping, so the last failure is reported at once: 50 attempts have 49
        // pauses of 1 ms between them.
        if (attempt == kMakeCurrentAttempts)
            break;
        PThread::sleep(1);
    }
    printMessage(MessageError, "Unable to make the OpenGL context current after %u attempts: %s\n",
                 kMakeCurrentAttempts, Platform::getLastError());
    return Result::UnknownError;
}

PResult PRenderInterface::releaseContext()
{
    // A null context detaches the current one from this thread, which lets another thread make it
    // current.
    gl().makeCurrent(m_hwnd, nullptr);
    return Result::Ok;
}

// The pitch rounds 3 bytes per pixel up to a multiple of 4: a width of 5 gives 15 bytes, hence 16,
// and a width of 4 stays at 12.
PResult PRenderInterface::getBackBufferSize(uint32_t* width, uint32_t* height, uint32_t* rgbPitch) const
{
    *width = static_cast<uint32_t>(m_viewport.width);
    *height = static_cast<uint32_t>(m_viewport.height);
    *rgbPitch = (*width * 3 + 3) & ~3u;
    return Result::Ok;
}

void PRenderInterface::setBackBufferSize(uint32_t width, uint32_t height)
{
    m_backBufferColorSurface.setSizeAndFormat(width, height, getTextureFormatRecord(TextureFormatId::RGBA8));
    m_backBufferDepthSurface.setSizeAndFormat(width, height,
                                              getTextureFormatRecord(TextureFormatId::DEPTH24S8));
}

PResult PRenderInterface::readBackBufferPixels(void* destination) const
{
    if (!destination)
        return Result::NullPointer;
    // Reads the viewport's rectangle, not the whole window, so the buffer must be sized for the
    // viewport current at the call.
    gl().glReadPixels(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height, GL_RGB,
                      GL_UNSIGNED_BYTE, destination);
    return Result::Ok;
}

void PRenderInterface::setViewport(const PRectangle& rectangle)
{
    if (!(rectangle == m_viewport)) {
        gl().glViewport(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
        m_viewport = rectangle;
    }
    // Compared separately from the viewport, because setScissor may have narrowed the scissor
    // since: setting an unchanged viewport again then skips glViewport but still widens the
    // scissor back.
    if (!(rectangle == m_scissor)) {
        gl().glEnable(GL_SCISSOR_TEST);
        gl().glScissor(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
        m_scissor = rectangle;
    }
}

// Compares with the cached name instead of querying GL, so binding the same buffer repeatedly
// costs no GL call.
void PRenderInterface::bindArrayBuffer(uint32_t name)
{
    if (name == m_boundArrayBuffer)
        return;
    g_glExtensions.m_glBindBuffer(GL_ARRAY_BUFFER, name);
    m_boundArrayBuffer = name;
}

PResult PRenderInterface::mapStreamBuffers(uint32_t pair)
{
    const PGLExtensionTable& t = g_glExtensions;
    bindArrayBuffer(m_streamVertexBuffers[pair]);
    m_mappedStreamVertexData = static_cast<uint8_t*>(t.m_glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
    // The element-array binding is made unconditionally, and the cached name is updated with it.
    m_boundElementArrayBuffer = m_streamIndexBuffers[pair];
    t.m_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_boundElementArrayBuffer);
    // A failed map stays null.
    m_mappedStreamIndexData = roundUpTo16(t.m_glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY));
    m_currentStreamPair = pair;
    // The write offsets restart at 0 because each mapping is filled from its beginning.
    m_dynamicVertexOffset = 0;
    m_dynamicIndexOffset = 0;
    return Result::Ok;
}

// glUnmapBuffer acts on whatever is bound to the target, so both buffers of the pair are bound
// again first; other buffers may have been bound since the mapping.
PResult PRenderInterface::unmapStreamBuffers(uint32_t pair)
{
    const PGLExtensionTable& t = g_glExtensions;
    bindArrayBuffer(m_streamVertexBuffers[pair]);
    t.m_glUnmapBuffer(GL_ARRAY_BUFFER);
    m_boundElementArrayBuffer = m_streamIndexBuffers[pair];
    t.m_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_boundElementArrayBuffer);
    t.m_glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    return Result::Ok;
}

} // namespace Vudad::PRendering
