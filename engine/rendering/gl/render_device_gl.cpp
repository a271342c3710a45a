/*
 * Executes batches of recorded render commands on the OpenGL device, on the GL thread.
 * executeBatch walks the records: mesh draws go through drawMesh, which has PDrawBindingState
 * bring the shader pass and its data up to date, while the others run a callback or go to
 * executeCommand. The binding state lives for one batch and remembers the last draw, so
 * neighbouring draws rebind only what differs. Two draw preparations take turns, so that one run
 * of draws is being prepared while another waits to execute.
 */
#include "engine/rendering/gl/render_device_gl.h"

#include <atomic>
#include <iterator>

#include "engine/platform/thread.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/draw_preparation.h"
#include "engine/rendering/gl/frame_fence_gl.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/render_thread.h"

// What the render thread does with each record of a batch on the OpenGL device.
namespace Vudad::PRendering {

namespace {

// The state group each state command (opcodes 24 to 39) belongs to.
constexpr uint32_t kStateGroupOfCommand[] = {
    RenderStateBlend,          RenderStateBlend,      RenderStateBlendColor,      RenderStateAlphaTest,
    RenderStateAlphaToCoverage, RenderStateBlendEquation, RenderStateDepthTest,   RenderStateDepthWrite,
    RenderStateCull,           RenderStatePolygonMode, RenderStatePolygonOffset, RenderStateColorWrite,
    RenderStatePointSize,      RenderStateLineWidth,  RenderStatePointSprite,     RenderStateStencil};
// Keeps the table as long as the opcode range, because executeCommand indexes it with the opcode
// minus OpcodeBlendFunc. A state command added inside the range without a group stops the build.
static_assert(std::size(kStateGroupOfCommand) == OpcodeStencil - OpcodeBlendFunc + 1);

constexpr float kPackedChannelScale = 0.003921568859368563f; // 1/255

PRectangle rectangleOf(const PRenderCommand& record)
{
    return {record.word(2).i, record.word(3).i, record.word(4).i, record.word(5).i};
}

// The top byte becomes the last component and the other three follow from high to low: 0x80FF0000
// gives about {1, 0, 0, 0.5}.
PColor4 unpackColor(uint32_t c)
{
    return {static_cast<float>((c >> 16) & 255) * kPackedChannelScale,
            static_cast<float>((c >> 8) & 255) * kPackedChannelScale, static_cast<float>(c & 255) * kPackedChannelScale,
            static_cast<float>(c >> 24) * kPackedChannelScale};
}

// A face takes seven consecutive words from firstWord on, in the order of the struct's members.
PRenderInterface::PStencilFace stencilFace(const PRenderCommand& record, unsigned firstWord)
{
    return {record.word(firstWord).u,     record.word(firstWord + 1).u, record.word(firstWord + 2).u,
            record.word(firstWord + 3).u, record.word(firstWord + 4).u, record.word(firstWord + 5).u,
            record.word(firstWord + 6).u};
}

// A marker of a text the record points at, uncopied.
PResult markText(const char* text)
{
    // The text is read when the record executes, not when it is recorded, so it must stay alive
    // until then.
    if (!text)
        return Result::NullPointer;
    if (!g_glExtensions.m_glStringMarkerGREMEDY)
        return Result::NotSupported;
    // A length of 0 tells the extension that the text is null-terminated.
    g_glExtensions.m_glStringMarkerGREMEDY(0, text);
    return Result::Ok;
}

// Opcodes 24 to 39; the rest of the command set is not a state command.
void executeStateCommand(PRenderInterface& device, const PRenderCommand& record)
{
    switch (record.m_opcode) {
    case OpcodeBlendFunc:
        device.setBlendFunc(record.byte(2), record.word(3).u, record.word(4).u);
        break;
    case OpcodeBlendFuncSeparate:
        device.setBlendFuncSeparate(record.byte(2), record.word(3).u, record.word(4).u, record.word(5).u,
                                    record.word(6).u);
        break;
    case OpcodeBlendColor:
        device.setBlendColor(record.word(2).f, record.word(3).f, record.word(4).f, record.word(5).f);
        break;
    case OpcodeAlphaFunc:
        device.setAlphaFunc(record.byte(2), record.word(3).u, record.word(4).f);
        break;
    case OpcodeAlphaToCoverage:
        device.setAlphaToCoverage(record.byte(2));
        break;
    case OpcodeBlendEquation:
        device.setBlendEquation(record.word(2).u, record.word(3).u);
        break;
    case OpcodeDepthTest:
        device.setDepthTest(record.byte(2), record.word(3).u);
        break;
    case OpcodeDepthWrite:
        device.setDepthWrite(record.byte(2));
        break;
    case OpcodeCullMode:
        device.setCullMode(record.word(2).u);
        break;
    case OpcodePolygonMode:
        device.setPolygonMode(record.word(2).u);
        break;
    case OpcodePolygonOffset:
        device.setPolygonOffset(record.byte(2), record.word(3).f, record.word(4).f);
        break;
    case OpcodeColorWriteMask: {
        // One byte for each channel, the lowest first: 0x01000101 passes 1, 1, 0, 1.
        const uint32_t channels = record.word(2).u;
        device.setColorWriteMask(channels & 0xFF, (channels >> 8) & 0xFF, (channels >> 16) & 0xFF, channels >> 24);
        break;
    }
    case OpcodePointSize:
        device.setPointSize(record.word(2).f);
        break;
    case OpcodeLineWidth:
        device.setLineWidth(record.word(2).f);
        break;
    case OpcodePointSpriteCoordReplace:
        device.setPointSpriteCoordReplace(record.word(2).u);
        break;
    case OpcodeStencil:
        // The first face occupies words 3 to 9 and the second words 10 to 16.
        device.setStencil(record.byte(2), stencilFace(record, 3), stencilFace(record, 10));
        break;
    }
}

// Takes one count off each counter in a draw's list. Every path of a draw must come here exactly
// once, whether it is drawn, skipped or dropped; otherwise the counters no longer balance. A null
// list means the draw holds none.
void releaseBusyCounters(const PBusyCounterList* list)
{
    if (!list)
        return;
    // The counters are plain integers, so atomic_ref supplies the atomic decrement.
    for (uint32_t i = 0; i < list->m_count; ++i)
        std::atomic_ref<int32_t>(*list->counters()[i]).fetch_sub(1);
}

// Draw records of a mesh segment (opcodes 1 and 2).
void drawMesh(PRenderInterface& device, const PRenderCommand& record, PDrawBindingState& binding)
{
    const auto* segment = static_cast<const PGeometry::PMeshSegmentGL*>(record.word(7).p);
    VUDAD_ASSERT_MSG(segment, "a draw record names its segment");
    // False means the pass's programs could not be bound. The draw is skipped, but its counters
    // still have to go back.
    if (!binding.bind(record)) {
        releaseBusyCounters(static_cast<const PBusyCounterList*>(record.word(13).p));
        return;
    }
    auto* indexBlock = static_cast<PGeometry::PIndexDataBlockGL*>(record.word(14).p);
    uint32_t count = record.word(15).u;
    // A dynamic mesh's records know how many indices or vertices this draw wrote.
    if (record.word(2).p)
        count = indexBlock ? indexBlock->m_elementCount : dynamicDrawCount(record);
    const uint32_t primitive = static_cast<uint32_t>(segment->m_primitiveType);
    const bool instanced = record.m_opcode == OpcodeDrawMeshInstanced;
    const uint32_t instances = instanced ? drawInstanceCount(record) : 0;
    if (indexBlock) {
        // The upper 16 bits of word 8 select the index buffer: 0x00020005 gives 2.
        const uint32_t bufferIndex = record.word(8).u >> 16;
        if (instanced)
            device.drawIndexedInstanced(primitive, count, *indexBlock, bufferIndex, instances);
        else
            device.drawIndexed(primitive, count, *indexBlock, bufferIndex);
    } else if (instanced) {
        device.drawArraysInstanced(primitive, 0, count, instances);
    } else {
        device.drawArrays(primitive, 0, count);
    }
    // The counters drop once the draw call has been issued, which does not mean that the GPU has
    // finished with the data.
    releaseBusyCounters(static_cast<const PBusyCounterList*>(record.word(13).p));
}

// A repeated create record for a block that already exists has no effect.
template <typename Block> void createOnce(Block* block)
{
    VUDAD_ASSERT(block);
    if (!block->isCreated())
        block->create();
}

// The next record takes the data: draws recorded earlier still read the current one.
template <typename Block> void updateNextBuffer(Block* block, const PRenderCommand& record)
{
    VUDAD_ASSERT(block);
    // With three buffers the index runs 0, 1, 2, 0. The count must not be zero, as the remainder
    // would be undefined.
    block->m_currentBufferIndex = (block->m_currentBufferIndex + 1) % block->getBufferCount();
    block->updateBuffer(block->m_currentBufferIndex, record.word(3).p, record.word(4).u);
}

void executeRecord(PRenderInterface& device, const PRenderCommand& record, PDrawBindingState& binding)
{
    switch (record.m_opcode) {
    case OpcodeDrawMesh:
    case OpcodeDrawMeshInstanced:
        drawMesh(device, record, binding);
        break;
    case OpcodeDrawPlain:
        // Nothing records the plain draw, and the device has none: only the counters go back.
        releaseBusyCounters(static_cast<const PBusyCounterList*>(record.word(7).p));
        break;
    case OpcodeCallback: {
        // The callback runs with no pass bound. Unbinding also forgets the last draw, so the next
        // draw that has a pass binds all of its data afresh instead of relying on what the
        // callback left.
        binding.unbindCurrent();
        // The context lives on the stack, so the callback may use the pointer only until it
        // returns.
        const PRenderCallbackContext context{&device, record.word(3).p};
        reinterpret_cast<PRenderCallback>(record.word(2).p)(&context);
        break;
    }
    default:
        executeCommand(device, record, binding);
        break;
    }
}

// The dynamic geometry of the next run of draws goes into one streaming buffer pair while the
// draws of the other pair execute; a pair is unmapped just before its draws run.
void executeBatch(const PRenderCommand* first, const PRenderCommand* end)
{
    VUDAD_ASSERT_GL_THREAD();
    PRenderInterface& device = PRenderInterface::getInstance();
    PDrawBindingState binding;
    binding.m_context.m_renderInterface = &device;
    PDrawPreparation preparations[2] = {PDrawPreparation(0), PDrawPreparation(1)};
    // The inner call runs first: pair 0 takes the opening run, and its return value is where pair
    // 1 goes on. Two runs are thus prepared before any record executes.
    const PRenderCommand* prepared = preparations[1].prepare(device, preparations[0].prepare(device, first, end), end);
    // For runs A, B, C and D, pair 0 holds A and pair 1 holds B. Once A has executed, pair 0 takes
    // C; then B executes and pair 1 takes D. The limits that retire returns must follow record
    // order, because the inner loop stops only on reaching one exactly.
    for (uint32_t k = 0; first != end; k = 1 - k) {
        const PRenderCommand* limit = preparations[k].retire(device);
        for (; first != limit; ++first) {
            // A dropped draw issues nothing, yet its counters were taken when it was recorded and
            // are given back here.
            if (preparations[k].isDropped(first))
                releaseBusyCounters(static_cast<const PBusyCounterList*>(first->word(13).p));
            else
                executeRecord(device, *first, binding);
        }
        prepared = preparations[k].prepare(device, prepared, end);
    }
    // The binding state is local to the batch. A pass left bound would outlive the only object
    // that knows how to unbind it.
    binding.unbindCurrent();
    binding.m_context.resetRenderState();
}

void getBackBufferSize(uint32_t* width, uint32_t* height)
{
    // The size comes from the device's stored surface, not from an OpenGL query.
    VUDAD_ASSERT_MAIN_THREAD();
    const PRenderInterface& device = PRenderInterface::getInstance();
    *width = device.m_backBufferColorSurface.m_width;
    *height = device.m_backBufferColorSurface.m_height;
}

} // namespace

// Handles the records that executeRecord does not treat itself. The binding state matters only to
// state commands, which may have to give way to the bound pass. An opcode that is neither listed
// nor in the state range is ignored.
void executeCommand(PRenderInterface& device, const PRenderCommand& record, PDrawBindingState& binding)
{
    VUDAD_ASSERT_GL_THREAD();
    switch (record.m_opcode) {
    case OpcodeSetViewport:
        device.setViewport(rectangleOf(record));
        break;
    case OpcodeSetScissor:
        device.setScissor(rectangleOf(record));
        break;
    case OpcodeSetClearColor:
        device.m_clearColor = {record.word(2).f, record.word(3).f, record.word(4).f, record.word(5).f};
        break;
    case OpcodeSetClearColorPacked:
    case OpcodeSetClearColorPacked64:
        // Both packed forms read their colour from the 32 bits of word 2.
        device.m_clearColor = unpackColor(record.word(2).u);
        break;
    case OpcodeSetClearDepth:
        device.m_clearDepth = record.word(2).f;
        break;
    case OpcodeSetClearStencil:
        gl().glClearStencil(record.word(2).i);
        break;
    case OpcodeSetColorTarget: {
        // This local hides the draw binding parameter of the same name for the rest of the case.
        const auto* binding = static_cast<const PRenderTargetBinding*>(record.word(2).p);
        device.selectColorTarget(binding, record.word(3).u);
        device.setColorTargetSlot(binding, record.word(3).u);
        break;
    }
    case OpcodeSetDepthStencilTarget: {
        const auto* binding = static_cast<const PRenderTargetBinding*>(record.word(2).p);
        device.selectDepthStencilTarget(binding);
        device.setDepthStencilTargetSlot(binding);
        break;
    }
    case OpcodeReadBackBuffer:
        device.readBackBufferPixels(record.word(2).p);
        break;
    case OpcodeCopyRenderTarget: {
        const auto* source = static_cast<const PRenderTargetBinding*>(record.word(2).p);
        // Word 5 says what word 3 points at: a render target binding when 0, otherwise a texture.
        // The casts cannot check this, so the recording side must keep the two words in step.
        if (record.word(5).u == 0)
            device.copyRenderTarget(static_cast<const PRenderTargetBinding*>(record.word(3).p), source,
                                    record.word(4).u);
        else
            device.copyRenderTargetToTexture(static_cast<PTexture2DGL*>(record.word(3).p), source, record.word(4).u);
        break;
    }
    case OpcodeBeginScene:
        // A refused scene sets nothing and clears nothing; what follows still runs.
        if (device.checkRenderTargets())
            break;
        // Bit 0 marks an open scene. It is set only after the targets pass the check, and the
        // end-scene record clears it.
        device.m_flags |= 1;
        device.applyRenderTargetsOrDefault(record.word(2).u);
        break;
    case OpcodeClear:
        device.clear(record.word(2).u);
        break;
    case OpcodeEndScene:
        device.m_flags &= ~1u;
        device.bindDefaultFramebuffer();
        break;
    case OpcodePresent:
        device.swapBuffers();
        // Signalled before the fence call, so that a wait there does not delay whoever is waiting
        // for the frame.
        PRenderThread::getInstance().signalFrame();
        fenceFrameAndWaitForPrevious();
        break;
    case OpcodeDepthBounds:
        device.setDepthBounds(record.byte(2), record.word(3).f, record.word(4).f);
        break;
    case OpcodeMarker:
        // The result is ignored: without the text or the extension there is simply no marker.
        markText(static_cast<const char*>(record.word(2).p));
        break;
    case OpcodeMarkerCopy:
        device.textMarker(static_cast<const char*>(record.word(2).p));
        break;
    case OpcodeMarkerEnd:
        markText("End");
        break;
    case OpcodeCreateIndexBuffer:
        createOnce(static_cast<PGeometry::PIndexDataBlockGL*>(record.word(2).p));
        break;
    case OpcodeUpdateIndexBuffer:
        updateNextBuffer(static_cast<PGeometry::PIndexDataBlockGL*>(record.word(2).p), record);
        break;
    case OpcodeCreateVertexBuffer:
        createOnce(static_cast<PGeometry::PDataBlockGL*>(record.word(2).p));
        break;
    case OpcodeUpdateVertexBuffer:
        updateNextBuffer(static_cast<PGeometry::PDataBlockGL*>(record.word(2).p), record);
        break;
    default:
        // The range test also keeps the table index in bounds, from 0 for OpcodeBlendFunc to 15
        // for OpcodeStencil.
        if (record.m_opcode >= OpcodeBlendFunc && record.m_opcode <= OpcodeStencil) {
            executeStateCommand(device, record);
            // A bound pass keeps priority over the command for the groups it sets.
            const uint32_t group = kStateGroupOfCommand[record.m_opcode - OpcodeBlendFunc];
            // The command has already run at this point, so applying the pass's state again
            // overrides it. Where no draw is current, or the pass left the group alone, the
            // command's value stands.
            if (binding.m_currentDraw && (binding.m_context.m_changedState & group))
                binding.m_current.m_pass->applyRenderState(binding.m_context);
        }
        break;
    }
}

// Compares the record's pass and data groups with those of the last draw, unbinds what differs,
// switches programs when the pass changes, and binds the changed groups. The result tells drawMesh
// whether the pass's programs are usable.
bool PDrawBindingState::bind(const PRenderCommand& record)
{
    PDrawBinding draw;
    draw.m_pass = static_cast<const PShaderPassGL*>(record.word(6).p);
    // A record without a pass is drawn with whatever is bound, and the remembered draw stays as it
    // is.
    if (!draw.m_pass)
        return true;
    for (uint32_t group = 0; group < PDrawBinding::kGroupCount; ++group)
        draw.m_groupData[group] = static_cast<const uint8_t*>(record.word(9 + group).p);
    const PShaderPassGL* pass = draw.m_pass;
    const PShaderPassGL* previous = m_currentDraw ? m_current.m_pass : nullptr;
    bool changed[PDrawBinding::kGroupCount];
    // Groups are compared by address, so data rewritten in place at the same address counts as
    // unchanged. With the same pass and only group 2 pointing elsewhere, only group 2 is rebound;
    // a new pass, or the first draw, marks each group as changed.
    for (uint32_t group = 0; group < PDrawBinding::kGroupCount; ++group)
        changed[group] = pass != previous || draw.m_groupData[group] != m_current.m_groupData[group];

    // The old bindings are released while m_current still describes them. Without a previous draw
    // the loop does not run.
    for (uint32_t group = 0; previous && group < PDrawBinding::kGroupCount; ++group) {
        if (!changed[group])
            continue;
        previous->unbindParameters(m_context, m_current, group);
        previous->unbindTextures(m_context, m_current, group);
        // Vertex streams go along with group 3, both here and when binding below.
        if (group == 3)
            previous->unbindVertexStreams(m_context, m_current);
    }
    if (!previous) {
        m_programsCreated = pass->bindPrograms(m_context) == Result::Ok;
        pass->applyRenderState(m_context);
    } else if (pass != previous) {
        pass->applyRenderState(m_context);
        // The old programs go before the new ones are bound, so that unbinding cannot undo the new
        // binding.
        previous->unbindPrograms(m_context);
        m_programsCreated = pass->bindPrograms(m_context) == Result::Ok;
    }
    // Set before the groups are bound, since those calls receive m_context and would otherwise see
    // the previous draw's variant.
    m_context.m_currentEffectVariant = record.word(5).p;
    for (uint32_t group = 0; group < PDrawBinding::kGroupCount; ++group) {
        if (!changed[group])
            continue;
        pass->bindParameters(m_context, draw, group);
        pass->bindTextures(m_context, draw, group);
        if (group == 3)
            pass->bindVertexStreams(m_context, draw);
    }
    // Recorded even when the programs failed, because the groups have been bound and must be
    // unbound later.
    m_currentDraw = &record;
    m_current = draw;
    // For a repeated pass this is the result kept from when its programs were last bound, so each
    // later draw of a failed pass is skipped too.
    return m_programsCreated;
}

void PDrawBindingState::unbindCurrent()
{
    if (m_currentDraw)
        static_cast<const PShaderPass*>(m_current.m_pass)->unbind(m_context, m_current);
    // With no current draw, the next bind starts from nothing, and a second unbind in a row does
    // nothing.
    m_currentDraw = nullptr;
    m_current = {};
}

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid for the life of the program.
const PRenderDeviceHooks& glRenderDeviceHooks()
{
    static const PRenderDeviceHooks hooks{executeBatch, getBackBufferSize};
    return hooks;
}

} // namespace Vudad::PRendering
