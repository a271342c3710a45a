#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/extras/dynamic_mesh.h"
#include "engine/extras/modifier.h"

namespace Vudad::PRendering {
class PModifierNetworkDynamicMeshInstance;
struct PSegmentRenderContext;
} // namespace Vudad::PRendering

// Modifier networks: chains of modifiers that compute the streams of dynamic meshes, their
// compiled form (the info packet) and the jobs that run them over a segment's elements.
namespace Vudad::PDynamicGeometry {

class PModifierNetworkInstance;

// Where a modifier input comes from: a negative source names the network input m_stream.
class PRenderStreamInput : public PBase
{
public:
    int32_t m_source = -1;
    int32_t m_stream = -1;
};

class PRenderStream : public PBase
{
public:
    PGeometry::PDynamicDataBlock* m_dataBlock = nullptr;
    PGeometry::PVertexStream* m_vertexStream = nullptr;
};

// One network input or output. Only m_info (an input's morph weight slot) is read.
class PModifierNetworkBuffer : public PBase
{
public:
    PGeometry::PRenderDataType* m_type = nullptr;
    uint32_t m_modifier = 0;
    uint32_t m_stream = 0;
    uint32_t m_elementSize = 0;
    uint32_t m_info = 0;
};

class PModifierAndInputs : public PBase
{
public:
    PModifier* m_modifier = nullptr;
    uint32_t m_persistentStateOffset = 0;
    uint32_t m_stateBlockOffset = 0;
    PArray<PRenderStreamInput, 4> m_inputs;
};

// The compiled network: this header, then the code records, the instance records and one
// element size per buffer (inputs, then outputs), back to back.
class alignas(16) PModifierNetworkInfoPacket_ModifierCode : public PBase
{
public:
    PModifier* m_modifier = nullptr;
    uint32_t m_inputCount = 0;
    uint32_t m_outputCount = 0;
    uint8_t m_reserved[20] = {};
};

class alignas(16) PModifierNetworkInfoPacket_ModifierInstance : public PBase
{
public:
    static constexpr uint32_t kBufferNumberCount = 23;

    uint32_t m_persistentStateOffset;
    uint32_t m_stateBlockOffset;
    uint8_t m_codeIndex;
    uint8_t m_inputOutputIndices[kBufferNumberCount]; // the code's inputs, then its outputs
};

class PModifierNetworkInfoPacket_Buffer : public PBase
{
public:
    uint16_t m_elementSize;
};

class alignas(16) PModifierNetworkInfoPacket : public PBase
{
public:
    using PModifierCode = PModifierNetworkInfoPacket_ModifierCode;
    using PModifierInstance = PModifierNetworkInfoPacket_ModifierInstance;
    using PBuffer = PModifierNetworkInfoPacket_Buffer;

    uint32_t m_size = 0;
    uint32_t m_modifierCodeCount = 0;
    uint32_t m_modifierInstanceCount = 0;
    uint16_t m_inputCount = 0;
    uint16_t m_outputCount = 0;
    int32_t m_streamingStrategy = 0;
    uint32_t m_totalPersistentStateSize = 0;
    uint32_t m_totalStateBlockSize = 0;
    uint32_t m_spuModifierCodeSize = 0; // stored only

    PModifierCode* getCodes() { return reinterpret_cast<PModifierCode*>(this + 1); }
    const PModifierCode* getCodes() const { return reinterpret_cast<const PModifierCode*>(this + 1); }
    PModifierInstance* getInstances() { return reinterpret_cast<PModifierInstance*>(getCodes() + m_modifierCodeCount); }
    const PModifierInstance* getInstances() const
    {
        return reinterpret_cast<const PModifierInstance*>(getCodes() + m_modifierCodeCount);
    }
    PBuffer* getBuffers() { return reinterpret_cast<PBuffer*>(getInstances() + m_modifierInstanceCount); }
    const PBuffer* getBuffers() const
    {
        return reinterpret_cast<const PBuffer*>(getInstances() + m_modifierInstanceCount);
    }
    uint32_t getBufferCount() const { return uint32_t(m_inputCount) + m_outputCount; }
    // The header and its three runs.
    uint64_t getTotalSize() const
    {
        return sizeof(*this) + uint64_t(m_modifierCodeCount) * sizeof(PModifierCode) +
               uint64_t(m_modifierInstanceCount) * sizeof(PModifierInstance) + getBufferCount() * sizeof(PBuffer);
    }
};

// What the network hands each state initialiser: the draw of the segment, the dynamic mesh
// instance drawing it, the segment's network instance (may be null) and the modifier's index.
struct PModifierNetworkJobContext
{
    const PRendering::PSegmentRenderContext* m_segmentContext;
    PRendering::PModifierNetworkDynamicMeshInstance* m_dynamicMeshInstance;
    PModifierNetworkInstance* m_networkInstance;
    uint32_t m_modifierIndex;
};

// The payload of a job block of the preprocess ring (the ring's 16-byte header lies just in
// front of it). Then, right after these fields: one offset per modifier padded with 0xFFFF to 16
// bytes, the state areas, and one output pointer per network output at m_outputTableOffset.
struct PModifierNetworkJob
{
    static constexpr uint16_t kNoState = 0xFFFF;

    const PModifierNetworkInfoPacket* m_packet;
    const uint8_t* const* m_inputTable; // one pointer per network input
    uint8_t* m_persistentStateBase;
    uint16_t m_packetSize;
    uint16_t m_inputTableSize;
    uint16_t m_persistentStateSize;
    uint16_t m_outputTableOffset;
    uint32_t m_elementCount;
    uint32_t* m_completionWord; // may be null
    uint32_t m_completionValue;
    std::atomic<uint32_t>* m_busyWord;

    uint8_t* payload() { return reinterpret_cast<uint8_t*>(this); }
    // As many as modifiers, then the padding.
    uint16_t* stateOffsets() { return reinterpret_cast<uint16_t*>(this + 1); }
    uint8_t** outputTable() { return reinterpret_cast<uint8_t**>(payload() + m_outputTableOffset); }
};

// Job processing: the scratch block every run works in.
constexpr uint32_t kJobScratchSize = 262144;

// The number of elements per chunk for these per-element byte counts: 0 when the staging areas
// of one element take more than the scratch allows.
uint32_t getJobChunkLength(uint32_t temporaryBytes, uint32_t inputOutputBytes);

// Runs every modifier over the job's elements chunk by chunk, copies the outputs that have a
// destination, then stores the completion value and clears the busy word, in that order. A job
// that cannot run (no packet, no scratch, a chunk of no element) is skipped with a level-3 line
// and still completes.
PModifierNetworkJob* runModifierNetworkJob(PModifierNetworkJob* job);

class PModifierNetwork : public PBase
{
public:
    PModifierNetwork() = default;
    PModifierNetwork(const PModifierNetwork&) = default;
    PModifierNetwork& operator=(const PModifierNetwork&) = default;
    // Frees the owned arrays, the elements' input lists before the modifiers.
    ~PModifierNetwork();

    // The job's payload size for the context; sets the context's modifier index as it goes.
    uint32_t getJobSize(PModifierNetworkJobContext& context) const;
    // Fills a job block of at least getJobSize bytes; Result::Ok.
    PResult initialiseJob(PModifierNetworkJob* job, PModifierNetworkJobContext& context) const;

    // Whether the packet describes this network consistently enough to run: code indices, buffer
    // numbers, element sizes against the modifiers' formats, instance records against the
    // modifiers. Null when it does, else what is wrong.
    const char* findPacketFault() const;

    uint32_t m_totalOutputElementSize = 0;
    PArray<PModifierAndInputs, 4> m_modifiers;
    uint32_t m_totalInputCount = 0;
    PArray<PModifierNetworkBuffer, 4> m_inputs;
    PArray<PModifierNetworkBuffer, 4> m_outputs;
    uint32_t m_reserved = 0;
    int32_t m_streamingStrategy = 0;
    PModifierNetworkInfoPacket* m_infoPacket = nullptr; // in cluster data, not owned
    uint32_t m_totalPersistentStateSize = 0;
    uint32_t m_totalStateBlockSize = 0;
    bool m_isCompiled = false;
    PArray<int32_t, 4> m_inputElementCountSources;
};

// The weights of one morph modifier instance, by weight slot.
class PMorphModifierWeightsUserDataObject : public PBase
{
public:
    PArray<float, 4> m_weights;
};

} // namespace Vudad::PDynamicGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PRenderStreamInput)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PRenderStream)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PMorphModifierWeightsUserDataObject)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierAndInputs)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierCode)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_Buffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetwork)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PDynamicGeometry::PModifierNetworkInfoPacket)
