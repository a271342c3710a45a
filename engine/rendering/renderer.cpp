/*
 * Turns rendering requests into fixed-size records in a command ring, with larger payloads in a
 * data ring, and hands each run of records to the render thread as one batch. The setters go
 * through writeCommand, which submits when the current windows are full and then extends the open
 * batch. A submit passes the batch on, takes a completion credit and opens the next windows, so
 * that memory still being read is not overwritten. PRenderer adds presentation and render targets;
 * PRendererForJobs fills a reserved slot instead. initializeRings must come before recording.
 */
#include "engine/rendering/renderer.h"

#include <cstring>
#include <new>

#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/platform/clock.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/render_device.h"
#include "engine/rendering/render_thread.h"

namespace Vudad::PRendering {

namespace {

// The mask works because kDataAlignment is a power of two: 17 becomes 32 & ~15 = 32, 16 stays 16
// and 0 stays 0.
uint32_t roundUp16(uint32_t bytes)
{
    return (bytes + PRendererBase::kDataAlignment - 1) & ~(PRendererBase::kDataAlignment - 1);
}

} // namespace

void PRendererBase::terminate()
{
    if (m_completionSemaphore)
        m_completionSemaphore->terminate();
    // The semaphore is borrowed (PRenderer passes its own member), so only the pointer is dropped;
    // a second call then finds null and closes nothing.
    m_completionSemaphore = nullptr;
    m_sceneWideParameterSet = nullptr;
}

void PRendererBase::setCamera(const PCamera* camera)
{
    using Vectormath::Scalar::Aos::affineInverse;
    m_camera = camera;
    // Dropped even when the same camera is set again, so a camera that has moved gets a block with
    // its new placement.
    m_sceneWideParameterBlock = nullptr;
    if (!camera) {
        m_cameraToWorld = m_view = PMatrix4x3(Vectormath::Scalar::Aos::Matrix4::identity());
        return;
    }
    // The world matrix wins when the camera supplies one; otherwise view must not be null, since
    // it is dereferenced. The view kept here is computed from the world matrix in both cases, so
    // the two stay inverses of each other.
    const PCameraValues values = getExtrasInterface().cameraValues(*camera);
    const Vectormath::Scalar::Aos::Matrix4 world =
        values.localToWorld ? values.localToWorld->toMatrix4() : affineInverse(values.view->toMatrix4());
    m_cameraToWorld = PMatrix4x3(world);
    m_view = PMatrix4x3(affineInverse(world));
}

PResult PRendererBase::initializeRings(void* dataStart, void* commandStart, uint32_t dataBytes,
                                       uint32_t commandBytes, uint32_t windowCount)
{
    m_sceneWideParameterSet = &PSceneWideParameterBuffer::getSharedState();
    const uint32_t data = dataBytes & ~(kDataAlignment - 1);
    if (PResult result = m_dataRing.initialize(dataStart, data, data / windowCount))
        return result;
    // Dividing by windowCount before multiplying keeps each window a whole number of records: 100
    // records in 16 windows give 6 records per window, not 6.25.
    const uint32_t records = commandBytes / kRenderCommandSize;
    if (PResult result = m_commandRing.initialize(commandStart, records * kRenderCommandSize,
                                                  records / windowCount * kRenderCommandSize))
        return result;
    // The first windows cost a credit like later ones. With 16 credits, 15 remain after this, so
    // 15 submits pass without waiting and the 16th needs an executed batch, whose window is the
    // one to be written next.
    takeCreditAndOpenNextWindows();
    return Result::Ok;
}

// A credit comes back for every executed batch: holding one means the window the next batch
// writes has been read.
void PRendererBase::takeCreditAndOpenNextWindows()
{
    // Only a credit that is not there at once is timed: the clock stays off the common path.
    if (m_completionSemaphore && !m_completionSemaphore->tryWait()) {
        const int64_t start = Platform::monotonicTicks();
        m_completionSemaphore->wait();
        m_ringWaitTicks += Platform::monotonicTicks() - start;
    }
    // The batch pointers are cleared before the windows move on, so the next record written starts
    // a new batch instead of extending the one handed over.
    m_batchFirst = m_batchEnd = nullptr;
    openNextWindows();
}

void PRendererBase::openNextWindows()
{
    m_dataRing.commit();
    m_commandRing.commit();
}

// With w the write position and L the window's limit, a request that lands at or beyond L
// without wrapping, or that would wrap while w has not passed L, belongs to the next window.
bool PRendererBase::fitsInRings(uint32_t dataBytes, uint32_t records) const
{
    return m_dataRing.fits(dataBytes) && m_commandRing.fits(records * kRenderCommandSize);
}

// The handover comes first: on an error the batch pointers, credit and windows are untouched.
// Waiting for the credit before it could block on a batch that had not been queued yet.
PResult PRendererBase::submit()
{
    if (PResult result = PRenderThread::getInstance().submit(m_batchFirst, m_batchEnd, m_completionSemaphore))
        return result;
    takeCreditAndOpenNextWindows();
    return Result::Ok;
}

// Both rings are checked together before anything is allocated, so a submit cannot separate a
// record from its data by falling between the two allocations. With dataBytes 0, *data is not
// written and the caller's initial value stays.
PResult PRendererBase::writeCommand(uint32_t opcode, uint32_t dataBytes, PRenderCommand** record, void** data)
{
    const uint32_t bytes = roundUp16(dataBytes);
    if (!fitsInRings(bytes, 1))
        submit();
    if (bytes) {
        *data = m_dataRing.allocate(bytes);
        if (!*data)
            return Result::OutOfMemory;
    }
    auto* command = reinterpret_cast<PRenderCommand*>(m_commandRing.allocate(kRenderCommandSize));
    if (!command)
        return Result::OutOfMemory;
    if (!m_batchFirst)
        m_batchFirst = command;
    // Records of a batch are read as one array from first to end, so the end simply follows the
    // newest record.
    m_batchEnd = command + 1;
    command->m_opcode = opcode;
    *record = command;
    return Result::Ok;
}

namespace {

// The overloads pick the union member from the argument's type, so a float is stored as a float
// and not converted to an integer. The executing side has to read the same member.
void setWord(PRenderCommandWord& word, int32_t value)
{
    word.i = value;
}
void setWord(PRenderCommandWord& word, uint32_t value)
{
    word.u = value;
}
void setWord(PRenderCommandWord& word, float value)
{
    word.f = value;
}
void setWord(PRenderCommandWord& word, void* value)
{
    word.p = value;
}

} // namespace

// The comma fold runs left to right, which puts the arguments in consecutive words:
// setViewport(10, 20, 640, 480) fills words 2 to 5. The number of arguments is not checked against
// the record's size.
template <typename... Words> PResult PRendererBase::writeWords(uint32_t opcode, Words... words)
{
    PRenderCommand* record = nullptr;
    if (PResult result = writeCommand(opcode, 0, &record))
        return result;
    unsigned n = PRenderCommand::kFirstArgument;
    (setWord(record->word(n++), words), ...);
    return Result::Ok;
}

PResult PRendererBase::setClearColor(float red, float green, float blue, float alpha)
{
    return writeWords(OpcodeSetClearColor, red, green, blue, alpha);
}

PResult PRendererBase::setViewport(int x, int y, int width, int height)
{
    if (PResult result = writeWords(OpcodeSetViewport, x, y, width, height))
        return result;
    m_viewport = {x, y, width, height};
    return Result::Ok;
}

PResult PRendererBase::setScissor(int x, int y, int width, int height)
{
    return writeWords(OpcodeSetScissor, x, y, width, height);
}

PResult PRendererBase::recordCallback(PRenderCallback function, void* argument)
{
    // A function pointer needs reinterpret_cast to become void*; the platform must give both the
    // same representation.
    return writeWords(OpcodeCallback, reinterpret_cast<void*>(function), argument);
}

PResult PRendererBase::createIndexBuffer(PGeometry::PIndexDataBlockGL* block)
{
    return writeWords(OpcodeCreateIndexBuffer, static_cast<void*>(block));
}

PResult PRendererBase::createVertexBuffer(PGeometry::PDataBlockGL* block)
{
    return writeWords(OpcodeCreateVertexBuffer, static_cast<void*>(block));
}

PResult PRendererBase::updateIndexBuffer(PGeometry::PIndexDataBlockGL* block, void* const* data, uint32_t bytes)
{
    return writeWords(OpcodeUpdateIndexBuffer, static_cast<void*>(block), *data, bytes);
}

PResult PRendererBase::updateVertexBuffer(PGeometry::PDataBlockGL* block, void* const* data, uint32_t bytes)
{
    return writeWords(OpcodeUpdateVertexBuffer, static_cast<void*>(block), *data, bytes);
}

PResult PRendererBase::beginScene(uint32_t clearFlags)
{
    if (isSceneOpen())
        return Result::SetOnce;
    m_flags |= kSceneOpen;
    return writeWords(OpcodeBeginScene, clearFlags);
}

PResult PRendererBase::endScene()
{
    if (!isSceneOpen())
        return Result::SetOnce;
    // Cleared before recording, so the scene counts as closed even when the record cannot be had.
    m_flags &= ~kSceneOpen;
    return writeWords(OpcodeEndScene);
}

PResult PRenderer::initialize(void* memory, uint32_t dataBytes, uint32_t commandBytes)
{
    {
        // The back-buffer query needs the render context. The inner block releases it before the
        // rest of the setup; without device hooks the viewport is 0 by 0.
        PRenderContextLock lock;
        uint32_t width = 0, height = 0;
        if (const PRenderDeviceHooks* device = getRenderDeviceHooks())
            device->getBackBufferSize(&width, &height);
        m_viewport.m_width = static_cast<int>(width);
        m_viewport.m_height = static_cast<int>(height);
    }
    if (PResult result = m_completion.initialize(16, 16))
        return result;
    m_completionInitialized = 1;
    m_completionSemaphore = &m_completion;
    const uint32_t data = dataBytes & ~(kDataAlignment - 1);
    // One allocation holds both rings: dataBytes 1000 becomes 992 and the commands start at memory
    // + 992. The memory must cover the rounded data bytes plus commandBytes.
    return initializeRings(memory, static_cast<uint8_t*>(memory) + data, data, commandBytes, kWindowCount);
}

void PRenderer::terminate()
{
    // Batches already submitted still signal m_completion, so they must have executed before the
    // semaphore is closed.
    finish();
    PRendererBase::terminate();
    m_completionInitialized = 0;
}

PResult PRenderer::finish()
{
    return PRenderThread::getInstance().finish();
}

PResult PRenderer::present()
{
    if (isSceneOpen())
        return Result::SetOnce;
    // Limits how far recording runs ahead of the display. The previous presentation's record must
    // already have been submitted, because present does not hand over the open batch itself.
    PRenderThread::getInstance().waitForFrame();
    if (PResult result = writeWords(OpcodePresent))
        return result;
    ++m_presentedFrames;
    return Result::Ok;
}

void PRenderer::takeBackBufferViewport()
{
    uint32_t width = 0, height = 0;
    if (const PRenderDeviceHooks* device = getRenderDeviceHooks())
        device->getBackBufferSize(&width, &height);
    m_viewport = {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

PResult PRenderer::takeTargetViewport(const PRenderTargetBinding& binding)
{
    if (!binding.m_renderTarget) {
        takeBackBufferViewport();
        return Result::Ok;
    }
    uint32_t width = 0, height = 0;
    if (PResult result = binding.m_renderTarget->getDimensions(width, height))
        return result;
    m_viewport = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    return Result::Ok;
}

// The binding is copied into the data ring, so the caller's object may go away before the record
// executes. For a null binding no data is requested and word 2 stays null, which marks the slot as
// unbound.
PResult PRenderer::writeTargetCommand(uint32_t opcode, const PRenderTargetBinding* binding, uint32_t slot)
{
    PRenderCommand* record = nullptr;
    void* copy = nullptr;
    if (PResult result = writeCommand(opcode, binding ? sizeof(PRenderTargetBinding) : 0, &record, &copy))
        return result;
    if (binding)
        new (copy) PRenderTargetBinding(*binding);
    record->word(2).p = copy;
    record->word(3).u = slot;
    return Result::Ok;
}

// The target's size is taken first because it can fail; only then do the slot and mask change.
// Slot 2 sets bit 4; clearing it from mask 5 leaves 1. A cleared slot keeps its old copy, so the
// mask tells whether it counts. A binding without a render target still sets its bit, with the
// back buffer's viewport.
PResult PRenderer::setColorTarget(const PRenderTargetBinding* binding, uint32_t slot)
{
    if (isSceneOpen())
        return Result::SetOnce;
    if (slot >= kColorTargetSlots)
        return Result::OutOfRange;
    if (binding) {
        if (PResult result = takeTargetViewport(*binding))
            return result;
        m_colorTargets[slot] = *binding;
        m_colorTargetMask |= 1u << slot;
    } else {
        m_colorTargetMask &= ~(1u << slot);
        if (!m_colorTargetMask && !m_depthTargetFlag)
            takeBackBufferViewport();
    }
    return writeTargetCommand(OpcodeSetColorTarget, binding, slot);
}

PResult PRenderer::setDepthStencilTarget(const PRenderTargetBinding* binding)
{
    if (isSceneOpen())
        return Result::SetOnce;
    if (binding) {
        if (PResult result = takeTargetViewport(*binding))
            return result;
        m_depthStencilTarget = *binding;
        m_depthTargetFlag = 1;
    } else {
        m_depthTargetFlag = 0;
        // While a colour target remains bound, the viewport stays as it was.
        if (!m_colorTargetMask)
            takeBackBufferViewport();
    }
    return writeTargetCommand(OpcodeSetDepthStencilTarget, binding, 0);
}

PResult PRendererForJobs::submit()
{
    if (!m_reservedSlot)
        return Result::Ok;
    // The slot is passed by address so that it is forgotten once filled; a further submit then
    // returns Ok without doing anything.
    if (PResult result = PRenderThread::getInstance().fillReservedSlot(&m_reservedSlot, m_completionSemaphore,
                                                                       m_batchFirst, m_batchEnd))
        return result;
    // The semaphore belongs to that one slot, so it is dropped and no credit is awaited before the
    // next windows open.
    m_completionSemaphore = nullptr;
    m_batchFirst = m_batchEnd = nullptr;
    openNextWindows();
    return Result::Ok;
}

PResult PJobRenderers::createJobRenderers(uint32_t count, PSceneContext* sceneContext)
{
    if (count == m_count)
        return Result::Ok;
    // Rounds up to whole 16-byte units: 200 bytes give 215 / 16 = 13 units, or 208 bytes.
    const uint32_t units = static_cast<uint32_t>((count * sizeof(PRendererForJobs) + 15) / 16);
    if (units != m_storageUnits) {
        void* storage = nullptr;
        if (units) {
            storage = engineAllocate(size_t{units} * 16, 16);
            if (!storage)
                return Result::OutOfMemory;
            std::memset(storage, 0, size_t{units} * 16);
        }
        // The old block is freed only after the new one is obtained, so a failed allocation leaves
        // the existing renderers usable. After a change of count, pointers from getRenderer are
        // stale.
        engineFree(m_storage);
        m_storage = storage;
        m_storageUnits = units;
    }
    m_renderers = static_cast<PRendererForJobs*>(m_storage);
    for (uint32_t i = 0; i < count; ++i)
        new (m_renderers + i) PRendererForJobs(sceneContext);
    m_count = count;
    return Result::Ok;
}

void PJobRenderers::release()
{
    engineFree(m_storage);
    m_storage = nullptr;
    m_storageUnits = 0;
    m_count = 0;
    m_renderers = nullptr;
}

} // namespace Vudad::PRendering
