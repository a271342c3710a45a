/*
 * Turns one mesh instance into draw commands for the render thread.
 * PRendererBase::renderMeshInstance checks the renderer's state, then builds one
 * PMeshDrawRecorder, whose pose matrices are computed once and shared by the segments it draws.
 * For a segment, drawSegment picks the shader, makes room in the rings, writes the parameter
 * blocks and stream bindings, and last writes the records that point at them. This order matters:
 * the records and the busy counts are derived from what the earlier steps left in the recorder's
 * fields. A preprocess-ring job belongs to the recorder until the first pass's record carries it;
 * before that, the failure paths must release it.
 */
#include <atomic>
#include <cstring>

#include "engine/core/log.h"
#include "engine/rendering/draw_parameters.h"
#include "engine/rendering/dynamic_geometry_interface.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/geometry_base.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/scene_wide_parameter_buffer.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/utility_rendering.h"

// Recording the draws of a mesh instance: per segment the shader, the four parameter groups in
// the data ring, the vertex streams bound to the shader's stream inputs and one draw record per
// shader pass. A dynamic mesh's segment also gets the records of the streams it produces, after
// the group-3 values, and its job in a preprocess-ring block; the render thread fills the
// records' places in the streaming buffers when it prepares the draw.
namespace Vudad::PRendering {

using Vectormath::Scalar::Aos::Matrix4;

namespace {

// Counts slot 0, which holds the instance matrix, so a mesh with 127 pose matrices still fits and
// one with 128 needs 129 slots and goes to the ring.
constexpr uint32_t kStackPoseMatrices = 128;
constexpr uint32_t kGroupCount = 4;
// The values serve three uses at once: bit positions in m_groups, indices into m_groupData, and
// offsets from word 9 of a draw record. Renumbering them changes all three.
enum PParameterGroup : uint32_t
{
    GroupSceneWide = 0,
    GroupMaterial = 1,
    GroupInstance = 2,
    GroupShader = 3
};

uint32_t roundUp16(uint32_t bytes)
{
    // Adds 15, then clears the low four bits: 17 becomes 32, 16 stays 16 and 0 stays 0.
    return (bytes + 15) & ~15u;
}

bool isTextureCapture(uint32_t parameterType)
{
    // An inclusive range test, so it relies on the capture types having consecutive values with
    // the 2D texture first and the cube map last.
    return parameterType >= CaptureTexture2D && parameterType <= CaptureTextureCubeMap;
}

uint32_t textureDefinitionCount(const PArray<PShaderParameterDefinition>& definitions)
{
    // Used to size the busy list. It counts with isTextureParameter, while the list is filled
    // through isTextureCapture, so the result is a capacity and not the final number of entries.
    uint32_t count = 0;
    for (uint32_t i = 0; i < definitions.getCount(); ++i)
        count += isTextureParameter(definitions.m_els[i].m_parameterType) ? 1 : 0;
    return count;
}

// The value of a definition inside a block of `size` bytes, or null when it lies outside.
template <typename T> T* valueIn(uint8_t* block, uint32_t size, uint32_t offset)
{
    // The first four bytes of a block hold its size, so no value may start there. In a block of 32
    // bytes a 16-byte value fits at offset 16, but at offset 20 it would end at 36 and gives null.
    if (!block || offset < 4 || offset + sizeof(T) > size)
        return nullptr;
    return reinterpret_cast<T*>(block + offset);
}

// The shader's passes are the back end's class: they are stepped through by its size.
void* passOf(const PShader& shader, uint32_t index)
{
    // Indexing m_els directly would step by the size of the type known here. The byte step comes
    // from the class descriptor, so the result is an untyped pointer.
    return reinterpret_cast<uint8_t*>(shader.m_passes.m_els) + size_t(index) * backEndClasses().shaderPass->getSize();
}

// The first vertex stream of the segment's blocks with the render data type (and the set, when
// one is asked for): its block and the stream, or nulls.
bool findStream(const PSegmentBlocks& blocks, const PGeometry::PRenderDataType* type, int32_t set,
                PShaderParameterCaptureBufferStream& value)
{
    // A negative set accepts a stream of any set. The block's current buffer index is noted
    // together with the stream, so that the binding and the busy count taken later mean the same
    // buffer. When nothing matches, value keeps its earlier contents, so callers may use it only
    // after a true result.
    for (uint32_t b = 0; b < blocks.vertexBlockCount; ++b) {
        PGeometry::PDataBlockBase* block = blocks.vertexBlock(b);
        for (uint32_t s = 0; s < block->m_streams.getCount(); ++s) {
            const PGeometry::PVertexStream& stream = block->m_streams.m_els[s];
            if (stream.m_renderDataType != type || (set >= 0 && stream.m_streamSet != set))
                continue;
            value.m_dataBlock = block;
            value.m_streamElement = &stream;
            value.m_bufferIndex = block->m_currentBufferIndex;
            return true;
        }
    }
    return false;
}

} // namespace

// The state of one renderMeshInstance call.
class PMeshDrawRecorder
{
public:
    // Takes the camera matrices once, as they stay the same for the segments of this call. Without
    // a camera the view-projection is the identity. The segment-dependent parts of m_context and
    // m_matrices are filled by drawSegment.
    PMeshDrawRecorder(PRendererBase& renderer, PMeshInstance& instance, PGeometry::PMeshSegment* instanceSegment)
        : m_renderer(renderer), m_instance(instance), m_mesh(getExtrasInterface().meshArrays(*instance.m_mesh))
    {
        if (instanceSegment)
            m_instanceBlocks = getExtrasInterface().segmentBlocks(*reinterpret_cast<PGeometry::PMeshSegmentBase*>(
                instanceSegment));
        m_hasInstanceSegment = instanceSegment != nullptr;
        m_context.m_camera = renderer.m_camera;
        m_context.m_cameraToWorld = &renderer.m_cameraToWorld;
        m_context.m_viewMatrix = &renderer.m_view;
        m_context.m_meshInstance = &instance;
        m_context.m_instanceSegment = instanceSegment;
        m_matrices.m_view = renderer.m_view.toMatrix4();
        m_matrices.m_cameraToWorld = renderer.m_cameraToWorld.toMatrix4();
        m_matrices.m_viewProjection =
            renderer.m_camera ? *getExtrasInterface().cameraValues(*renderer.m_camera).viewProjection : Matrix4::identity();
    }

    // Gives the pose scratch back when the call ends, whichever way it ends. Pointers into m_pose,
    // including those put into contexts, are good only while the recorder lives.
    ~PMeshDrawRecorder()
    {
        if (m_poseBlock)
            m_poseBlock->release();
    }

    // The pose scratch: on the stack for up to 128 matrices, else from the preprocess ring.
    bool computePoseMatrices()
    {
        // One more than the pose, because the instance's own world matrix takes slot 0 and pose
        // matrix i lands in slot i + 1.
        const uint32_t count = m_mesh.poseCount + 1;
        if (count <= kStackPoseMatrices) {
            m_pose = reinterpret_cast<PMatrix4*>(m_stackPose);
        } else {
            m_poseBlock = PPreprocessRingBuffer::getInstance().allocateBusy(count * uint32_t(sizeof(PMatrix4)));
            if (!m_poseBlock)
                return false;
            m_pose = static_cast<PMatrix4*>(m_poseBlock->getData());
        }
        const Matrix4 instanceMatrix = m_instance.m_localToWorldMatrix
                                           ? getExtrasInterface().worldMatrixOf(*m_instance.m_localToWorldMatrix).toMatrix4()
                                           : Matrix4::identity();
        m_pose[0] = PMatrix4(instanceMatrix);
        // The instance may hold fewer current matrices than the mesh has; the rest use the
        // identity and so follow their parent.
        const uint32_t poseCount = std::min(m_mesh.poseCount, m_instance.m_currentPose.getCount());
        // One forward pass is enough because a parent's world matrix is finished before its child
        // needs it. With parent 1, matrix 2 is computed as m_pose[3] = m_pose[2] * local; with
        // parent -1 it uses m_pose[0], the instance matrix.
        for (uint32_t i = 0; i < m_mesh.poseCount; ++i) {
            int32_t parent = i < m_mesh.parentCount ? m_mesh.matrixParents[i] : -1;
            // A parent must come before its child; anything else hangs off the instance.
            if (parent < -1 || parent >= int32_t(i))
                parent = -1;
            const Matrix4 local = i < poseCount ? m_instance.m_currentPose.m_els[i].toMatrix4() : Matrix4::identity();
            m_pose[i + 1] = PMatrix4(m_pose[parent + 1].toMatrix4() * local);
        }
        return true;
    }

    PResult drawSegment(uint32_t k, PMaterial* material);

private:
    PShader* selectShader(PMaterial& material, PMeshInstanceSegmentContext* context);
    uint32_t computeDrawDataSize(uint32_t* busyEntries) const;
    PResult writeDrawParameters();
    void copyMaterialParameters();
    void writeInstanceParameters();
    void writeShaderParameters();
    uint64_t writeDynamicStreams();
    void writeDynamicJob();
    // For paths on which no record will carry the job. Clearing the pointer makes a second call
    // harmless and keeps a released block out of a record.
    void releaseJob()
    {
        if (m_job)
            m_job->release();
        m_job = nullptr;
    }
    PResult bindShaderStreams(uint64_t bound);
    void writeStreamBinding(const PShaderStreamDefinition& definition, const PShaderParameterCaptureBufferStream& value);
    PResult writeDrawRecords(uint32_t busyEntries);
    // Returns null for zero bytes as well as when the ring gives nothing, so callers treat null as
    // a group without data.
    uint8_t* allocateData(uint32_t bytes) { return bytes ? m_renderer.m_dataRing.allocate(roundUp16(bytes)) : nullptr; }

    PRendererBase& m_renderer;
    PMeshInstance& m_instance;
    const PMeshArrays m_mesh;
    PSegmentBlocks m_instanceBlocks{};
    bool m_hasInstanceSegment = false;
    alignas(16) unsigned char m_stackPose[kStackPoseMatrices * sizeof(PMatrix4)];
    PMatrix4* m_pose = nullptr;
    PPreprocessRingBufferBlock* m_poseBlock = nullptr;
    // Stands in for the instance's segment context when there is none or when its cached variant
    // is not the material's. It is shared by the segments of the call.
    PMeshSegmentContext m_scratchContext;
    PParameterContext m_context;
    PDrawMatrices m_matrices;

    // The segment being drawn.
    PGeometry::PMeshSegmentBase* m_segment = nullptr;
    PSegmentBlocks m_blocks{};
    PMaterial* m_material = nullptr;
    PEffectVariant* m_variant = nullptr;
    PShader* m_shader = nullptr;
    PMeshInstanceSegmentContext* m_instanceContext = nullptr;
    PMeshSegmentContext* m_lights = nullptr;
    // One bit per PParameterGroup, taken from the shader's required frequencies. The scene-wide
    // pointer is passed on whatever its bit says; the other three groups are written only when
    // their bit is set.
    uint32_t m_groups = 0;
    // Null for a group that was not written. These four pointers go into words 9 to 12 of the draw
    // record.
    uint8_t* m_groupData[kGroupCount] = {};
    // Zero means a plain draw; any other value selects the instanced opcode and is stored in the
    // record. It is set while streams are bound, so it is final only after writeDrawParameters.
    uint32_t m_instanceCount = 0;

    // The dynamic part of the segment's draw; a dynamic mesh instance without a mesh draws as a
    // plain one.
    PDynamicMeshInstance* const m_dynamic =
        m_instance.m_dynamicMeshInstance && m_instance.m_dynamicMeshInstance->m_dynamicMesh
            ? m_instance.m_dynamicMeshInstance
            : nullptr;
    uint32_t m_dynamicBytes = 0;
    PSegmentBlocks m_dynamicRecords{};
    // Owned by the recorder until the record of pass 0 has taken it. Only then may the pointer be
    // dropped without a release.
    PPreprocessRingBufferBlock* m_job = nullptr;
};

// Finds the shader in two steps: the material may remap the renderer's pass type, which selects
// the pass, and the context variant index then selects the shader in that pass. Null means that
// the segment is skipped without an error.
PShader* PMeshDrawRecorder::selectShader(PMaterial& material, PMeshInstanceSegmentContext* context)
{
    const PSceneRenderPassType* type = material.remapPassType(m_renderer.m_currentSceneRenderPassType);
    const PSceneRenderPass* pass = m_variant->getSceneRenderPass(type);
    if (!pass)
        return nullptr;
    int32_t index;
    // The cached index counts only for the effect variant it was made for. After a change of
    // material or variant the index is looked up again from the scene context, or is 0 when the
    // variant has no effect.
    if (context && context->m_cachedEffectVariant == m_variant) {
        index = context->m_cachedVariantIndex;
    } else {
        static const PSceneContext kNoScene;
        const PSceneContext* scene = m_renderer.m_sceneContext ? m_renderer.m_sceneContext : &kNoScene;
        index = m_variant->m_effect ? m_variant->m_effect->findContextVariant(&m_instance, *scene, m_scratchContext,
                                                                              &m_context)
                                    : 0;
    }
    // A negative index means that no context variant applies. It has to be tested before the cast
    // to unsigned below, which would turn -1 into a huge index and report it as a missing shader.
    if (index < 0)
        return nullptr;
    if (uint32_t(index) >= pass->m_shaders.getCount()) {
        printMessage(1, "Context variant %d of the pass has no shader (%u shaders); the segment is not drawn.\n",
                     int(index), pass->m_shaders.getCount());
        return nullptr;
    }
    return &pass->m_shaders.m_els[index];
}

// Works out, before anything is written, the ring space for the segment's draw and the capacity of
// its busy list. The group sizes are rounded like the allocations made later; a new allocation in
// one of the writers needs a matching term here.
uint32_t PMeshDrawRecorder::computeDrawDataSize(uint32_t* busyEntries) const
{
    uint32_t total = 0;
    const PParameterBuffer* buffer = m_material->m_parameterBuffer;
    if ((m_groups & (1u << GroupMaterial)) && buffer)
        total += roundUp16(buffer->m_parameterBufferSize);
    if (m_groups & (1u << GroupInstance))
        total += roundUp16(m_variant->m_untweakableParameterBufferSize);
    if (m_groups & (1u << GroupShader))
        total += roundUp16(m_shader->m_parameterBufferSize);
    // One entry per stream input and per texture, plus two for the scene-wide block and the index
    // buffer. A shader with 3 streams and 2 textures thus starts at 7.
    uint32_t entries = m_shader->m_streamDefinitionsForPasses.getCount() + 2 +
                       textureDefinitionCount(m_shader->m_parameterDefinitionsForPasses);
    if (buffer)
        entries += textureDefinitionCount(buffer->m_tweakableShaderParameterDefinitions);
    // The dynamic instance and its dynamic mesh each bring a busy counter of their own.
    if (m_dynamic)
        entries += 2;
    *busyEntries = entries;
    return total + m_dynamicBytes + roundUp16(uint32_t(sizeof(PBusyCounterList)) + entries * uint32_t(sizeof(int32_t*)));
}

void PMeshDrawRecorder::copyMaterialParameters()
{
    PParameterBuffer* buffer = m_material->m_parameterBuffer;
    if (!buffer)
        return;
    const uint32_t size = buffer->m_parameterBufferSize;
    uint8_t* block = allocateData(size);
    m_groupData[GroupMaterial] = block;
    if (!block)
        return;
    // The draw reads this copy, so a later change to the material's values does not reach a draw
    // already recorded. Definition offsets count from the start of the parameter buffer, which is
    // why the copy starts there too.
    std::memcpy(block, buffer, size);
    const PArray<PShaderParameterDefinition>& definitions = buffer->m_tweakableShaderParameterDefinitions;
    for (uint32_t i = 0; i < definitions.getCount(); ++i) {
        const PShaderParameterDefinition& definition = definitions.m_els[i];
        if (!isTextureParameter(definition.m_parameterType))
            continue;
        auto* capture = valueIn<PShaderParameterCaptureBufferTextureBase>(block, size, definition.m_bufferLoc.m_offset);
        if (!capture)
            continue;
        // Fixes which buffer of the texture this draw uses, in the copy and not in the material.
        // Texture parameters that are not captures get index 0.
        capture->m_textureBufferIndex =
            isTextureCapture(definition.m_parameterType) ? getExtrasInterface().textureBufferIndex(*capture) : 0;
    }
}

void PMeshDrawRecorder::writeInstanceParameters()
{
    const uint32_t size = m_variant->m_untweakableParameterBufferSize;
    // The instance values are computed with the camera's matrices, and a block must at least hold
    // its size word. Otherwise the group pointer stays null.
    if (!m_renderer.m_camera || size < sizeof(uint32_t))
        return;
    uint8_t* block = allocateData(size);
    m_groupData[GroupInstance] = block;
    if (!block)
        return;
    std::memcpy(block, &size, sizeof(size));
    writeInstanceValues(block, size, m_variant->m_untweakableShaderParameterDefinitions, m_matrices, m_context, m_mesh,
                        m_pose, m_mesh.poseCount);
}

void PMeshDrawRecorder::writeShaderParameters()
{
    const uint32_t size = m_shader->m_parameterBufferSize;
    if (size < sizeof(uint32_t))
        return;
    // The values and the dynamic stream records share one allocation, which lets
    // writeDynamicStreams find the records by offset. With 100 bytes of values they start at byte
    // 112.
    uint8_t* block = allocateData(roundUp16(size) + m_dynamicBytes);
    m_groupData[GroupShader] = block;
    if (!block)
        return;
    // A stream location that no stream entry is written to (damaged effect data) reads an
    // entry without data, which binds nothing, instead of what the ring held before.
    std::memset(block, 0, roundUp16(size));
    // Must follow the clearing above. writeDrawRecords reads this word back as the limit for its
    // texture lookups.
    std::memcpy(block, &size, sizeof(size));
    writeShaderValues(block, size, m_shader->m_parameterDefinitionsForPasses, m_matrices, m_context, *m_lights);
}

void PMeshDrawRecorder::writeStreamBinding(const PShaderStreamDefinition& definition,
                                           const PShaderParameterCaptureBufferStream& value)
{
    // A location outside the block gives null and the binding is dropped, so bad effect data
    // cannot write past the values into the dynamic records behind them.
    auto* at = valueIn<PShaderParameterCaptureBufferStream>(m_groupData[GroupShader], m_shader->m_parameterBufferSize,
                                                            definition.m_bufferLoc.m_offset);
    if (at)
        std::memcpy(static_cast<void*>(at), &value, sizeof(value));
}

// The dynamic mesh lays the segment's records out after the group-3 values; a stream input
// whose render data type one of them carries is bound to it (bit i of the mask: input i). Its
// place in the streaming buffer, and for a per-instance type the instance count, are only known
// once the render thread has prepared the draw.
uint64_t PMeshDrawRecorder::writeDynamicStreams()
{
    const PArray<PShaderStreamDefinition>& definitions = m_shader->m_streamDefinitionsForPasses;
    // The same rounded offset that writeShaderParameters allocated for; the two must change
    // together. The group's block has to exist at this point, which writeDrawParameters checks
    // first.
    uint8_t* memory = m_groupData[GroupShader] + roundUp16(m_shader->m_parameterBufferSize);
    m_dynamicRecords = getDynamicGeometryInterface().buildSegmentRecords(
        *m_dynamic->m_dynamicMesh, definitions.m_els, definitions.getCount(), m_context.m_segmentIndex, memory);
    uint64_t mask = 0;
    PShaderParameterCaptureBufferStream value;
    // The mask has 64 bits, so inputs from 64 on are left to the default search in
    // bindShaderStreams.
    for (uint32_t i = 0; i < definitions.getCount() && i < 64; ++i) {
        const PShaderStreamDefinition& definition = definitions.m_els[i];
        if (!definition.m_renderType || !findStream(m_dynamicRecords, definition.m_renderType, -1, value))
            continue;
        writeStreamBinding(definition, value);
        mask |= uint64_t(1) << i;
        if (definition.m_renderType->m_perInstance)
            m_instanceCount = kInstanceCountFromDynamicData;
    }
    return mask;
}

// The job's block stays busy until the render thread has run the job; a job that cannot be set
// up is not recorded, so the draw goes without it.
void PMeshDrawRecorder::writeDynamicJob()
{
    PSegmentRenderContext context;
    context.m_segmentIndex = m_context.m_segmentIndex;
    context.m_meshInstance = &m_instance;
    // Skips slot 0, so the job sees pose matrix i at index i, without the instance matrix in
    // front.
    context.m_poseMatrices = m_pose + 1;
    context.m_segment = reinterpret_cast<PGeometry::PMeshSegment*>(m_segment);
    // Size 0 means that the segment needs no job; m_job stays null and the draw is recorded
    // without one.
    const uint32_t size = m_dynamic->getJobSize(context);
    if (!size)
        return;
    m_job = PPreprocessRingBuffer::getInstance().allocateBusy(size);
    if (m_job && m_dynamic->initialiseJob(m_job->getData(), context) != Result::Ok) {
        m_job->release();
        m_job = nullptr;
    }
}

// Binds in order of priority. Inputs fed by the dynamic mesh arrive already marked in the mask,
// the instance's explicit bindings come next, and whatever is left takes the first stream with a
// fitting render data type. An input without any stream fails the draw with NotFound.
PResult PMeshDrawRecorder::bindShaderStreams(uint64_t bound)
{
    const PArray<PShaderStreamDefinition>& definitions = m_shader->m_streamDefinitionsForPasses;
    const uint32_t count = definitions.getCount();
    // Bit i: stream input i is bound; inputs past 64 are never bound explicitly.
    const auto isBound = [&](uint32_t i) { return i < 64 && (bound >> i) & 1; };
    PShaderParameterCaptureBufferStream value;

    if (m_instanceContext) {
        const uint32_t bindings = m_instanceContext->m_streamBindings.getCount();
        PMeshInstanceSegmentStreamBinding* const* list = m_instanceContext->m_streamBindings.getStorage();
        for (uint32_t b = 0; b < bindings; ++b) {
            const PMeshInstanceSegmentStreamBinding* binding = list[b];
            if (!binding)
                continue;
            // Two searches: first for an input with the same type and name, then for one with the
            // same type and index. The hash is compared before the name to reject most mismatches
            // cheaply. Inputs already bound are passed over, so two bindings cannot claim the same
            // input.
            int32_t target = -1;
            for (uint32_t i = 0; i < count && i < 64 && target < 0; ++i) {
                const PShaderStreamDefinition& d = definitions.m_els[i];
                if (!isBound(i) && d.m_renderType == binding->m_renderDataType && d.m_nameHash == binding->m_nameHash &&
                    d.m_name == binding->m_name)
                    target = int32_t(i);
            }
            for (uint32_t i = 0; i < count && i < 64 && target < 0; ++i) {
                const PShaderStreamDefinition& d = definitions.m_els[i];
                if (!isBound(i) && d.m_renderType == binding->m_renderDataType && d.m_index == binding->m_index)
                    target = int32_t(i);
            }
            // A binding that finds no input or no stream is not an error: the input stays unmarked
            // and the loop below still tries to fill it.
            if (target < 0 || !findStream(m_blocks, binding->m_renderDataType, binding->m_inputSet, value))
                continue;
            writeStreamBinding(definitions.m_els[target], value);
            bound |= uint64_t(1) << target;
        }
    }

    for (uint32_t i = 0; i < count; ++i) {
        if (isBound(i))
            continue;
        const PShaderStreamDefinition& definition = definitions.m_els[i];
        const bool perInstance = definition.m_renderType && definition.m_renderType->m_perInstance;
        // Per-instance data comes from the instance segment when there is one, everything else
        // from the mesh's own segment.
        const PSegmentBlocks& source = perInstance && m_hasInstanceSegment ? m_instanceBlocks : m_blocks;
        if (!findStream(source, definition.m_renderType, -1, value)) {
            if (definition.m_renderType)
                printMessage(1, "Failed to find data block/vertex stream to satisfy RDT %s for stream %d\n",
                             definition.m_renderType->getName(), int(i));
            return Result::NotFound;
        }
        writeStreamBinding(definition, value);
        // The number of instances is the element count of the block that feeds the input: a block
        // with 50 elements draws 50 instances. With several such inputs the last one decides.
        if (perInstance)
            m_instanceCount = value.m_dataBlock->m_elementCount;
    }
    return Result::Ok;
}

PResult PMeshDrawRecorder::writeDrawParameters()
{
    // Built on first need and kept on the renderer, so later draws reuse the block while the
    // pointer stays set. Without a camera or a scene-wide set no block is built here.
    if (!m_renderer.m_sceneWideParameterBlock && m_renderer.m_sceneWideParameterSet && m_renderer.m_camera)
        m_renderer.m_sceneWideParameterBlock =
            PSceneWideParameterBuffer::update(*m_renderer.m_camera, m_renderer.m_sceneContext, m_renderer);
    m_groupData[GroupSceneWide] = reinterpret_cast<uint8_t*>(m_renderer.m_sceneWideParameterBlock);
    if (m_groups & (1u << GroupMaterial))
        copyMaterialParameters();
    if (m_groups & (1u << GroupInstance))
        writeInstanceParameters();
    if (m_groups & (1u << GroupShader)) {
        writeShaderParameters();
        // The stream steps below write into this block and compute addresses from it, so they must
        // not run while it is null.
        if (!m_groupData[GroupShader])
            return Result::Ok;
        // Has to come before bindShaderStreams, which uses the mask to leave these inputs alone;
        // otherwise the mesh's static streams would overwrite the produced ones.
        const uint64_t dynamicStreams = m_dynamic ? writeDynamicStreams() : 0;
        if (m_dynamic)
            writeDynamicJob();
        // On failure no record will be written for this segment, so the job's block is given back
        // here.
        if (PResult result = bindShaderStreams(dynamicStreams)) {
            releaseJob();
            return result;
        }
    }
    return Result::Ok;
}

// Collects the busy counters of what the draw reads, raises them, and then writes one record per
// pass. The passes share the parameter blocks and the counter list.
PResult PMeshDrawRecorder::writeDrawRecords(uint32_t busyEntries)
{
    const uint32_t passes = m_shader->m_passes.getCount();
    auto* list = reinterpret_cast<PBusyCounterList*>(
        allocateData(uint32_t(sizeof(PBusyCounterList)) + busyEntries * uint32_t(sizeof(int32_t*))));
    if (!list) {
        releaseJob();
        return Result::OutOfMemory;
    }
    auto** counters = const_cast<int32_t**>(list->counters());
    uint32_t entries = 0;
    // Skips resources without a counter and stops at the capacity that computeDrawDataSize
    // reserved, so the list cannot run past its allocation.
    const auto add = [&](int32_t* counter) {
        if (counter && entries < busyEntries)
            counters[entries++] = counter;
    };
    if (m_groupData[GroupSceneWide])
        add(&reinterpret_cast<PSceneWideParameterBuffer*>(m_groupData[GroupSceneWide])->m_busyCount);
    const PExtrasInterface& extras = getExtrasInterface();
    const PArray<PShaderStreamDefinition>& streams = m_shader->m_streamDefinitionsForPasses;
    for (uint32_t i = 0; i < streams.getCount(); ++i) {
        const auto* value = valueIn<PShaderParameterCaptureBufferStream>(
            m_groupData[GroupShader], m_shader->m_parameterBufferSize, streams.m_els[i].m_bufferLoc.m_offset);
        // The block was cleared before it was filled, so a null data block marks an input to which
        // nothing was bound.
        if (value && value->m_dataBlock)
            add(extras.vertexBusyCount(*value->m_dataBlock, value->m_bufferIndex));
    }
    // Reads the limit from the block's first word. A missing block counts as size 0, and valueIn
    // then returns null for all its definitions.
    const auto addTextures = [&](uint8_t* block, const PArray<PShaderParameterDefinition>& definitions) {
        const uint32_t size = block ? *reinterpret_cast<const uint32_t*>(block) : 0;
        for (uint32_t i = 0; i < definitions.getCount(); ++i) {
            if (!isTextureCapture(definitions.m_els[i].m_parameterType))
                continue;
            if (auto* capture = valueIn<PShaderParameterCaptureBufferTextureBase>(
                    block, size, definitions.m_els[i].m_bufferLoc.m_offset))
                add(extras.textureBusyCount(*capture));
        }
    };
    if (m_material->m_parameterBuffer)
        addTextures(m_groupData[GroupMaterial], m_material->m_parameterBuffer->m_tweakableShaderParameterDefinitions);
    addTextures(m_groupData[GroupShader], m_shader->m_parameterDefinitionsForPasses);

    PGeometry::PIndexDataBlockBase* indexBlock = m_dynamicRecords.indexBlock;
    uint32_t indexBuffer = 0;
    // An index block produced by the dynamic mesh wins over the segment's own and keeps buffer
    // index 0. An own block without elements is ignored, which makes the draw non-indexed.
    if (!indexBlock && m_blocks.indexBlock && m_blocks.indexBlock->m_elementCount) {
        indexBlock = m_blocks.indexBlock;
        indexBuffer = indexBlock->m_currentBufferIndex;
        add(extras.indexBusyCount(*indexBlock, indexBuffer));
    }
    if (m_dynamic) {
        add(&m_dynamic->m_busyCount);
        add(getDynamicGeometryInterface().busyCount(*m_dynamic->m_dynamicMesh));
    }
    list->m_count = entries;
    // Raised by the number of passes, because each pass's record points to this same list: with 3
    // passes a counter goes up by 3. It happens before the records are written, so a recorded draw
    // never refers to buffers not yet counted. The add is atomic because other threads may touch
    // the counters.
    for (uint32_t i = 0; i < entries; ++i)
        std::atomic_ref<int32_t>(*counters[i]).fetch_add(int32_t(passes));

    // The index count for an indexed draw, else the vertex count of the first block, or 0 with
    // neither.
    uint32_t elements = 0;
    if (indexBlock)
        elements = indexBlock->m_elementCount;
    else if (m_blocks.vertexBlockCount)
        elements = m_blocks.vertexBlock(0)->m_elementCount;
    // A job no record carries would keep its block busy for good.
    if (passes == 0)
        releaseJob();
    for (uint32_t p = 0; p < passes; ++p) {
        PRenderCommand* record = nullptr;
        if (PResult result = m_renderer.writeCommand(m_instanceCount ? OpcodeDrawMeshInstanced : OpcodeDrawMesh, 0,
                                                     &record)) {
            // Only a failure on the first pass leaves the job without a record. Later on, the
            // record of pass 0 already carries it, and a release here would be a second one.
            if (p == 0)
                releaseJob();
            return result;
        }
        record->word(2).p = m_dynamic ? m_dynamic->m_dynamicMesh : nullptr;
        record->word(3).p = m_dynamicRecords.vertexBlockCount ? m_dynamicRecords.vertexBlocks : nullptr;
        // The passes share the records, placed and filled for the first; a later pass finds
        // them filled and would only give the job's block back a second time, perhaps after
        // the ring handed it out again.
        record->word(4).p = p == 0 ? m_job : nullptr;
        record->word(5).p = m_variant;
        record->word(6).p = passOf(*m_shader, p);
        record->word(7).p = m_segment;
        // Packs two 16-bit numbers: segment 5 with index buffer 2 gives 0x00020005. Segment
        // indices above 65535 would lose their upper bits.
        record->word(8).u = (m_context.m_segmentIndex & 0xFFFF) | (indexBuffer << 16);
        for (uint32_t group = 0; group < kGroupCount; ++group)
            record->word(9 + group).p = m_groupData[group];
        record->word(13).p = list;
        record->word(14).p = indexBlock;
        record->word(15).u = elements;
        // This word belongs to the instanced record only; the plain draw ends with word 15.
        if (m_instanceCount)
            record->word(16).u = m_instanceCount;
    }
    return Result::Ok;
}

// Sets the per-segment fields that the other methods read, so it has to run through in this order.
// Ok is also the result for a segment that is skipped for want of an effect variant or a shader.
PResult PMeshDrawRecorder::drawSegment(uint32_t k, PMaterial* material)
{
    m_segment = m_mesh.segment(k);
    m_material = material;
    m_variant = material->m_effectVariant;
    m_blocks = getExtrasInterface().segmentBlocks(*m_segment);
    if (!m_variant)
        return Result::Ok;
    const int32_t matrixIndex = m_segment->m_matrixIndex;
    // Shifts by one for the instance matrix in slot 0: matrix index 3 reads m_pose[4]. An index of
    // -1 or one beyond the pose gives slot 0, so the segment follows the instance itself.
    const uint32_t worldIndex = matrixIndex >= 0 && uint32_t(matrixIndex) < m_mesh.poseCount ? uint32_t(matrixIndex) + 1 : 0;
    m_matrices.m_model = m_pose[worldIndex].toMatrix4();
    m_matrices.m_modelInverse = Vectormath::Scalar::Aos::affineInverse(m_matrices.m_model);
    m_context.m_meshSegment = m_segment;
    m_context.m_segmentIndex = k;
    m_context.m_segmentWorldMatrix = PMatrix4(m_matrices.m_model);
    m_context.m_segmentWorldInverse = PMatrix4(m_matrices.m_modelInverse);
    m_context.m_worldMatrices = m_pose;
    m_context.m_effectVariant = m_variant;

    // An instance loaded with fewer contexts than its mesh has segments draws with scratch ones.
    m_instanceContext = k < m_instance.m_segmentContext.getCount() ? &m_instance.m_segmentContext.m_els[k] : nullptr;
    // The instance's own context is used only when it was prepared for this effect variant, the
    // same test by which selectShader trusts the cached index.
    const bool cached = m_instanceContext && m_instanceContext->m_cachedEffectVariant == m_variant;
    m_lights = cached ? static_cast<PMeshSegmentContext*>(m_instanceContext) : &m_scratchContext;
    m_shader = selectShader(*material, m_instanceContext);
    if (!m_shader)
        return Result::Ok;
    m_context.m_shader = m_shader;
    m_groups = m_shader->m_parameterBufferFrequenciesRequired;

    // Must be known before the size is computed and before writeShaderParameters, which both add
    // it to their totals.
    m_dynamicBytes =
        m_dynamic ? getDynamicGeometryInterface().getSegmentRecordSize(*m_dynamic->m_dynamicMesh, k) : 0;
    m_dynamicRecords = {};
    m_job = nullptr;
    uint32_t busyEntries = 0;
    const uint32_t bytes = computeDrawDataSize(&busyEntries);
    // Checked before the segment's first allocation, so that submit does not come between the
    // blocks of a draw and the records pointing to them.
    if (!m_renderer.fitsInRings(bytes, m_shader->m_passes.getCount()))
        m_renderer.submit();
    // Clears what the previous segment left. A group this shader does not need, or whose writer
    // returns early, would otherwise still point to that segment's values.
    std::memset(m_groupData, 0, sizeof(m_groupData));
    m_instanceCount = 0;
    if (PResult result = writeDrawParameters())
        return result;
    return writeDrawRecords(busyEntries);
}

PResult PRendererBase::renderMeshInstance(PMeshInstance* instance, PGeometry::PMaterialSet* materialSet,
                                          PGeometry::PMeshSegment* instanceSegment, uint32_t)
{
    // The checks run from renderer state to instance: no open scene or no current pass type is an
    // error, while an instance without a mesh simply draws nothing.
    if (!isSceneOpen())
        return Result::SetOnce;
    if (!m_currentSceneRenderPassType)
        return Result::NotInitialized;
    VUDAD_ASSERT(instance);
    if (!instance->m_mesh)
        return Result::Ok;
    // A segment or material set passed by the caller takes precedence over the instance's own.
    if (!instanceSegment)
        instanceSegment = instance->m_instanceSegment;
    if (!materialSet)
        materialSet = instance->m_materialSet;
    // Stays 0 without a material set, so every segment is then reported and skipped by the range
    // check below.
    uint32_t materialCount = 0;
    PMaterial* const* materials = materialSet ? getExtrasInterface().materials(*materialSet, &materialCount) : nullptr;

    PMeshDrawRecorder recorder(*this, *instance, instanceSegment);
    if (!recorder.computePoseMatrices()) {
        printMessage(1, "The pose of the mesh instance has too many matrices (%u) for the preprocess ring; it is not "
                        "drawn.\n",
                     getExtrasInterface().meshArrays(*instance->m_mesh).poseCount);
        return Result::Ok;
    }
    const PMeshArrays mesh = getExtrasInterface().meshArrays(*instance->m_mesh);
    for (uint32_t k = 0; k < mesh.segmentCount; ++k) {
        const uint32_t index = mesh.segment(k)->m_materialIndex;
        if (index >= materialCount) {
            printMessage(1, "Segment %u of the mesh names material %u of a set of %u; it is not drawn.\n", k, index,
                         materialCount);
            continue;
        }
        // A null entry within the set ends the whole call with an error, unlike an index outside
        // the set, which skips just the one segment. Draws recorded for earlier segments stay
        // recorded in either case.
        if (!materials[index])
            return Result::InsufficientInformation;
        if (PResult result = recorder.drawSegment(k, materials[index]))
            return result;
    }
    return Result::Ok;
}

} // namespace Vudad::PRendering
