#pragma once

#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/result.h"
#include "engine/rendering/gl/back_buffer_surface.h"
#include "engine/rendering/gl/cg/cg.h"
#include "engine/rendering/render_target.h"

#include <cstdint>

namespace Vudad::PGeometry {
class PDataBlockBase;
class PDataBlockGL;
class PIndexDataBlockGL;
class PVertexStream;
} // namespace Vudad::PGeometry

namespace Vudad::PRendering {

struct PWindowContext;
class PRenderTarget;
struct PRenderCallbackContext;
class PTexture2DGL;

// One of the five places render targets attach to: colour 0 to 3 and the depth-stencil place 4.
struct PTargetSlot
{
    PRenderTarget* m_target = nullptr; // null: empty
    uint32_t m_face = 0;               // of a cube map, from GL_TEXTURE_CUBE_MAP_POSITIVE_X
    uint32_t m_level = 0;
    uint8_t m_applied = 0; // attached by the last successful applyRenderTargets
};

struct PRectangle
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const PRectangle&) const = default;
};

struct PColor4
{
    float r;
    float g;
    float b;
    float a;
};

class PShaderParameterCaptureBufferStream;

// A per-instance vertex stream held back from binding until the instanced draw knows whether it
// feeds the stream as an array with a divisor or instance by instance as a uniform.
struct PDeferredStreamBinding
{
    PDeferredStreamBinding* m_next;
    // The stream reference it was made from.
    PGeometry::PDataBlockBase* m_dataBlock;
    const PGeometry::PVertexStream* m_streamElement;
    uint32_t m_bufferIndex;
    CGparameter m_parameter;
    uint8_t* m_mappedData;   // the buffer's mapping, or null
    const uint8_t* m_cursor; // the next instance's element
    int32_t m_attributeIndex; // generic attribute, -1 when none
    uint32_t m_buffer;
    uint32_t m_stride;
    uint32_t m_offset; // bytes into the buffer
    uint8_t m_mapped;  // this record mapped the buffer
    uint8_t m_divisorSet;
};

// A fixed pool: binding streams allocates nothing. Records move between the free list and the
// active list, each pushed at the front.
struct PDeferredStreamPool
{
    static constexpr uint32_t kRecordCount = 16;

    PDeferredStreamPool(); // every record free, in order

    PDeferredStreamBinding m_records[kRecordCount];
    PDeferredStreamBinding* m_free;
    PDeferredStreamBinding* m_active = nullptr;
};

// The engine's one OpenGL device: the context, the buffer-binding caches, viewport and scissor,
// the clear values, the framebuffers that render targets attach to, the back-buffer surfaces and
// the streaming buffers that dynamic geometry is written into every frame.
//
// Every operation that calls GL runs with the device's context current on the calling thread,
// which PRenderContextLock provides; the fields have no lock of their own.
class PRenderInterface
{
public:
    // Built on first use; from then on PRenderContextLock makes this device's context current.
    static PRenderInterface& getInstance();

    // Brings the device up on the window's client area; null runs the GL set-up on whatever context
    // is current. Result::Ok, the extension loader's code, or Result::UnknownError when the
    // device's context cannot be created or made current.
    PResult initializeGLDevice(const PWindowContext* window);
    // At framework exit, under the render-context lock. The context itself is left alone.
    void terminate();

    // Result::Ok also before there is a context; Result::UnknownError when it never succeeds.
    PResult makeContextCurrent();
    PResult releaseContext();

    // Recorded callbacks around a frame no one reads (the argument: the frame's own target, which
    // is not the back buffer when the frame is composed apart): until the next callback the draws
    // into the back buffer and into that target are dropped. Surfaces still draw, as later frames
    // show them; clears still run.
    static void dropUnreadFrameDraws(const PRenderCallbackContext* context);
    static void runAllDraws(const PRenderCallbackContext* context);

    // The viewport's size and the row pitch of an 8-bit RGB read-back rounded to 4 bytes.
    PResult getBackBufferSize(uint32_t* width, uint32_t* height, uint32_t* rgbPitch) const;
    void setBackBufferSize(uint32_t width, uint32_t height); // the surfaces, not the viewport
    // The viewport as RGB rows, bottom row first, 3 x width bytes each; Result::NullPointer for a
    // null buffer.
    PResult readBackBufferPixels(void* destination) const;

    // Calls GL only for what differs from the cached rectangles; a viewport also sets the
    // scissor (and enables its test), a scissor alone does not enable the test.
    void setViewport(const PRectangle& rectangle);
    void setScissor(const PRectangle& rectangle);
    const PRectangle& getViewport() const { return m_viewport; }
    const PRectangle& getScissor() const { return m_scissor; }

    // State operations of the render thread: each sets the GL state and records it in the current
    // render-state record. Arguments are engine indices (comparison, blend factor, equation,
    // polygon mode, stencil operation), converted here. 0 unless said otherwise.
    PResult setBlendFunc(bool enable, uint32_t source, uint32_t destination);
    PResult setBlendFuncSeparate(bool enable, uint32_t colorSource, uint32_t colorDestination,
                                 uint32_t alphaSource, uint32_t alphaDestination);
    PResult setBlendColor(float red, float green, float blue, float alpha);
    PResult setAlphaFunc(bool enable, uint32_t compare, float reference);
    PResult setAlphaToCoverage(bool enable);
    PResult setBlendEquation(uint32_t color, uint32_t alpha);
    PResult setDepthTest(bool enable, uint32_t compare);
    PResult setDepthWrite(bool enable);
    // 0 no culling; 1 back faces with counter-clockwise fronts; else back faces with clockwise.
    PResult setCullMode(uint32_t mode);
    PResult setPolygonMode(uint32_t mode);
    PResult setPolygonOffset(bool enable, float factor, float units);
    PResult setColorWriteMask(bool red, bool green, bool blue, bool alpha);
    PResult setPointSize(float size);
    PResult setLineWidth(float width);
    PResult setPointSpriteCoordReplace(uint32_t mask);
    // Per face: comparison, reference, comparison mask, fail, depth-fail and pass operations,
    // write mask.
    struct PStencilFace
    {
        uint32_t m_compare, m_reference, m_compareMask, m_fail, m_depthFail, m_pass, m_writeMask;
    };
    PResult setStencil(bool enable, const PStencilFace& front, const PStencilFace& back);
    // Result::NotSupported without the extension.
    PResult setDepthBounds(bool enable, float minimum, float maximum);

    // Clears colour (bit 0), depth (bit 1) and stencil (bit 3) through open write masks, then
    // closes the masks again as the current record has them.
    bool clear(uint32_t flags);
    // Selects a copy of the binding (null: none) for colour slot 0 to 3, or for the depth-stencil
    // slot; Result::InvalidArgument for a colour slot above 3.
    PResult selectColorTarget(const PRenderTargetBinding* binding, uint32_t slot);
    void selectDepthStencilTarget(const PRenderTargetBinding* binding);
    // Whether the selected targets agree in multisampling and in the size of their targeted mip
    // levels (the depth-stencil target at least as large); every difference is written at level
    // 2. Result::Ok or Result::NotInitialized.
    PResult checkRenderTargets() const;

    // Target slots of the render thread; every one of these runs inside the held render-context
    // lock and leaves the GL context's own objects alone.
    // Puts the binding's target (null: none) in colour slot 0 to 3: 5 for another index.
    PResult setColorTargetSlot(const PRenderTargetBinding* binding, uint32_t index);
    PResult setDepthStencilTargetSlot(const PRenderTargetBinding* binding);
    // Replaces slot 0 to 4 (5 for another index). The target it held, when it was attached, is
    // finished first: its multisampled contents resolved when its flags ask for it, its mipmaps
    // regenerated when its texture keeps a full chain.
    PResult setTargetSlot(const PRenderTargetBinding* binding, uint32_t index);
    // Attaches the slots and clears with the flags; when they cannot be attached, the default
    // framebuffer instead, uncleared, and false.
    bool applyRenderTargetsOrDefault(uint32_t clearFlags);
    // The occupied slots on the target framebuffer, with the viewport and scissor of the
    // smallest colour target: 0; 5 for a slot that cannot take its target, targets that differ
    // in size (colour), multisampling or bits per pixel, a GL enum error or an incomplete
    // framebuffer; 7 for a texture of the "UNKNOWN" format; a texture's creation failure. With
    // every slot empty, the default framebuffer.
    PResult applyRenderTargets();
    // The default framebuffer with the device's viewport and scissor, uncompared: 0.
    PResult bindDefaultFramebuffer();
    // Copies into the destination target's texture (kind 0): from the back buffer without a
    // source (filter 0 only, else 23), by a resolve from a multisampled source, else by a blit
    // with the magnification filter of the filter index (0 to 5). 5 during a scene or for a
    // target of another kind or without a texture, 23 without the blit entry point.
    PResult copyRenderTarget(const PRenderTargetBinding* destination, const PRenderTargetBinding* source,
                             uint32_t filter);
    // The same into a 2D texture, never resolving.
    PResult copyRenderTargetToTexture(PTexture2DGL* destination, const PRenderTargetBinding* source, uint32_t filter);
    // The source's multisample buffer into the destination's texture (the source itself
    // allowed): 5 during a scene, without multisampling at the source or with it at another
    // destination, for targets that are not 2D or differ in size or format, or an incomplete
    // framebuffer; 23 when only one is a depth format.
    PResult resolveMultisampleTarget(PRenderTarget& destination, PRenderTarget& source);
    // 5 during a scene or for a filter index above 5, 23 when the formats differ in depth or a
    // depth blit asks for a linear filter, 5 when either cannot be attached.
    PResult blitTexture(PTexture2DGL& destination, PTexture2DGL& source, uint32_t filter);
    // Level 0 of the texture from the read framebuffer: 5 during a scene, 23 unless the texture
    // has the viewport's size and a colour format.
    PResult copyBackBufferToTexture(PTexture2DGL& texture);
    // The target's multisample renderbuffer, made on first use: 5 for a target that is not 2D
    // or storage GL refuses with an enum error (made again at the next attach).
    PResult attachMultisampleBuffer(PRenderTarget& target, uint32_t framebufferTarget, uint32_t attachment);
    // 0, or 5 with the attachment undone and the framebuffer target unbound when incomplete.
    PResult attachTextureChecked(uint32_t framebufferTarget, uint32_t attachment, uint32_t textureTarget,
                                 uint32_t name, uint32_t level, bool withStencil);
    bool isSceneOpen() const { return m_flags & 1; }
    // Result::NullPointer for a null text, Result::NotSupported without a marker entry point.
    PResult textMarker(const char* text);
    bool swapBuffers();
    void bindArrayBuffer(uint32_t name); // GL_ARRAY_BUFFER through the cache
    void bindElementBuffer(uint32_t name); // always binds; the cache follows

    // Buffer objects of vertex and index data. They take no lock and return what GL gives: a
    // name of 0 or a null pointer is a failure.
    uint32_t createArrayBuffer(uint32_t size);
    uint32_t createElementBuffer(uint32_t size);
    void* mapArrayBuffer(uint32_t name, uint32_t access);
    void* mapArrayBufferRange(uint32_t name, intptr_t offset, intptr_t length, uint32_t accessBits);
    void* mapElementBuffer(uint32_t name, uint32_t access);
    void unmapArrayBuffer(uint32_t name);
    void unmapElementBuffer(uint32_t name);
    // The staging buffers of texture uploads, through the pixel-unpack binding's cache.
    void bindPixelUnpackBuffer(uint32_t name);
    uint32_t createPixelUnpackBuffer(uint32_t size);
    // Re-specifies the storage first, so the driver never waits for the previous upload.
    void* orphanAndMapPixelUnpackBuffer(uint32_t name, uint32_t size);
    void unmapPixelUnpackBuffer(uint32_t name);
    void deletePixelUnpackBuffer(uint32_t name);

    // Draws of the render thread; primitive is the engine's index (0 points, 1 lines, 2
    // triangles, 3 strip, 4 fan, 5 point sprites). true when GL reports no error.
    bool drawArrays(uint32_t primitive, uint32_t first, uint32_t count);
    bool drawIndexed(uint32_t primitive, uint32_t count, PGeometry::PIndexDataBlockGL& block, uint32_t bufferIndex);
    bool drawArraysInstanced(uint32_t primitive, uint32_t first, uint32_t count, uint32_t instances);
    bool drawIndexedInstanced(uint32_t primitive, uint32_t count, PGeometry::PIndexDataBlockGL& block,
                              uint32_t bufferIndex, uint32_t instances);
    // Sets up the per-instance streams bound for the draw: true when the instanced entry point
    // (hardware) takes them as arrays with divisor 1, which needs every one on a generic
    // attribute; otherwise their buffers are mapped for feeding them instance by instance.
    bool prepareInstancedStreams(bool hardware);

    // Render thread. Enables the stream's vertex array at once; a CG_NORMAL0 input takes 3
    // components whatever the data type says.
    void bindVertexStream(CGparameter parameter, const PShaderParameterCaptureBufferStream& entry);
    // A per-vertex stream is bound at once; a per-instance one waits in the pool for the draw.
    // No more than 16 wait at a time.
    void bindVertexStreamDeferred(CGparameter parameter, const PShaderParameterCaptureBufferStream& entry);
    // Releases the parameter's deferred records (unmapping and resetting the divisor) and
    // disables its array unless it was fed as a uniform.
    void disableVertexStream(CGparameter parameter);
    // Places the frame's dynamic blocks in the mapped streaming pair, each on 16 bytes: Result::Ok,
    // or Result::OutOfMemory when they do not fit (then nothing moves).
    PResult allocateStreamBlocks(PGeometry::PDataBlockGL* blocks, uint32_t count, PGeometry::PIndexDataBlockGL* indexBlock);

    // Maps streaming pair 0 or 1 for writing and resets the write cursors; unmapping makes the
    // written data drawable.
    PResult mapStreamBuffers(uint32_t pair);
    PResult unmapStreamBuffers(uint32_t pair);

    static constexpr unsigned kMakeCurrentAttempts = 50;       // 1 ms apart
    static constexpr uint32_t kStreamIndexAlignmentSlack = 16; // the mapped index data is rounded up to 16

    uint32_t m_flags = 0; // bit 0: a scene is open
    uint32_t m_dynamicVertexBufferSize = 0x100000;
    uint32_t m_dynamicIndexBufferSize = 0x40000;
    uint32_t m_dynamicVertexOffset = 0;
    uint32_t m_dynamicIndexOffset = 0;
    uint32_t m_boundArrayBuffer = 0;
    uint32_t m_boundElementArrayBuffer = 0;
    uint32_t m_boundPixelUnpackBuffer = 0;
    // No device context on this platform: the context is made current on the window itself.
    Platform::Window* m_hwnd = nullptr;
    Platform::GLContext* m_hglrc = nullptr; // the device's own context
    uint32_t m_targetFramebuffer = 0;
    uint32_t m_readFramebuffer = 0;
    uint32_t m_drawFramebuffer = 0;
    CGcontext m_cgContext = nullptr; // created once, kept across re-initialisation
    PRectangle m_viewport;
    PRectangle m_scissor;
    PColor4 m_clearColor = {0.5f, 0.5f, 0.5f, 0.5f};
    float m_clearDepth = 1.0f;
    uint32_t m_streamVertexBuffers[2] = {};
    uint32_t m_streamIndexBuffers[2] = {};
    uint8_t* m_mappedStreamVertexData = nullptr;
    uint8_t* m_mappedStreamIndexData = nullptr;
    uint32_t m_currentStreamPair = 0;
    PDeferredStreamPool m_deferredStreams;
    PBackBufferSurface m_backBufferColorSurface;
    PBackBufferSurface m_backBufferDepthSurface;
    // The targets selected by the render thread's target commands, read when a scene begins.
    PRenderTargetBinding m_selectedColorTargets[4];
    PRenderTargetBinding m_selectedDepthStencilTarget;
    uint8_t m_selectedColorMask = 0;
    uint8_t m_selectedDepthFlag = 0;
    static constexpr uint32_t kDepthStencilSlot = 4;
    PTargetSlot m_targetSlots[kDepthStencilSlot + 1];

private:
    // Whether the draw about to run goes into an unread frame's back buffer or own target.
    bool drawsUnread() const;

    bool m_unreadFrame = false;
    const PRenderTargetBase* m_unreadFrameTarget = nullptr;

    PResult attachToWindow(const PWindowContext& window);
    void createStreamBuffers();
    void setDefaultRenderState();
    PResult refuseCopy() const; // 5 during a scene, 23 without blits
    void feedInstanceUniforms();
};

} // namespace Vudad::PRendering
