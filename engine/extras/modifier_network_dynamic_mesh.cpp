/*
 * Runs the modifier networks that fill a dynamic mesh's segment streams, and checks the loaded
 * bindings before a job can use them. After loading, the class hook passes each mesh to
 * detachFaultySegments, which clears the network pointer of a segment whose indices, streams or
 * bone data do not hold up. Sizing, initialising and binding then all go through getSegmentNetwork
 * and treat a null network as no job. A job block is sized and initialised first, then bound and
 * run, and waitForSegment ends its use. Binding indexes the shared arrays without range checks of
 * its own, so it depends on the load-time pass.
 */
#include "engine/extras/modifier_network_dynamic_mesh.h"

#include <atomic>
#include <new>

#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/extras/mesh.h"
#include "engine/extras/modifier_code.h"
#include "engine/platform/thread.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/mesh_instance.h"

namespace Vudad::PDynamicGeometry {

using PGeometry::PDataBlockGL;

namespace {

// Its state is a palette indexed by the segment's bone indices.
bool isSkinModifier(const PModifier* modifier)
{
    // A skinning code is recognised by its state initialiser, in either the world or the local
    // variant, so a new skinning initialiser must be added here or its bone data goes unchecked.
    return modifier && (modifier->m_initialiseState == skinInitialiseStateWorld ||
                        modifier->m_initialiseState == skinInitialiseStateLocal);
}

} // namespace

PBase* PModifierNetworkInstance::getModifierUserData(uint32_t modifier) const
{
    return modifier < m_modifierUserData.getCount() ? m_modifierUserData.m_els[modifier] : nullptr;
}

PModifierNetworkDynamicMesh::~PModifierNetworkDynamicMesh()
{
    // The arrays are reset in reverse order of declaration, the same order in which their own
    // destructors follow.
    m_segmentInputs.reset();
    m_modifierNetworkOutputs.reset();
    m_modifierNetworkInputRenderStreams.reset();
    m_modifierNetworkInputs.reset();
}

PRendering::PDynamicMeshInstance* PModifierNetworkDynamicMesh::createInstance(PCluster* cluster,
                                                                              PRendering::PDynamicMeshInstance* existing)
{
    // An instance the caller already has is returned as it is, with nothing allocated and no
    // change to the mesh it refers to.
    if (existing)
        return existing;
    PClassDescriptor* descriptor = getClassDescriptor<PRendering::PModifierNetworkDynamicMeshInstance>();
    // The storage comes from the cluster, so without one, or when the allocation fails, the result
    // is null and the caller must expect that.
    PInstanceList* list = cluster ? cluster->allocateInstances(1, descriptor) : nullptr;
    if (!list)
        return nullptr;
    // The instance is constructed in place in the list's single slot. Its storage was not obtained
    // from operator new, so it must not be released with delete.
    void* memory = descriptor->objectOf(list->getSlotObject(0));
    return new (memory) PRendering::PModifierNetworkDynamicMeshInstance(this);
}

const PModifierNetwork* PModifierNetworkDynamicMesh::getSegmentNetwork(uint32_t segment) const
{
    // The bound is the count of the bindings, not of m_segments; the two arrays can differ in
    // length, which findSegmentFault tests separately.
    return segment < m_segmentInputs.getCount() ? m_segmentInputs.m_els[segment].m_modifierNetwork : nullptr;
}

uint32_t PModifierNetworkDynamicMesh::getSegmentJobSize(uint32_t segment, PModifierNetworkJobContext& context) const
{
    const PModifierNetwork* network = getSegmentNetwork(segment);
    return network ? network->getJobSize(context) : 0;
}

PResult PModifierNetworkDynamicMesh::initialiseSegmentJob(uint32_t segment, PModifierNetworkJobContext& context,
                                                          PModifierNetworkJob* job) const
{
    const PModifierNetwork* network = getSegmentNetwork(segment);
    // A segment without network counts as success and leaves the job unwritten, matching the size
    // of 0 that getSegmentJobSize gives for it.
    return network ? network->initialiseJob(job, context) : Result::Ok;
}

// Fills in what depends on the segment and the draw, for both the waiting and the asynchronous
// path. Completion is left to the caller, which must set it before running the job.
PModifierNetworkJob* PModifierNetworkDynamicMesh::bindSegment(uint32_t segment, void* jobBlock,
                                                             PDataBlockGL* const* blocks) const
{
    const PModifierNetwork* network = getSegmentNetwork(segment);
    if (!network || !jobBlock)
        return nullptr;
    auto* job = static_cast<PModifierNetworkJob*>(jobBlock);
    const PModifierNetworkDynamicMeshSegment& binding = m_segmentInputs.m_els[segment];
    uint8_t** outputs = job->outputTable();
    for (uint32_t i = 0; i < network->m_outputs.getCount(); ++i) {
        // The map is addressed by group start plus output number: with a start of 6, output 2
        // reads entry 8, and if that entry holds 1 the output is written to blocks[1].
        const int32_t block = m_modifierNetworkOutputs.m_els[binding.m_segmentOutputGroupStart + i];
        // A negative entry leaves the job's table slot as it was. The mapped address is copied
        // here, so a block must be mapped before binding and stay mapped until the job has ended.
        if (block >= 0)
            outputs[i] = blocks[block] ? blocks[block]->m_mappedData : nullptr;
    }
    // The size is in bytes, not entries: 5 inputs with 8-byte pointers give 40.
    job->m_inputTableSize = uint16_t(sizeof(void*) * network->m_infoPacket->m_inputCount);
    // The inputs are not copied. The job points into the mesh's own array, which must therefore
    // neither move nor change while the job runs.
    job->m_inputTable = m_modifierNetworkInputs.m_els + binding.m_segmentInputGroupStart;
    // This has to be set on each binding, because a finished processSegment job has left 0 in its
    // count.
    job->m_elementCount = m_segments.m_els[segment].m_elementCount;
    return job;
}

void* PModifierNetworkDynamicMesh::processSegment(uint32_t segment, void* jobBlock, PDataBlockGL* const* blocks,
                                                  PGeometry::PIndexDataBlockGL*)
{
    PModifierNetworkJob* job = bindSegment(segment, jobBlock, blocks);
    if (!job)
        return nullptr;
    // The job reports its end by clearing its own element count.
    job->m_completionWord = &job->m_elementCount;
    // waitForSegment thus sees the end when the count goes from, say, 300 to 0. A segment with no
    // elements matches at once.
    job->m_completionValue = 0;
    return runModifierNetworkJob(job);
}

// Differs from processSegment in that the caller supplies the word and the value that mark the
// end, so the word must outlive both the job and any wait on it. Without a network nothing runs
// and the word is not written here.
void PModifierNetworkDynamicMesh::processSegmentAsync(uint32_t segment, void* jobBlock, PDataBlockGL* const* blocks,
                                                      PGeometry::PIndexDataBlockGL*, PGeometry::PSegmentCompletion completion)
{
    PModifierNetworkJob* job = bindSegment(segment, jobBlock, blocks);
    if (!job)
        return;
    // Both fields must be in place before the job runs, since it may finish before
    // runModifierNetworkJob returns.
    job->m_completionWord = completion.m_word;
    job->m_completionValue = completion.m_value;
    runModifierNetworkJob(job);
}

void PModifierNetworkDynamicMesh::waitForSegment(void* jobBlock)
{
    auto* job = static_cast<PModifierNetworkJob*>(jobBlock);
    if (!job)
        return;
    // A job without a completion word has nothing to poll and goes straight to clearing its busy
    // word.
    if (uint32_t* word = job->m_completionWord) {
        // The acquire load keeps later reads of the job's results from moving ahead of the wait.
        while (std::atomic_ref<uint32_t>(*word).load(std::memory_order_acquire) != job->m_completionValue)
            Platform::sleepMilliseconds(1);
    }
    // The release store comes last, so whoever reads the 0 with acquire also sees everything done
    // before it. Until then the block must not be reused.
    job->m_busyWord->store(0, std::memory_order_release);
}

// Everything a job of the segment reads through cluster numbers, checked once when loaded.
const char* PModifierNetworkDynamicMesh::findSegmentFault(uint32_t segment) const
{
    const PModifierNetwork* network = getSegmentNetwork(segment);
    if (!network)
        return nullptr;
    // This comes first because the checks below read m_infoPacket and walk its tables.
    if (const char* fault = network->findPacketFault())
        return fault;
    // This must precede the stream check and the read of the element count, which both concern
    // this segment's entry in m_segments.
    if (segment >= m_segments.getCount())
        return "the segment has no description";
    if (!hasValidStreams(segment))
        return "the segment's streams lie outside the dynamic streams or do not start at offset 0";
    const PModifierNetworkDynamicMeshSegment& binding = m_segmentInputs.m_els[segment];
    const PModifierNetworkInfoPacket& packet = *network->m_infoPacket;
    // The sum is made in 64 bits so that it cannot wrap: a start of 4294967295 with 2 inputs gives
    // 4294967297 and fails, where 32 bits would give 1 and pass.
    if (uint64_t(binding.m_segmentInputGroupStart) + packet.m_inputCount > m_modifierNetworkInputs.getCount())
        return "the segment's inputs reach past the input pointers";
    if (uint64_t(binding.m_segmentOutputGroupStart) + network->m_outputs.getCount() > m_modifierNetworkOutputs.getCount())
        return "the segment's outputs reach past the output map";
    const uint32_t elements = m_segments.m_els[segment].m_elementCount;
    // A null input is accepted when the segment has no elements, as there is then nothing to read
    // from it.
    for (uint32_t i = 0; i < packet.m_inputCount; ++i)
        if (elements && !m_modifierNetworkInputs.m_els[binding.m_segmentInputGroupStart + i])
            return "an input has no data";
    const uint32_t blocks = getSegmentDataBlockCount(segment);
    for (uint32_t i = 0; i < network->m_outputs.getCount(); ++i) {
        const int32_t block = m_modifierNetworkOutputs.m_els[binding.m_segmentOutputGroupStart + i];
        // The sign is tested before the cast, otherwise -1, which means no block, would become
        // 4294967295 and be reported as out of range.
        if (block >= 0 && uint32_t(block) >= blocks)
            return "an output names a vertex data block past the segment's";
        // The packet's buffers list the inputs first and the outputs after them: with 3 inputs,
        // output 1 is buffer 4.
        const uint32_t size = packet.getBuffers()[packet.m_inputCount + i].m_elementSize;
        // The sizes must be equal; an element smaller than the stride is rejected as well.
        if (block >= 0 && size != getSegmentBlockStride(segment, uint32_t(block)))
            return "an output's element size differs from its vertex data block's stride";
    }
    for (uint32_t k = 0; k < packet.m_modifierInstanceCount; ++k) {
        const PModifierNetworkInfoPacket::PModifierInstance& instance = packet.getInstances()[k];
        const PModifierNetworkInfoPacket::PModifierCode& code = packet.getCodes()[instance.m_codeIndex];
        if (!isSkinModifier(code.m_modifier))
            continue;
        // The skin bones, pose and skeleton belong to the mesh, so a skinned segment needs a mesh
        // segment of the same number.
        if (!m_mesh || segment >= m_mesh->m_meshSegments.getCount())
            return "a skinned segment is not a segment of the mesh";
        const PGeometry::PMeshSegment& meshSegment = m_mesh->m_meshSegments.m_els[segment];
        const uint32_t bones = meshSegment.m_skinBones.getCount();
        for (uint32_t b = 0; b < bones; ++b) {
            const PGeometry::PSkinBoneRemap& remap = meshSegment.m_skinBones.m_els[b];
            // Each remap entry holds two indices into different arrays, and both must be in range.
            if (remap.m_hierarchyMatrixIndex >= m_mesh->m_defaultPose.getCount() ||
                remap.m_skeletonMatrixIndex >= m_mesh->m_skeletonMatrices.getCount())
                return "a skin bone lies past the default pose or the skeleton";
        }
        // The bone indices come last among a skinning code's inputs.
        const uint32_t indices = instance.m_inputOutputIndices[code.m_inputCount - 1];
        // Only a network input has loaded bytes behind it that can be checked here; any other
        // index is refused.
        if (indices >= packet.m_inputCount)
            return "a skinning modifier's bone indices are not a network input";
        const uint8_t* data = m_modifierNetworkInputs.m_els[binding.m_segmentInputGroupStart + indices];
        // Each element has four one-byte indices, so 100 elements mean 400 bytes, and all are
        // checked whatever their weights. With 20 bones, 19 passes and 20 fails. With no elements
        // the loop never touches data, which may then be null.
        for (uint64_t i = 0; i < uint64_t(elements) * 4; ++i)
            if (data[i] >= bones)
                return "a bone index lies past the segment's skin bones";
    }
    return nullptr;
}

// Stops at the first fault of a segment, so one message is printed for it even if several things
// are wrong. The other segments keep their networks.
void PModifierNetworkDynamicMesh::detachFaultySegments(const char* meshName)
{
    for (uint32_t segment = 0; segment < m_segmentInputs.getCount(); ++segment) {
        if (const char* fault = findSegmentFault(segment)) {
            printMessage(MessageError, "Dynamic mesh %s, segment %u: %s; the segment is drawn without its network\n",
                         meshName, segment, fault);
            // Clearing the pointer is enough to disable the segment, since getSegmentNetwork then
            // returns null. A second pass skips it and prints nothing more.
            m_segmentInputs.m_els[segment].m_modifierNetwork = nullptr;
        }
    }
}

} // namespace Vudad::PDynamicGeometry

namespace Vudad {

// Runs the check over each loaded list of these meshes. The result is Ok even when segments were
// detached, so a bad binding costs a segment its network but does not fail the load.
template <>
struct PClassHooks<PDynamicGeometry::PModifierNetworkDynamicMesh>
{
    static constexpr bool kFixupAfterLoad = true;
    static PResult postLoadFixup(PInstanceList* list)
    {
        for (uint32_t i = 0; i < list->m_slotCount; ++i) {
            // Empty slots are skipped but still counted, so the number in the message is the
            // slot's position in the list.
            if (PBase* object = list->getObject(i)) {
                char name[64];
                // The slot number and address stand in for a mesh name; snprintf keeps the text
                // within the 64 bytes.
                std::snprintf(name, sizeof name, "%u of its list at %p", i, static_cast<void*>(object));
                PReflection::fromHandle<PDynamicGeometry::PModifierNetworkDynamicMesh>(object)->detachFaultySegments(
                    name);
            }
        }
        return Result::Ok;
    }
};

} // namespace Vudad

// These tables give reflection the members by name, so a field renamed or added in the header must
// be changed here too.
VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInstanceInput,
                  Vudad::PDynamicGeometry::PRenderStreamInput, Concrete)
    VUDAD_MEMBER(m_elementSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_renderStream, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInstancePacketInput, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_source, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_list, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInstance, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_modifierNetwork, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_modifierUserData, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_persistentState, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkDynamicMeshSegment, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_modifierNetwork, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_segmentInputGroupStart, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_segmentOutputGroupStart, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_modifierOutputsAreConsumed, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkDynamicMesh, Vudad::PGeometry::PDynamicMesh, Concrete)
    VUDAD_MEMBER(m_modifierNetworkInputs, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_modifierNetworkInputRenderStreams, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_modifierNetworkOutputs, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_segmentInputs, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
