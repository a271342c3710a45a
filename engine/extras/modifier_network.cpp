/*
 * Sizes, fills and runs the jobs that push a segment's elements through a chain of modifiers, and
 * describes the network types to the reflection system. getJobSize measures a job block,
 * initialiseJob fills one with the same walk over the modifiers, and runModifierNetworkJob later
 * works from that block and its info packet, without the network object. The packet drives the run
 * while the network drives the block's layout, so findPacketFault must have found the two in
 * agreement before a job runs. Chunks of elements pass through the modifiers in staging memory,
 * and then the outputs that have a destination are copied out.
 */
#include "engine/extras/modifier_network.h"

#include <cstring>

#include "engine/core/basic_types.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/extras/modifier_network_dynamic_mesh.h"
#include "engine/rendering/preprocess_ring_buffer.h"

namespace Vudad::PDynamicGeometry {

using PModifierCode = PModifierNetworkInfoPacket::PModifierCode;
using PModifierInstance = PModifierNetworkInfoPacket::PModifierInstance;

// getCodes starts one packet size past the header, so this size fixes where the code records
// begin.
static_assert(sizeof(PModifierNetworkInfoPacket) == 32 && alignof(PModifierNetworkInfoPacket) == 16);
// Strides of the instance and buffer runs. An instance is two 4-byte offsets, the code index and
// 23 buffer numbers: 4 + 4 + 1 + 23 = 32, with nothing added by PBase.
static_assert(sizeof(PModifierInstance) == 32 && sizeof(PModifierNetworkInfoPacket_Buffer) == 2);
static_assert(offsetof(PModifierNetworkJob, m_inputTable) == 8 && offsetof(PModifierNetworkJob, m_packetSize) == 24);
static_assert(offsetof(PModifierNetworkJob, m_elementCount) == 32 &&
              offsetof(PModifierNetworkJob, m_completionWord) == 40);
static_assert(offsetof(PModifierNetworkJob, m_completionValue) == 48 && offsetof(PModifierNetworkJob, m_busyWord) == 56);
// stateOffsets starts one job size past the block's start, so the offset table lies at byte 64.
static_assert(sizeof(PModifierNetworkJob) == 64);

namespace {

// Bounds the inputs and outputs of one instance taken together. findPacketFault enforces it and
// runModifiers sizes its pointer arrays by it.
constexpr uint32_t kMaxBuffersPerCode = PModifierInstance::kBufferNumberCount;

// Rounds up to a multiple of 16: 12 gives 27 & ~15 = 16, and 16 stays 16.
constexpr uint32_t align16(uint32_t size)
{
    return (size + 15) & ~15u;
}

// The fixed fields and the offset table, up to the first state area.
uint32_t headerSize(uint32_t modifiers)
{
    // Three modifiers need 64 + 6 = 70 bytes, rounded up to 80, so the first state area starts on
    // a 16-byte step from the job.
    return align16(uint32_t(sizeof(PModifierNetworkJob)) + 2 * modifiers);
}

// A modifier's state area, header included, for the context's current modifier index.
uint32_t stateAreaSize(const PModifier* modifier, PModifierNetworkJobContext& context, uint8_t* area)
{
    // A null entry takes no space, in the sizing pass and in the filling pass alike.
    if (!modifier)
        return 0;
    // The header takes the first 16 bytes and the state follows it. While sizing there is no block
    // yet, so the initialiser gets a throwaway header to write. It must return the same count in
    // both passes, or the filled areas would not match the size that was measured.
    if (modifier->m_initialiseStateWithHeader) {
        uint8_t scratch[16];
        uint8_t* header = area ? area : scratch;
        return 16 + align16(modifier->m_initialiseStateWithHeader(area ? area + 16 : nullptr, &context, header));
    }
    if (modifier->m_initialiseState)
        return align16(modifier->m_initialiseState(area, &context));
    return 0;
}

// The pointer a modifier's code gets for its persistent state, and a word that is 0.
struct PPersistentPair
{
    uint8_t* m_state;
    uint32_t m_zero;
};

// The release stores make the outputs written before them visible to a thread that reads either
// word with acquire ordering. The busy word goes last because the job lives in the ring block it
// guards: after that store nothing here may read the job again.
void completeJob(PModifierNetworkJob* job)
{
    if (job->m_completionWord)
        std::atomic_ref<uint32_t>(*job->m_completionWord).store(job->m_completionValue, std::memory_order_release);
    job->m_busyWord->store(0, std::memory_order_release);
}

// A skipped job still completes, so whoever waits on its completion word or its ring block is not
// left waiting. Its outputs are not written.
PModifierNetworkJob* skipJob(PModifierNetworkJob* job, const char* why)
{
    printMessage(MessageError, "Modifier network job %p skipped: %s\n", static_cast<void*>(job), why);
    completeJob(job);
    return job;
}

// The chunk pointers of one run of the network over n elements.
struct PChunkBuffers
{
    uint32_t m_inputCount;
    uint32_t m_outputCount;
    const uint8_t** m_inputs;
    uint8_t** m_outputs;

    // Buffer numbers run through the inputs first and then the outputs. With 3 inputs and 2
    // outputs, 2 is the last input, 4 is the second output and 5 gives null. Output numbers
    // resolve to staging memory, which is how one modifier reads what an earlier one produced in
    // the same chunk.
    const void* buffer(uint32_t number) const
    {
        if (number < m_inputCount)
            return m_inputs[number];
        number -= m_inputCount;
        return number < m_outputCount ? m_outputs[number] : nullptr;
    }
};

// Runs the instances in packet order over one chunk, so an instance that reads another's output
// has to come after it. Code indices and buffer counts are used as they stand, on the strength of
// findPacketFault.
void runModifiers(const PModifierNetworkJob* job, const PChunkBuffers& buffers, uint32_t n)
{
    const PModifierNetworkInfoPacket& packet = *job->m_packet;
    const auto* offsets = reinterpret_cast<const uint16_t*>(job + 1);
    const PModifierInstance* instances = packet.getInstances();
    for (uint32_t k = 0; k < packet.m_modifierInstanceCount; ++k) {
        const PModifierInstance& instance = instances[k];
        const PModifierCode& code = packet.getCodes()[instance.m_codeIndex];
        const void* inputs[kMaxBuffersPerCode];
        void* outputs[kMaxBuffersPerCode];
        for (uint32_t c = 0; c < code.m_inputCount; ++c)
            inputs[c] = buffers.buffer(instance.m_inputOutputIndices[c]);
        for (uint32_t c = 0; c < code.m_outputCount; ++c) {
            // Outputs are numbered after the network inputs, so the input count comes off first. A
            // number that belongs to an input wraps round: 1 with 3 inputs becomes 254, which is
            // past 2 outputs and gives null.
            const uint32_t v = uint8_t(instance.m_inputOutputIndices[code.m_inputCount + c] - packet.m_inputCount);
            outputs[c] = v < buffers.m_outputCount ? buffers.m_outputs[v] : nullptr;
        }
        PPersistentPair persistent{job->m_persistentStateBase + instance.m_persistentStateOffset, 0};
        // The offset counts from the start of the job, not from the end of the table. For a
        // modifier initialised with a header, this points at the 16 header bytes, with the state
        // behind them.
        const uint8_t* state = reinterpret_cast<const uint8_t*>(job) + offsets[k];
        code.m_modifier->m_code(state, n, inputs, outputs, &persistent);
    }
}

} // namespace

// Bytes of buffers that lead in or out of the job count twice, those of staging-only outputs once.
// For 68 input and output bytes and no temporaries, 262144 / 136 gives 1927, and clearing the low
// three bits leaves 1920. More than 32768 bytes per element gives fewer than 8 elements and
// therefore 0. With no bytes at all the divisor becomes 1, which avoids a division by zero.
uint32_t getJobChunkLength(uint32_t temporaryBytes, uint32_t inputOutputBytes)
{
    const uint64_t perElement = uint64_t(temporaryBytes) + 2 * uint64_t(inputOutputBytes);
    return uint32_t(kJobScratchSize / (perElement ? perElement : 1)) & ~7u;
}

PModifierNetwork::~PModifierNetwork()
{
    m_inputElementCountSources.reset();
    m_outputs.reset();
    m_inputs.reset();
    // The input lists hang off the elements of m_modifiers, so they are reset while that array
    // still holds its elements and its count.
    for (uint32_t i = 0; i < m_modifiers.getCount(); ++i)
        m_modifiers.m_els[i].m_inputs.reset();
    m_modifiers.reset();
}

// Must add up the same parts as initialiseJob: header, state areas, output pointers. One
// SkinVertex modifier with 10 bones and one output takes 80 + 640 + 8 = 728 bytes. The modifier
// index is set before each call because the initialisers use it to find their own instance.
uint32_t PModifierNetwork::getJobSize(PModifierNetworkJobContext& context) const
{
    uint32_t size = headerSize(m_modifiers.getCount());
    for (uint32_t k = 0; k < m_modifiers.getCount(); ++k) {
        context.m_modifierIndex = k;
        size += stateAreaSize(m_modifiers.m_els[k].m_modifier, context, nullptr);
    }
    return size + uint32_t(sizeof(void*)) * m_outputs.getCount();
}

// Leaves the element count, the completion word and the completion value untouched, so the caller
// has to set them before the job runs. The block must come from the preprocess ring, since the
// busy word is taken from the header just in front of it.
PResult PModifierNetwork::initialiseJob(PModifierNetworkJob* job, PModifierNetworkJobContext& context) const
{
    job->m_packet = m_infoPacket;
    job->m_packetSize = m_infoPacket ? uint16_t(m_infoPacket->m_size) : 0;
    job->m_inputTableSize = 0;
    // Filled in later by the caller: the run reads one pointer from this table for each network
    // input.
    job->m_inputTable = nullptr;
    const bool hasInstance = context.m_networkInstance != nullptr;
    job->m_persistentStateBase =
        hasInstance ? reinterpret_cast<uint8_t*>(context.m_networkInstance->m_persistentState.m_els) : nullptr;
    job->m_persistentStateSize = hasInstance ? uint16_t(m_totalPersistentStateSize) : 0;
    // The job sits right after its ring block's header.
    job->m_busyWord = &(reinterpret_cast<PRendering::PPreprocessRingBufferBlock*>(job) - 1)->m_busy;

    const uint32_t modifiers = m_modifiers.getCount();
    uint16_t* offsets = job->stateOffsets();
    uint32_t offset = headerSize(modifiers);
    for (uint32_t k = 0; k < modifiers; ++k) {
        // Recorded even for a modifier without state, whose offset then equals that of the next
        // area.
        offsets[k] = uint16_t(offset);
        context.m_modifierIndex = k;
        offset += stateAreaSize(m_modifiers.m_els[k].m_modifier, context, job->payload() + offset);
    }
    // With 3 modifiers the 80-byte header has room for (80 - 64) / 2 = 8 offsets, so slots 3 to 7
    // get the marker.
    for (uint32_t k = modifiers; k < (headerSize(modifiers) - sizeof(PModifierNetworkJob)) / 2; ++k)
        offsets[k] = PModifierNetworkJob::kNoState;
    job->m_outputTableOffset = uint16_t(offset);
    // A null destination means that the output is computed but not copied out. The caller fills in
    // the ones it wants.
    std::memset(job->outputTable(), 0, sizeof(void*) * m_outputs.getCount());
    return Result::Ok;
}

// Cluster data names its buffers and codes by number; anything out of step would make the job
// read or write outside its tables, so such a network never runs.
const char* PModifierNetwork::findPacketFault() const
{
    // The order of the tests matters, as each one makes the next read valid: the code index before
    // the code, the modifier before its formats, the buffer number before its size.
    const PModifierNetworkInfoPacket* packet = m_infoPacket;
    if (!packet)
        return "the network has no info packet";
    // The job's output table has one slot per network output, while the run walks it by the
    // packet's count.
    if (packet->m_outputCount != m_outputs.getCount())
        return "the packet's output count differs from the network's outputs";
    // The offset table and the state areas are laid out from m_modifiers, while the run indexes
    // them by packet instance.
    if (packet->m_modifierInstanceCount != m_modifiers.getCount())
        return "the packet's modifier instances are out of step with the modifiers";
    // getTotalSize works in 64 bits, so large record counts show up here instead of wrapping to a
    // small size.
    if (packet->getTotalSize() > 0xFFFFFFFFu)
        return "the packet's records are too many";
    const PModifierNetworkInfoPacket_Buffer* sizes = packet->getBuffers();
    for (uint32_t k = 0; k < packet->m_modifierInstanceCount; ++k) {
        const PModifierInstance& instance = packet->getInstances()[k];
        if (instance.m_codeIndex >= packet->m_modifierCodeCount)
            return "a modifier instance names a code past the codes";
        const PModifierCode& code = packet->getCodes()[instance.m_codeIndex];
        const PModifier* modifier = code.m_modifier;
        if (!modifier || !modifier->m_code)
            return "a code names no modifier";
        // State area k was filled by the initialiser of the network's modifier k, so another
        // modifier's code would misread it.
        if (modifier != m_modifiers.m_els[k].m_modifier)
            return "a modifier instance runs another modifier than the network lists";
        // Added in 64 bits, since two large 32-bit counts could wrap to a sum that passes. The
        // loop below relies on this bound when it indexes m_inputOutputIndices.
        if (code.m_inputCount + uint64_t(code.m_outputCount) > kMaxBuffersPerCode)
            return "a code has more than 23 inputs and outputs";
        if (code.m_inputCount != modifier->m_inputs.getCount() || code.m_outputCount != modifier->m_outputs.getCount())
            return "a code's input or output count differs from its modifier's";
        for (uint32_t c = 0; c < code.m_inputCount + code.m_outputCount; ++c) {
            const uint32_t number = instance.m_inputOutputIndices[c];
            const bool isInput = c < code.m_inputCount;
            // An input may name any buffer, including an output of the network, but an output may
            // not name a network input, whose memory is only read. With 3 inputs and 2 outputs,
            // inputs may use 0 to 4 and outputs only 3 and 4.
            if (number >= packet->getBufferCount() || (!isInput && number < packet->m_inputCount))
                return isInput ? "an input names a buffer past the buffers" : "an output names no network output";
            const PModifierStreamFormat& format =
                isInput ? modifier->m_inputs.m_els[c] : modifier->m_outputs.m_els[c - code.m_inputCount];
            // The run advances its cursors and sizes its staging by the packet's element size,
            // while the modifier's code steps by its format's.
            if (sizes[number].m_elementSize != format.getElementSize())
                return "a buffer's element size differs from its modifier's stream format";
        }
        // An offset equal to the total passes, which suits a modifier that keeps no persistent
        // state.
        if (instance.m_persistentStateOffset > m_totalPersistentStateSize)
            return "a modifier's persistent state lies past the network's";
    }
    return nullptr;
}

PModifierNetworkJob* runModifierNetworkJob(PModifierNetworkJob* job)
{
    if (!job->m_packet)
        return skipJob(job, "no info packet");
    const PModifierNetworkInfoPacket& packet = *job->m_packet;
    const uint32_t nIn = packet.m_inputCount;
    const uint32_t nOut = packet.m_outputCount;
    const PModifierNetworkInfoPacket_Buffer* sizes = packet.getBuffers();
    uint8_t** destinations = job->outputTable();

    uint32_t temporaryBytes = 0;
    uint32_t inputOutputBytes = 0;
    for (uint32_t i = 0; i < nIn; ++i)
        inputOutputBytes += sizes[i].m_elementSize;
    // An output without a destination still gets staging memory, because later modifiers may read
    // it.
    for (uint32_t o = 0; o < nOut; ++o)
        (destinations[o] ? inputOutputBytes : temporaryBytes) += sizes[nIn + o].m_elementSize;
    const uint32_t chunkLength = getJobChunkLength(temporaryBytes, inputOutputBytes);
    if (chunkLength == 0)
        return skipJob(job, "one element's buffers take more than the scratch block");
    // The staging areas, then the cursors and chunk pointers of every buffer.
    const size_t tableBytes = sizeof(void*) * (2 * size_t(nIn) + 2 * size_t(nOut));
    // One allocation holds the staging bytes and, behind them, four pointer tables: read cursors,
    // input chunks, staging and write cursors. With 4 inputs and 2 outputs that is 2 * 4 + 2 * 2 =
    // 12 pointers. No path returns early after this succeeds, so the one engineFree below is
    // enough.
    auto* scratch = static_cast<uint8_t*>(engineAllocate(kJobScratchSize + tableBytes, alignof(void*)));
    if (!scratch)
        return skipJob(job, "no scratch block");
    auto** readCursors = reinterpret_cast<const uint8_t**>(scratch + kJobScratchSize);
    const uint8_t** inputChunks = readCursors + nIn;
    uint8_t** staging = reinterpret_cast<uint8_t**>(scratch + kJobScratchSize) + 2 * size_t(nIn);
    uint8_t** writeCursors = staging + nOut;
    // The cursors are copies, so advancing them leaves the job's input table as the caller set it.
    for (uint32_t i = 0; i < nIn; ++i)
        readCursors[i] = job->m_inputTable[i];
    uint8_t* place = scratch;
    // The areas fit in the scratch because the chunk length was derived from at least one full set
    // of output bytes per element. As the chunk length is a multiple of 8, each area starts at a
    // multiple of 8 bytes.
    for (uint32_t o = 0; o < nOut; ++o) {
        staging[o] = place;
        place += size_t(chunkLength) * sizes[nIn + o].m_elementSize;
        writeCursors[o] = destinations[o];
    }

    const PChunkBuffers buffers{nIn, nOut, inputChunks, staging};
    // 5000 elements with a chunk length of 1920 run as 1920, 1920 and 1160. A job of no elements
    // skips the loop and still completes.
    for (uint32_t remaining = job->m_elementCount; remaining;) {
        const uint32_t n = remaining < chunkLength ? remaining : chunkLength;
        remaining -= n;
        // Inputs are read in place: each chunk pointer is the cursor's old position, and the
        // cursor then moves past the n elements.
        for (uint32_t i = 0; i < nIn; ++i) {
            inputChunks[i] = readCursors[i];
            readCursors[i] += size_t(sizes[i].m_elementSize) * n;
        }
        runModifiers(job, buffers, n);
        // Copies only after the whole chain has run on the chunk, so the modifiers work on staging
        // memory and are never handed a destination. Staging is reused from its start by the next
        // chunk, so this has to happen before the loop goes round.
        for (uint32_t o = 0; o < nOut; ++o) {
            if (!writeCursors[o])
                continue;
            const size_t bytes = size_t(sizes[nIn + o].m_elementSize) * n;
            std::memcpy(writeCursors[o], staging[o], bytes);
            writeCursors[o] += bytes;
        }
    }
    // The scratch goes first, as completing the job has to be the last step that touches it; the
    // pointer returned afterwards is not read through here.
    engineFree(scratch);
    completeJob(job);
    return job;
}

} // namespace Vudad::PDynamicGeometry

namespace Vudad {

using PDynamicGeometry::PModifierNetworkInfoPacket;

// The three record runs after the header. They belong to the packet's storage, so the deleting
// visitor never sees them.
template <>
struct PClassHooks<PModifierNetworkInfoPacket>
{
    // Visits the runs in memory order and leaves out empty ones. The instance and buffer runs are
    // located from the counts before them, so those counts must already be valid when a visitor
    // arrives.
    static void visitChildren(void* object, PIChildClassVisitor& visitor)
    {
        if (visitor.skipsHeaderChildren())
            return;
        auto* packet = static_cast<PModifierNetworkInfoPacket*>(object);
        if (packet->m_modifierCodeCount)
            visitor.visitChild(packet->getCodes(), packet->m_modifierCodeCount,
                               getClassDescriptor<PModifierNetworkInfoPacket::PModifierCode>(), 0);
        if (packet->m_modifierInstanceCount)
            visitor.visitChild(packet->getInstances(), packet->m_modifierInstanceCount,
                               getClassDescriptor<PModifierNetworkInfoPacket::PModifierInstance>(), 0);
        if (packet->getBufferCount())
            visitor.visitChild(packet->getBuffers(), packet->getBufferCount(),
                               getClassDescriptor<PModifierNetworkInfoPacket::PBuffer>(), 0);
    }
};

} // namespace Vudad

// The descriptors below leave out the m_reserved fields. The info packet is declared Header where
// the other types are Concrete, and its trailing records are not members: a visitor reaches them
// through visitChildren above. m_streamingStrategy is described through the enum macro in both
// classes, although it is stored as a plain int32_t.
VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PRenderStreamInput, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_source, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stream, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PRenderStream, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_dataBlock, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_vertexStream, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkBuffer, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_type, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_modifier, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stream, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_elementSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_info, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierAndInputs, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_modifier, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_persistentStateOffset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stateBlockOffset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_inputs, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierCode, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_modifier, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_inputCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_outputCount, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierInstance, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_persistentStateOffset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stateBlockOffset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_codeIndex, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_inputOutputIndices, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_Buffer, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_elementSize, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket, Vudad::PBase, Header)
    VUDAD_MEMBER(m_size, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_modifierCodeCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_modifierInstanceCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_inputCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_outputCount, Vudad::MemberFlags::Attribute10)
    VUDAD_ENUM_MEMBER(m_streamingStrategy, Vudad::MemberFlags::Attribute10, 1)
    VUDAD_MEMBER(m_totalPersistentStateSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_totalStateBlockSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_spuModifierCodeSize, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PDynamicGeometry::PModifierNetwork, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_modifiers, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_totalInputCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_inputs, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_outputs, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_totalOutputElementSize, Vudad::MemberFlags::Attribute10)
    VUDAD_ENUM_MEMBER(m_streamingStrategy, Vudad::MemberFlags::Attribute10, 1)
    VUDAD_MEMBER(m_infoPacket, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_totalPersistentStateSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_totalStateBlockSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_isCompiled, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_inputElementCountSources, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
