#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/event.h"
#include "engine/core/matrix.h"
#include "engine/core/memory_base.h"
#include "engine/platform/result.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/render_command_ring.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/scene_wide_parameter_buffer.h"

namespace Vudad {
class PCamera;
}
namespace Vudad::PGeometry {
class PDataBlockGL;
class PIndexDataBlockGL;
class PMaterialSet;
class PMeshSegment;
} // namespace Vudad::PGeometry

namespace Vudad::PRendering {

class PLight;
class PMeshDrawRecorder;
class PMeshInstance;
class PTexture2D;
class PSamplerState;
class PStructuredBuffer;
class PSceneRenderPassType;
struct PRenderCommandSlot;

// The application's record handed to every renderer: zero-filled at creation, filled by the
// application, only read by rendering.
struct PSceneContext
{
    float m_ambientColor[3] = {};
    uint32_t m_unused = 0;
    PArray<PLight*> m_lights;
    PTexture2D* m_ditherNoiseTexture = nullptr;
    PSamplerState* m_ditherNoiseSampler = nullptr;
    uint32_t m_lodBlendEntryIndex = 0;
    PStructuredBuffer* m_deferredLightBuffer = nullptr;
    float m_time = 0.0f;
};

struct PViewportRect
{
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

enum PClearFlags : uint32_t
{
    ClearColor = 1,
    ClearDepth = 2,
    ClearStencil = 8
};

// The recording side of rendering: every request becomes a record in the command ring, with its
// variable-size data in the data ring, and a run of records is handed to the render thread as a
// batch. Recording on one renderer happens on one thread only and never calls OpenGL.
class PRendererBase : public PMemoryBase
{
public:
    static constexpr uint32_t kWindowCount = 16;
    static constexpr uint32_t kDataAlignment = 16;

    explicit PRendererBase(PSceneContext* sceneContext) : m_sceneContext(sceneContext) {}
    virtual ~PRendererBase() = default;
    PRendererBase(const PRendererBase&) = delete;
    PRendererBase& operator=(const PRendererBase&) = delete;

    // Closes the completion semaphore; called after the render thread has stopped.
    virtual void terminate();
    // Hands the open batch over and opens the next windows; the render thread's error is returned
    // and the batch then stays open.
    virtual PResult submit();

    // The rings over (data start, data bytes rounded down to 16) and (command start, whole
    // records), each cut into windowCount windows; takes one credit; opens the first windows.
    PResult initializeRings(void* dataStart, void* commandStart, uint32_t dataBytes, uint32_t commandBytes,
                            uint32_t windowCount);

    // Each returns Result::Ok, or Result::OutOfMemory when the record or its data cannot be had
    // even after a submit.
    PResult setClearColor(float red, float green, float blue, float alpha);
    PResult setViewport(int x, int y, int width, int height); // the viewport changes once recorded
    PResult setScissor(int x, int y, int width, int height);
    PResult createIndexBuffer(PGeometry::PIndexDataBlockGL* block);
    PResult createVertexBuffer(PGeometry::PDataBlockGL* block);
    // The data pointer is read now; the data must live until the command has executed.
    PResult updateIndexBuffer(PGeometry::PIndexDataBlockGL* block, void* const* data, uint32_t bytes);
    PResult updateVertexBuffer(PGeometry::PDataBlockGL* block, void* const* data, uint32_t bytes);
    // Result::SetOnce when a scene is open; the scene counts as open even when Result::OutOfMemory
    // is returned.
    PResult beginScene(uint32_t clearFlags);
    PResult endScene(); // Result::SetOnce when none is open
    // A call of function on the render thread, in order with the records around it; the context
    // it gets carries argument.
    PResult recordCallback(PRenderCallback function, void* argument);

    // The camera mesh draws are recorded under, with its placement (its world matrix, else the
    // inverse of its view) and the inverse; the next draw builds the scene-wide block for it.
    void setCamera(const PCamera* camera);
    // Records the instance's segments in the current scene render pass type: per segment the
    // shader of its material for that pass and its context variant, the four parameter groups
    // in the data ring and one draw record per shader pass. Result::SetOnce without an open
    // scene, Result::NotInitialized without a pass type, Result::InsufficientInformation for a
    // null material, Result::NotFound when a shader stream finds no vertex stream (records of
    // earlier segments stay). A null segment means the instance's own; `frame` is not read.
    PResult renderMeshInstance(PMeshInstance* instance, PGeometry::PMaterialSet* materialSet,
                               PGeometry::PMeshSegment* instanceSegment, uint32_t frame);

    const PCamera* getCamera() const { return m_camera; }
    const PMatrix4x3& getCameraToWorld() const { return m_cameraToWorld; }
    const PMatrix4x3& getView() const { return m_view; }
    PSceneWideParameterBuffer* getSceneWideParameterBlock() const { return m_sceneWideParameterBlock; }

    bool isSceneOpen() const { return m_flags & kSceneOpen; }
    const PViewportRect& getViewport() const { return m_viewport; }
    PSceneContext* getSceneContext() const { return m_sceneContext; }
    const PRenderCommandRingBuffer& getDataRing() const { return m_dataRing; }
    const PRenderCommandRingBuffer& getCommandRing() const { return m_commandRing; }
    const PRenderCommand* getBatchFirst() const { return m_batchFirst; }
    const PRenderCommand* getBatchEnd() const { return m_batchEnd; }
    // Nanoseconds this renderer's thread has waited for a credit, that is for the render thread to
    // free a window of the rings, since it was made.
    int64_t getRingWaitTicks() const { return m_ringWaitTicks; }

    PSceneRenderPassType* m_currentSceneRenderPassType = nullptr; // set by the application shell

protected:
    static constexpr uint32_t kSceneOpen = 1;

    // Whether n data bytes and k records fit the current windows.
    bool fitsInRings(uint32_t dataBytes, uint32_t records) const;
    // A record (and dataBytes of data, rounded up to 16, when asked for) in the open batch; a
    // full window is submitted first. 13 when either cannot be had.
    PResult writeCommand(uint32_t opcode, uint32_t dataBytes, PRenderCommand** record, void** data = nullptr);
    // A record whose words from 2 on are the arguments (signed, unsigned, float or pointer).
    template <typename... Words> PResult writeWords(uint32_t opcode, Words... words);
    void takeCreditAndOpenNextWindows();
    void openNextWindows();

    uint32_t m_flags = 0;
    PViewportRect m_viewport;
    PSceneContext* m_sceneContext;
    PRenderCommandRingBuffer m_dataRing;
    PRenderCommandRingBuffer m_commandRing;
    PSemaphore* m_completionSemaphore = nullptr; // credits: one returned per executed batch
    PRenderCommand* m_batchFirst = nullptr;
    PRenderCommand* m_batchEnd = nullptr;
    // Set while the scene-wide blocks may be built (from initializeRings to terminate).
    PSceneWideParameterBuffer::PSharedState* m_sceneWideParameterSet = nullptr;
    PSceneWideParameterBuffer* m_sceneWideParameterBlock = nullptr; // the camera's, built on first need
    const PCamera* m_camera = nullptr;
    int64_t m_ringWaitTicks = 0;
    PMatrix4x3 m_cameraToWorld;
    PMatrix4x3 m_view;

private:
    friend class PMeshDrawRecorder;
};

// The framework's renderer, fed by the main thread every frame.
class PRenderer : public PRendererBase
{
public:
    explicit PRenderer(PSceneContext* sceneContext) : PRendererBase(sceneContext) {}

    // Viewport = back-buffer size, a completion semaphore with 16 credits, then the rings:
    // dataBytes (rounded down to 16) from memory, the command bytes after them.
    PResult initialize(void* memory, uint32_t dataBytes, uint32_t commandBytes);
    void terminate() override; // finishes first
    // Returns once the render thread has executed everything submitted before; 0. The open batch
    // is not submitted.
    PResult finish();
    // 22 inside a scene; otherwise waits for the previous presentation's swap, then records one.
    PResult present();

    // Selects a copy of the binding (null: none) for colour slot 0 to 3 and takes the viewport from
    // its target, or the back buffer's when it has none or no target is left. 22 inside a scene,
    // then Result::OutOfRange for a slot above 3; the target's size error (Result::WrongType,
    // Result::NotInitialized) changes nothing.
    PResult setColorTarget(const PRenderTargetBinding* binding, uint32_t slot);
    // The same for the one depth-stencil slot.
    PResult setDepthStencilTarget(const PRenderTargetBinding* binding);

    uint32_t getPresentedFrameCount() const { return m_presentedFrames; }
    uint8_t getColorTargetMask() const { return m_colorTargetMask; }
    uint8_t getDepthTargetFlag() const { return m_depthTargetFlag; }
    const PRenderTargetBinding& getColorTarget(uint32_t slot) const { return m_colorTargets[slot]; }

    static constexpr uint32_t kColorTargetSlots = 4;

private:
    // The viewport from the binding's target; its size error is returned and changes nothing.
    PResult takeTargetViewport(const PRenderTargetBinding& binding);
    void takeBackBufferViewport();
    PResult writeTargetCommand(uint32_t opcode, const PRenderTargetBinding* binding, uint32_t slot);

    PSemaphore m_completion;
    uint8_t m_completionInitialized = 0;
    PRenderTargetBinding m_colorTargets[kColorTargetSlots];
    PRenderTargetBinding m_depthStencilTarget;
    uint8_t m_colorTargetMask = 0; // bit n: slot n holds a binding
    uint8_t m_depthTargetFlag = 0;
    uint32_t m_presentedFrames = 0;
};

// A renderer for a worker thread. Nothing reserves render-thread slots or ring memory for it, so
// its recording returns Result::OutOfMemory and its submit does nothing.
class PRendererForJobs : public PRendererBase
{
public:
    explicit PRendererForJobs(PSceneContext* sceneContext) : PRendererBase(sceneContext) {}

    PResult submit() override; // into the reserved slot; 0 and nothing when there is none

    PRenderCommandSlot* m_reservedSlot = nullptr;
};

// The framework's job renderers: raw storage in 16-byte units and a view of the renderers in it.
class PJobRenderers
{
public:
    PJobRenderers() = default;
    ~PJobRenderers() { release(); }
    PJobRenderers(const PJobRenderers&) = delete;
    PJobRenderers& operator=(const PJobRenderers&) = delete;

    // count renderers over the scene context; nothing when count is the current count. 13 when
    // the storage cannot be had.
    PResult createJobRenderers(uint32_t count, PSceneContext* sceneContext);
    // Frees the storage; the renderers have nothing to release.
    void release();

    uint32_t getCount() const { return m_count; }
    PRendererForJobs* getRenderer(uint32_t index) const { return m_renderers + index; }

private:
    void* m_storage = nullptr;
    uint32_t m_storageUnits = 0;
    uint32_t m_count = 0;
    PRendererForJobs* m_renderers = nullptr;
};

} // namespace Vudad::PRendering
