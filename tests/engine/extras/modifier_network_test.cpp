/*
 * Checks the path that animated vertices take: modifiers registered by name, networks that chain
 * them, jobs that run a network over a segment in chunks, and dynamic meshes that bind the results
 * to vertex blocks. Hand-built packets and jobs are used first, then a skinned quad is written,
 * loaded and run. A job is sized with getJobSize, set up with initialiseJob, given its inputs and
 * outputs, and only then run, after which it signals completion and releases its ring block. The
 * test modifiers are plain functions, so they share global call records and state sizes that a
 * test must set before using them.
 */
#include "engine/core/child_visitor.h"
#include "engine/core/cluster.h"
#include "engine/core/memory.h"
#include "engine/extras/mesh.h"
#include "engine/extras/modifier.h"
#include "engine/extras/modifier_code.h"
#include "engine/extras/modifier_network_dynamic_mesh.h"
#include "engine/extras/utility_dynamic_geometry.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "engine/rendering/shader_base.h"
#include "tests/engine/extras/extras_test_support.h"
#include "tests/engine/extras/skinned_quad_cluster.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PDynamicGeometry;
using PGeometry::PDataBlockGL;
using PGeometry::PIndexDataBlockGL;
using PGeometry::PDynamicMesh;
using PGeometry::PVertexStream;
using PGeometry::PRenderDataType;

namespace {

using Packet = PModifierNetworkInfoPacket;

class DynamicGeometry : public extras_test::StartedEngine
{
};

// A packet with its records in one block, as a cluster holds it.
struct alignas(16) PacketBlock
{
    // The 32-byte header is followed directly by `records`, and getCodes, getInstances and
    // getBuffers reach into those bytes from the header's own address. The two members must
    // therefore stay adjacent and in this order.
    Packet header;
    unsigned char records[2048] = {};

    PacketBlock(uint32_t codes, uint32_t instances, uint16_t inputs, uint16_t outputs)
    {
        header.m_modifierCodeCount = codes;
        header.m_modifierInstanceCount = instances;
        header.m_inputCount = inputs;
        header.m_outputCount = outputs;
        // The total size is computed from the four counts, so it can be set only after them.
        header.m_size = uint32_t(header.getTotalSize());
    }
    Packet::PModifierCode& code(uint32_t i) { return header.getCodes()[i]; }
    Packet::PModifierInstance& instance(uint32_t i) { return header.getInstances()[i]; }
    void setSizes(std::initializer_list<uint16_t> sizes)
    {
        // The buffer records are numbered with the network inputs first and the outputs after
        // them, and the sizes must be listed in that order.
        uint32_t i = 0;
        for (uint16_t size : sizes)
            header.getBuffers()[i++].m_elementSize = size;
    }
};

// A ring block with room for a job: its header, then the payload.
struct JobBlock
{
    explicit JobBlock(uint32_t payload = 4096)
        : m_memory(static_cast<uint8_t*>(engineAllocate(16 + payload, 16)))
    {
        // The fill makes bytes that initialiseJob left alone recognisable later as 0xCD. It has to
        // come before the busy count is stored, or it would overwrite it.
        std::memset(m_memory, 0xCD, 16 + payload);
        // The block starts out busy, as if a draw had claimed it, so a finished job is recognised
        // by the count falling to 0.
        block()->m_busy.store(1);
    }
    ~JobBlock() { engineFree(m_memory); }
    PRendering::PPreprocessRingBufferBlock* block() { return reinterpret_cast<PRendering::PPreprocessRingBufferBlock*>(m_memory); }
    // The job starts right after the 16-byte ring block header and keeps the allocation's 16-byte
    // alignment.
    PModifierNetworkJob* job() { return reinterpret_cast<PModifierNetworkJob*>(m_memory + 16); }
    uint8_t* m_memory;
};

// Test modifiers: each call recorded with its arguments.
struct Call
{
    std::string modifier;
    uint32_t count;
    const void* input0;
    void* output0;
    uint32_t persistentSecondWord;
};
// Modifier code is called through a function pointer and has no object to write to, so calls are
// collected here. A test clears the list before it runs a job.
std::vector<Call> g_calls;
uint32_t g_stateSizes[3];

// State functions are called twice: with a null destination to learn the size, then with memory to
// fill. Both calls must return the same size. The index check proves that the network puts the
// modifier's own index into the context before calling.
template <int k>
uint32_t sizedState(void* destination, PModifierNetworkJobContext* context)
{
    EXPECT_EQ(context->m_modifierIndex, uint32_t(k));
    // The fill byte tells the states apart in a finished job: 0x40 for modifier 0, 0x42 for
    // modifier 2.
    if (destination)
        std::memset(destination, 0x40 + k, g_stateSizes[k]);
    return g_stateSizes[k];
}

// Records the call, then writes a result that depends on the modifier, so that both the order of
// calls and the data passed between them can be checked. `persistent` must point to a pointer
// followed by a 32-bit word, since it is read without a null check.
template <int k>
void recordingCode(const void*, uint32_t count, const void* const* inputs, void* const* outputs, void* persistent)
{
    struct Pair
    {
        uint8_t* state;
        uint32_t zero;
    };
    const auto* pair = static_cast<const Pair*>(persistent);
    g_calls.push_back({"m" + std::to_string(k), count, inputs[0], outputs[0], pair->zero});
    // Output = input + k + 1, element by element (4-byte floats).
    const auto* in = static_cast<const float*>(inputs[0]);
    auto* out = static_cast<float*>(outputs[0]);
    if (out)
        for (uint32_t i = 0; i < count; ++i)
            out[i] = in[i] + float(k + 1);
}

PModifierStreamFormat g_float1[2] = {{nullptr, 0, 0}, {nullptr, 0, 0}};
// sizedState<k> expects to run as modifier k, so a chain has to list these in order, with g_m0
// first.
PModifier g_m0{"TestModifier0", g_float1, 1, g_float1, 1, sizedState<0>, recordingCode<0>};
PModifier g_m1{"TestModifier1", g_float1, 1, g_float1, 1, sizedState<1>, recordingCode<1>};
PModifier g_m2{"TestModifier2", g_float1, 1, g_float1, 1, sizedState<2>, recordingCode<2>};

// A network of the given test modifiers (chained: input 0 -> output 0 -> output 1 ...) over
// 4-byte elements.
struct Chain
{
    // Builds the network and its packet side by side. Both name the modifiers, and the network
    // only points at the packet held in this same object, so a chain must stay where it was built.
    explicit Chain(std::initializer_list<PModifier*> modifiers, uint16_t outputs)
        : packet(uint32_t(modifiers.size()), uint32_t(modifiers.size()), 1, outputs)
    {
        network.m_modifiers.resize(uint32_t(modifiers.size()));
        network.m_outputs.resize(outputs);
        network.m_infoPacket = &packet.header;
        uint32_t k = 0;
        for (PModifier* modifier : modifiers) {
            network.m_modifiers.m_els[k].m_modifier = modifier;
            packet.code(k).m_modifier = modifier;
            packet.code(k).m_inputCount = 1;
            packet.code(k).m_outputCount = 1;
            // There is one code record for each modifier instance here, so instance k uses code k.
            packet.instance(k).m_codeIndex = uint8_t(k);
            packet.instance(k).m_persistentStateOffset = 0;
            // Buffer 0 is the network input and buffer k + 1 is output k. Modifier 1 therefore
            // reads buffer 1, which modifier 0 wrote, and writes buffer 2.
            packet.instance(k).m_inputOutputIndices[0] = uint8_t(k); // input 0, then output k - 1
            packet.instance(k).m_inputOutputIndices[1] = uint8_t(k + 1);
            ++k;
        }
        for (uint32_t i = 0; i < 1u + outputs; ++i)
            packet.header.getBuffers()[i].m_elementSize = 4;
    }
    PacketBlock packet;
    PModifierNetwork network;
};

} // namespace

TEST_F(DynamicGeometry, ClassesRegisterTheirMembersWithTheModuleFlags)
{
    using extras_test::memberTable;
    using Table = std::vector<std::string>;
    // Native sizes: pointers take 8 bytes, so records holding them grow; the packet header,
    // the instance record and the buffer record keep their sizes.
    static_assert(sizeof(Packet) == 32 && sizeof(Packet::PModifierInstance) == 32 && sizeof(Packet::PBuffer) == 2);
    // These sizes are checked at compile time, so a layout change stops the build before a test
    // can run.
    static_assert(sizeof(Packet::PModifierCode) == 48);
    static_assert(sizeof(PModifier) > 64);
    static_assert(sizeof(PDynamicMesh) == 64 && alignof(PDynamicMesh) == 16);
    // Each string holds a member's name, its byte offset and its flags. Comparing the whole table
    // also catches a member that was added, dropped or reordered.
    EXPECT_EQ(memberTable<PDynamicMesh>(), (Table{"m_dynamicStreams:16:8", "m_segments:32:8", "m_mesh:8:a"}));
    EXPECT_EQ(memberTable<PDynamicMesh::PDynamicSegmentDesc>(),
              (Table{"m_startStreamIndex:0:8", "m_streamCount:4:8", "m_elementCount:8:8", "m_indexCount:12:8"}));
    EXPECT_EQ(memberTable<Packet>(),
              (Table{"m_size:0:10", "m_modifierCodeCount:4:10", "m_modifierInstanceCount:8:10", "m_inputCount:12:10",
                     "m_outputCount:14:10", "m_streamingStrategy:16:30", "m_totalPersistentStateSize:20:10",
                     "m_totalStateBlockSize:24:10", "m_spuModifierCodeSize:28:10"}));
    EXPECT_EQ(memberTable<Packet::PModifierCode>(),
              (Table{"m_modifier:0:12", "m_inputCount:8:10", "m_outputCount:12:10"}));
    EXPECT_EQ(memberTable<PModifierAndInputs>(), (Table{"m_modifier:0:12", "m_persistentStateOffset:8:10",
                                                        "m_stateBlockOffset:12:10", "m_inputs:16:10"}));
    EXPECT_EQ(memberTable<PModifierNetworkDynamicMeshSegment>(),
              (Table{"m_modifierNetwork:0:12", "m_segmentInputGroupStart:8:10", "m_segmentOutputGroupStart:12:10",
                     "m_modifierOutputsAreConsumed:16:10"}));
    EXPECT_EQ(memberTable<PModifierNetwork>().size(), 11u);
    EXPECT_EQ(memberTable<PModifierNetwork>()[6], "m_infoPacket:72:12");
    EXPECT_EQ(memberTable<PMorphModifierWeightsUserDataObject>(), (Table{"m_weights:0:10"}));
    // The array classes have to be findable by name in the global namespace, because the members
    // above are typed with them.
    for (const char* container : {"PArray<PDynamicSegmentDesc>", "PArray<float>", "PArray<PUInt128>"})
        EXPECT_NE(PNamespace::GetGlobalNamespace().getClassDescriptor(container), nullptr) << container;
    const PRenderStreamInput input;
    // A source of -1 stands for a network input, as MorphSetup uses it, so a fresh input is tied
    // to no modifier's output.
    EXPECT_EQ(input.m_source, -1);
    EXPECT_EQ(input.m_stream, -1);
}

// The module's modifiers: a second start stops at the first entry, a stop empties the list and
// stored names no longer resolve.
TEST_F(DynamicGeometry, TheModuleListsTheFourteenModifiersAndUnlistsThemAtStop)
{
    std::vector<std::string> names;
    // The list runs opposite to the entry table: entry 0, Morph22, is found at the end.
    for (PModifier* entry = PModifier::getFirst(); entry; entry = entry->getNext())
        names.push_back(entry->m_name);
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names.front(), "SkinVertexLocal");
    EXPECT_EQ(names.back(), "Morph22");
    // Names are compared with their case, so the lower-case spelling finds nothing.
    EXPECT_EQ(PModifier::find("morph22"), nullptr);

    PUtilityDynamicGeometry module;
    EXPECT_EQ(module.initialize(), Result::AlreadyExists);
    // The list is shared between module objects: this one registered nothing itself, yet its
    // terminate empties the list.
    EXPECT_EQ(module.terminate(), Result::Ok);
    EXPECT_EQ(PModifier::getFirst(), nullptr);
    // The slot starts out non-null, holding its own address, so the null check below proves that a
    // failed lookup clears it.
    void* slot = &slot;
    EXPECT_EQ(getType<PModifier>()->resolveReference(&slot, "Morph22", 8, nullptr), Result::NotFound);
    EXPECT_EQ(slot, nullptr);
    // Unregistering an entry that is no longer listed is accepted, so a stop can be repeated
    // without an error.
    EXPECT_EQ(PModifier::unregisterSemantic(getModifierEntries()[0]), Result::Ok);

    // The checks below need the modifiers back, and registering again after a stop has to work as
    // it did the first time.
    ASSERT_EQ(registerModifiers(), Result::Ok);
    EXPECT_EQ(getType<PModifier>()->resolveReference(&slot, "Morph22", 8, nullptr), Result::Ok);
    EXPECT_EQ(slot, getModifierEntries()[0]);
    const PModifier& skin = *PModifier::find("SkinLocalTangent");
    // The five inputs are position, normal, tangent, weights and bone indices, in the order
    // SkinLocalTangent's code reads them. The last is 4 bytes, one for each of four bones.
    ASSERT_EQ(skin.m_inputs.getCount(), 5u);
    EXPECT_STREQ(skin.m_inputs.m_els[2].m_renderDataType->m_name, "SkinnableTangent");
    EXPECT_EQ(skin.m_inputs.m_els[4].getElementSize(), 4u);
    EXPECT_EQ(skin.m_outputs.getCount(), 3u);
    EXPECT_EQ(PModifier::find("Morph43")->m_inputs.getCount(), 4u);
    // The digits in a morph's name give its inputs and the floats per element: Morph43 has 4
    // inputs and writes 3 floats, which is 12 bytes.
    EXPECT_EQ(PModifier::find("Morph43")->m_outputs.m_els[0].getElementSize(), 12u);
}

TEST_F(DynamicGeometry, TheDynamicMeshLaysOutOneBlockPerStreamGroup)
{
    PRenderDataType* vertex = PGeometry::findBuiltInRenderDataType("Vertex");
    PRenderDataType* normal = PGeometry::findBuiltInRenderDataType("Normal");
    PRenderDataType* st = PGeometry::findBuiltInRenderDataType("ST");
    PRenderDataType* color = PGeometry::findBuiltInRenderDataType("Color");
    struct StreamCase
    {
        uint32_t offset;
        PRenderDataType* type;
        uint8_t dataType;
    };
    // A stream at offset 0 opens a new block. Streams 0 to 2 share a block that ends at 24 + 8 =
    // 32 bytes, streams 3 and 4 share one that ends at 8 + 8 = 16, and the last three have a block
    // each.
    const std::vector<StreamCase> streams = {{0, vertex, 2}, {12, normal, 2}, {24, st, 1}, {0, color, 3}, {8, st, 1},
                                             {0, vertex, 2}, {0, normal, 2}, {0, st, 1}};
    struct Case
    {
        uint32_t start, count;
        std::vector<PRenderDataType*> read;
        uint32_t blocks;
        std::vector<uint32_t> strides; // 0: a null out entry
    };
    // A block is handed out only when the shader reads one of its streams. Reading just the normal
    // yields block 0, whose stride still covers all three of its streams, and leaves block 1's
    // entry null.
    for (const Case& test : {Case{0, 5, {vertex, color}, 2, {32, 16}}, Case{5, 3, {vertex, normal, st}, 3, {12, 12, 8}},
                             Case{0, 5, {normal}, 2, {32, 0}}, Case{5, 3, {}, 3, {0, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << test.start << "+" << test.count << " reading " << test.read.size());
        PModifierNetworkDynamicMesh mesh;
        mesh.m_dynamicStreams.resize(uint32_t(streams.size()));
        for (uint32_t i = 0; i < streams.size(); ++i)
            mesh.m_dynamicStreams.m_els[i] = PVertexStream{{}, streams[i].offset, streams[i].type, streams[i].dataType};
        mesh.m_segments.resize(1);
        mesh.m_segments.m_els[0] = {{}, test.start, test.count, 10, 0};
        EXPECT_EQ(mesh.getSegmentDataBlockCount(0), test.blocks);
        std::vector<PRendering::PShaderStreamDefinition> inputs(test.read.size());
        for (size_t i = 0; i < test.read.size(); ++i)
            inputs[i].m_renderType = test.read[i];
        alignas(16) unsigned char memory[4 * sizeof(PDataBlockGL)];
        // The pattern makes a block that was not constructed stand out, since m_memoryType would
        // not read 2.
        std::memset(memory, 0xEE, sizeof memory);
        PDataBlockGL* out[4] = {};
        ASSERT_EQ(mesh.buildSegmentDataBlocks(inputs.data(), uint32_t(inputs.size()), 0, memory, out), test.blocks);
        for (uint32_t g = 0; g < test.blocks; ++g) {
            auto* block = reinterpret_cast<PDataBlockGL*>(memory) + g;
            EXPECT_EQ(block->m_memoryType, 2) << g; // built in its place, read or not
            if (test.strides[g] == 0) {
                EXPECT_EQ(out[g], nullptr) << g;
                continue;
            }
            ASSERT_EQ(out[g], block) << g;
            EXPECT_EQ(block->m_stride, test.strides[g]) << g;
            EXPECT_EQ(block->m_elementCount, 10u);
            // Ten elements at the block's stride, so 320 bytes for the first block of the
            // five-stream segment.
            EXPECT_EQ(block->m_dataSize, 10 * test.strides[g]);
            EXPECT_EQ(block->m_mapState, PGeometry::PDataBlockBase::kMapDynamic);
            // A block borrows its stretch of the mesh's stream array and does not copy it. In the
            // five-stream segment block 1 begins at stream 3; in the three-stream segment block g
            // begins at stream g.
            EXPECT_EQ(block->m_streams.m_els, mesh.m_dynamicStreams.m_els + test.start + (g == 1 && test.count == 5 ? 3 : g));
            EXPECT_EQ(mesh.getSegmentBlockStride(0, g), test.strides[g]);
        }
    }
}

// A draw's records: the vertex blocks rounded up to 16 bytes, then the index block when the
// segment has indices, 16-bit for a negative count and 32-bit for a positive one.
TEST_F(DynamicGeometry, ASegmentsIndexCountGivesItsDrawAnIndexBlockAfterTheVertexBlocks)
{
    struct Case
    {
        int32_t indexCount;
        uint32_t elements, bytes;
        uint8_t type;
    };
    // Six 16-bit indices take 12 bytes and six 32-bit ones take 24. The sign selects only the
    // width, and the element count is positive in both cases.
    for (const Case& test : {Case{-6, 6, 12, 12}, Case{6, 6, 24, 8}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(test.indexCount);
        PModifierNetworkDynamicMesh mesh;
        mesh.m_dynamicStreams.resize(2);
        mesh.m_dynamicStreams.m_els[0] = PVertexStream{{}, 0, PGeometry::findBuiltInRenderDataType("Vertex"), 2};
        mesh.m_dynamicStreams.m_els[1] = PVertexStream{{}, 0, PGeometry::findBuiltInRenderDataType("Normal"), 2};
        mesh.m_segments.resize(1);
        mesh.m_segments.m_els[0] = {{}, 0, 2, 4, test.indexCount};
        // Adding 15 and clearing the low four bits rounds up to a multiple of 16: 100 would become
        // 112, and 96 would stay 96.
        const uint32_t vertexBytes = (2 * sizeof(PDataBlockGL) + 15) & ~15u;
        EXPECT_EQ(mesh.getSegmentRecordSize(0), vertexBytes + (test.indexCount ? sizeof(PIndexDataBlockGL) : 0));
        alignas(16) unsigned char memory[3 * sizeof(PDataBlockGL) + sizeof(PIndexDataBlockGL)];
        // The function is given the start of the draw's records and finds the index block's place
        // itself, so the vertex blocks need not have been built.
        PIndexDataBlockGL* indices = mesh.buildSegmentIndexBlock(0, memory);
        if (!test.indexCount) {
            EXPECT_EQ(indices, nullptr);
            continue;
        }
        ASSERT_EQ(reinterpret_cast<unsigned char*>(indices), memory + vertexBytes);
        EXPECT_EQ(indices->m_elementCount, test.elements);
        EXPECT_EQ(indices->m_dataSize, test.bytes);
        EXPECT_EQ(indices->m_type, test.type);
        EXPECT_EQ(indices->m_mapState, PGeometry::PDataBlockBase::kMapDynamic);
    }
}

TEST_F(DynamicGeometry, ThePacketReportsItsRecordRunsExceptToTheDeletingVisitor)
{
    struct Run
    {
        ptrdiff_t at;
        uint32_t count;
        PType* type;
    };
    // Notes each run as a distance from the packet's start, so `base` has to be set before the
    // visit.
    struct Recorder final : PIChildClassVisitor
    {
        void visitChild(void* address, uint32_t count, PType* type, uint32_t) override
        {
            runs.push_back({static_cast<unsigned char*>(address) - base, count, type});
        }
        unsigned char* base;
        std::vector<Run> runs;
    };
    struct Case
    {
        uint32_t codes, instances;
        uint16_t in, out;
        std::vector<std::pair<ptrdiff_t, uint32_t>> runs;
    };
    // The runs follow the 32-byte header without gaps: two codes of 48 bytes put the instance at
    // 128, and its 32 bytes put the buffers at 160. Inputs and outputs form one run, 1 + 2 = 3,
    // and an empty run is not reported.
    for (const Case& test : {Case{0, 0, 0, 0, {}}, Case{0, 0, 3, 0, {{32, 3}}},
                             Case{2, 1, 1, 2, {{32, 2}, {32 + 96, 1}, {32 + 96 + 32, 3}}}}) {
        PacketBlock packet(test.codes, test.instances, test.in, test.out);
        Recorder recorder;
        recorder.base = reinterpret_cast<unsigned char*>(&packet.header);
        getClassDescriptor<Packet>()->visitChildren(&packet.header, recorder);
        ASSERT_EQ(recorder.runs.size(), test.runs.size());
        for (size_t i = 0; i < test.runs.size(); ++i) {
            EXPECT_EQ(recorder.runs[i].at, test.runs[i].first);
            EXPECT_EQ(recorder.runs[i].count, test.runs[i].second);
        }
        // The records lie inside the packet's own memory. A visitor that deletes children must not
        // be shown them, or it would free addresses that were not allocated on their own.
        PInternal::PDeleteChildrenVisitor deleter;
        getClassDescriptor<Packet>()->visitChildren(&packet.header, deleter); // nothing to see: no crash
    }
}

TEST_F(DynamicGeometry, ACopiedNetworkOwnsCopiesOfBorrowedArrays)
{
    PRenderStreamInput inputs[2] = {{{}, -1, 1}, {{}, 0, 0}};
    PModifierAndInputs modifiers[1];
    modifiers[0].m_inputs.setExternalStorage(inputs, 2);
    PModifierNetworkBuffer buffers[2];
    buffers[1].m_info = 7;
    int32_t sources[1] = {3};
    PModifierNetwork network;
    network.m_modifiers.setExternalStorage(modifiers, 1);
    network.m_inputs.setExternalStorage(buffers, 2);
    // Inputs and outputs borrow the same two buffers, which is allowed because borrowed storage is
    // not freed by either array.
    network.m_outputs.setExternalStorage(buffers, 1);
    network.m_inputElementCountSources.setExternalStorage(sources, 1);
    PacketBlock packet(0, 0, 0, 0);
    network.m_infoPacket = &packet.header;
    {
        PModifierNetwork copy(network);
        // The packet is the exception to the deep copy: both networks point to the same one, so it
        // has to outlive them both.
        EXPECT_EQ(copy.m_infoPacket, &packet.header);
        EXPECT_NE(copy.m_modifiers.m_els, modifiers);
        EXPECT_EQ(copy.m_modifiers.m_count & kArrayNotOwned, 0u);
        // The copy goes down a level: the input list inside the modifier is copied as well, not
        // just the modifier record that holds it.
        EXPECT_NE(copy.m_modifiers.m_els[0].m_inputs.m_els, inputs);
        EXPECT_EQ(copy.m_modifiers.m_els[0].m_inputs.m_els[0].m_stream, 1);
        EXPECT_EQ(copy.m_inputs.m_els[1].m_info, 7u);
        EXPECT_EQ(copy.m_inputElementCountSources.m_els[0], 3);
    } // the copy frees its own storage; the borrowed arrays stay (checked by the sanitizers)
    // Copying does not take over or replace the source's borrowed storage.
    EXPECT_EQ(network.m_modifiers.m_els, modifiers);
}

// Native job layout: 8-byte pointers, the fixed fields take 64 bytes, output pointers 8 each.
TEST_F(DynamicGeometry, AJobIsSizedAndLaidOutFromItsModifiersStates)
{
    g_stateSizes[0] = 100;
    g_stateSizes[1] = 0;
    g_stateSizes[2] = 64;
    Chain chain({&g_m0, &g_m1, &g_m2}, 2);
    PModifierNetworkInstance instance;
    instance.m_persistentState.resize(2);
    // The context starts with index 9, which belongs to no modifier here, so the state functions
    // see the right index only if the network sets it for each call.
    PModifierNetworkJobContext context{nullptr, nullptr, &instance, 9};
    chain.network.m_totalPersistentStateSize = 0x12345;
    // The fixed 64 bytes and eight 2-byte state offsets make 80. State 0 takes 100 bytes, ending
    // at 180 and rounded up to 192; state 1 takes none; state 2 runs from 192 to 256. Two 8-byte
    // output pointers bring the total to 272.
    EXPECT_EQ(chain.network.getJobSize(context), 272u);
    JobBlock block;
    PModifierNetworkJob* job = block.job();
    ASSERT_EQ(chain.network.initialiseJob(job, context), Result::Ok);
    EXPECT_EQ(job->m_packet, &chain.packet.header);
    EXPECT_EQ(job->m_packetSize, uint16_t(chain.packet.header.m_size));
    // The input table is not part of job setup; it is bound later, when the segment is processed.
    EXPECT_EQ(job->m_inputTable, nullptr);
    EXPECT_EQ(job->m_inputTableSize, 0);
    EXPECT_EQ(job->m_persistentStateBase, reinterpret_cast<uint8_t*>(instance.m_persistentState.m_els));
    // The job keeps the size in 16 bits, so 0x12345 is stored as 0x2345.
    EXPECT_EQ(job->m_persistentStateSize, 0x2345);
    EXPECT_EQ(job->m_busyWord, &block.block()->m_busy);
    const std::vector<uint16_t> offsets(job->stateOffsets(), job->stateOffsets() + 8);
    // A state of size 0 still has an entry, equal to the next state's offset. The list is filled
    // up to eight entries with 0xFFFF so that the states start on a 16-byte boundary.
    EXPECT_EQ(offsets, (std::vector<uint16_t>{80, 192, 192, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(job->payload()[80], 0x40);
    EXPECT_EQ(job->payload()[192], 0x42);
    EXPECT_EQ(job->m_outputTableOffset, 256);
    // The output pointers start as null, and an output left null stays a temporary when the job
    // runs.
    EXPECT_EQ(job->outputTable()[0], nullptr);
    EXPECT_EQ(job->outputTable()[1], nullptr);

    Chain empty({}, 0);
    PModifierNetworkJobContext noInstance{nullptr, nullptr, nullptr, 0};
    // Without modifiers there is no offset list to pad, so the output table's offset is directly
    // behind the 64 fixed bytes.
    EXPECT_EQ(empty.network.getJobSize(noInstance), 64u);
    JobBlock emptyBlock;
    empty.network.initialiseJob(emptyBlock.job(), noInstance);
    EXPECT_EQ(emptyBlock.job()->m_outputTableOffset, 64);
    EXPECT_EQ(emptyBlock.job()->m_persistentStateBase, nullptr);
    EXPECT_EQ(emptyBlock.job()->m_persistentStateSize, 0);
    EXPECT_EQ(emptyBlock.job()->stateOffsets()[0], 0xCDCD); // no entry, no padding
}

TEST_F(DynamicGeometry, ChunksFillTheScratchBlockCountingInputsAndOutputsTwice)
{
    EXPECT_EQ(getJobChunkLength(0, 68), 1920u);
    EXPECT_EQ(getJobChunkLength(24, 68), 1632u);
    EXPECT_EQ(getJobChunkLength(0, 36), 3640u);
    EXPECT_EQ(getJobChunkLength(0, 16384), 8u);
    // With no bytes per element the divisor is taken as 1, which avoids a division by zero.
    EXPECT_EQ(getJobChunkLength(0, 0), 262144u);
    // 262144 / 32769 is just below 8, and rounding down to a multiple of eight leaves nothing. A
    // result of 0 means that the job cannot run.
    EXPECT_EQ(getJobChunkLength(32769, 0), 0u);
}

TEST_F(DynamicGeometry, AJobRunsEveryModifierOfAChunkBeforeTheNextAndCopiesItsOutputs)
{
    g_stateSizes[0] = g_stateSizes[1] = 0;
    Chain chain({&g_m0, &g_m1}, 2);
    chain.packet.setSizes({64, 4, 4}); // input 64 bytes (read as floats), a temporary, an output
    std::vector<float> input(4000 * 16);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(i);
    // One extra element behind the output shows whether the job writes past element 3999.
    std::vector<float> output(4000 + 1, -1.0f);
    const uint8_t* inputs[1] = {reinterpret_cast<const uint8_t*>(input.data())};
    PModifierNetworkJobContext context{nullptr, nullptr, nullptr, 0};
    JobBlock block;
    PModifierNetworkJob* job = block.job();
    chain.network.initialiseJob(job, context);
    job->m_inputTable = inputs;
    // Only output 1 gets a destination. Output 0 stays null and serves as the temporary between
    // the two modifiers.
    job->outputTable()[1] = reinterpret_cast<uint8_t*>(output.data());
    job->m_elementCount = 4000;
    uint32_t completion = 99;
    job->m_completionWord = &completion;
    job->m_completionValue = 7;
    g_calls.clear();
    // S_io = 64 + 4, S_tmp = 4: 262144 / 140 = 1872 elements a chunk.
    EXPECT_EQ(runModifierNetworkJob(job), job);
    ASSERT_EQ(g_calls.size(), 6u);
    // Two full chunks of 1872 leave 4000 - 3744 = 256 elements, and each chunk goes through both
    // modifiers before the next one starts.
    const std::vector<uint32_t> counts = {1872, 1872, 1872, 1872, 256, 256};
    for (size_t i = 0; i < g_calls.size(); ++i) {
        EXPECT_EQ(g_calls[i].modifier, i % 2 ? "m1" : "m0") << i;
        EXPECT_EQ(g_calls[i].count, counts[i]) << i;
        EXPECT_EQ(g_calls[i].persistentSecondWord, 0u);
    }
    // The second modifier reads the first one's staging area of the same chunk.
    EXPECT_EQ(g_calls[1].input0, g_calls[0].output0);
    // Network inputs are read in place, not staged: the first chunk's pointer is the caller's
    // array, and the next one is 1872 elements of 64 bytes further on.
    EXPECT_EQ(g_calls[0].input0, input.data());
    EXPECT_EQ(g_calls[2].input0, input.data() + 1872 * 16);
    // The test code reads the first floats of each chunk's input: element e of chunk c reads
    // input[16 x c x 1872 + e]; the output is that + 1 + 2.
    EXPECT_EQ(output[0], 3.0f);
    // Element 3999 is element 255 of the third chunk, whose input starts at float 3744 x 16. The
    // sum 60162 is small enough for a float to hold exactly.
    EXPECT_EQ(output[3999], float(3744 * 16 + 255) + 3.0f);
    EXPECT_EQ(output[4000], -1.0f);
    EXPECT_EQ(job->outputTable()[1], reinterpret_cast<uint8_t*>(output.data())); // the job is left as bound
    EXPECT_EQ(completion, 7u);
    EXPECT_EQ(block.block()->m_busy.load(), 0u);
}

TEST_F(DynamicGeometry, AJobOfNoElementsOrThatCannotRunStillCompletes)
{
    struct Case
    {
        uint32_t elements;
        uint16_t temporarySize;
        bool hasPacket;
        const char* line; // null: runs without a line
    };
    // In the second case the unbound output is a temporary of 32765 bytes. With the 4-byte input
    // counted twice, an element needs 32773 bytes, fewer than eight elements fit, and the chunk
    // length is 0.
    for (const Case& test : {Case{0, 4, true, nullptr}, Case{10, 32769 - 4, true, "one element's buffers"},
                             Case{10, 4, false, "no info packet"}}) {
        SCOPED_TRACE(test.elements);
        Chain chain({&g_m0}, 1);
        chain.packet.setSizes({4, test.temporarySize});
        float input[10] = {};
        const uint8_t* inputs[1] = {reinterpret_cast<const uint8_t*>(input)};
        PModifierNetworkJobContext context{nullptr, nullptr, nullptr, 0};
        JobBlock block;
        chain.network.initialiseJob(block.job(), context);
        block.job()->m_inputTable = inputs;
        block.job()->m_elementCount = test.elements;
        uint32_t completion = 5;
        block.job()->m_completionWord = &completion;
        block.job()->m_completionValue = 6;
        // The packet is taken away only after initialiseJob, which stores it in the job.
        if (!test.hasPacket)
            block.job()->m_packet = nullptr;
        g_calls.clear();
        vtest::LogCapture log;
        runModifierNetworkJob(block.job());
        EXPECT_TRUE(g_calls.empty());
        // Completion is written and the block released even though no modifier ran. Otherwise a
        // draw waiting for this job would wait forever.
        EXPECT_EQ(completion, 6u);
        EXPECT_EQ(block.block()->m_busy.load(), 0u);
        if (test.line) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].first, MessageError);
            EXPECT_NE(log.lines[0].second.find(test.line), std::string::npos) << log.lines[0].second;
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

namespace {

// A morph network instance: modifier 0 runs the named morph entry over network inputs whose
// buffers carry the given weight slots.
struct MorphSetup
{
    // slots[k] becomes the weight slot of network input k. sources[k] says where the modifier's
    // input k comes from: -1 for the network input, which is also the default when the list is
    // short.
    MorphSetup(const char* name, std::vector<uint32_t> slots, std::vector<int32_t> sources = {})
    {
        modifier = PModifier::find(name);
        const uint32_t n = uint32_t(slots.size());
        network.m_modifiers.resize(1);
        network.m_modifiers.m_els[0].m_modifier = modifier;
        network.m_modifiers.m_els[0].m_inputs.resize(n);
        network.m_inputs.resize(n);
        for (uint32_t k = 0; k < n; ++k) {
            network.m_inputs.m_els[k].m_info = slots[k];
            network.m_modifiers.m_els[0].m_inputs.m_els[k] = {{}, k < sources.size() ? sources[k] : -1, int32_t(k)};
        }
        instance.m_modifierNetwork = &network;
    }
    std::vector<float> weights(PMorphModifierWeightsUserDataObject* user)
    {
        instance.m_modifierUserData.resize(1);
        instance.m_modifierUserData.m_els[0] = user;
        PModifierNetworkJobContext context{nullptr, nullptr, &instance, 0};
        // Four floats are room enough for the largest morph used here, and the list is cut down to
        // the modifier's real input count afterwards.
        std::vector<float> state(4, -1.0f);
        // The size is asked for with a null destination first, and must equal the size reported
        // when the weights are written.
        EXPECT_EQ(morphInitialiseState(nullptr, &context), 4 * modifier->m_inputs.getCount());
        EXPECT_EQ(morphInitialiseState(state.data(), &context), 4 * modifier->m_inputs.getCount());
        state.resize(modifier->m_inputs.getCount());
        return state;
    }
    PModifier* modifier;
    PModifierNetwork network;
    PModifierNetworkInstance instance;
};

// Compares floats by their bits: a NaN is unequal to itself under ==, and == would also hide the
// difference between 0 and -0.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

} // namespace

TEST_F(DynamicGeometry, MorphWeightsComeFromTheUserObjectBySlot)
{
    PMorphModifierWeightsUserDataObject user;
    user.m_weights.resize(3);
    user.m_weights.m_els[0] = 0.5f;
    user.m_weights.m_els[1] = 0.25f;
    user.m_weights.m_els[2] = 2.0f;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> slots;
        std::vector<int32_t> sources;
        bool withUser;
        std::vector<float> weights;
    };
    // A weight is looked up by slot: slots 2, 0, 9 and 1 give 2, 0.5, 0 and 0.25, since slot 9 is
    // past the three weights. An input that is not a network input gets 1, as do all inputs when
    // there is no user object.
    for (const Case& test : {Case{"Morph42", {2, 0, 9, 1}, {}, true, {2.0f, 0.5f, 0.0f, 0.25f}},
                             Case{"Morph33", {0, 1, 2}, {-1, 0, 3}, true, {0.5f, 1.0f, 1.0f}},
                             Case{"Morph24", {0, 1}, {}, false, {1.0f, 1.0f}}}) {
        SCOPED_TRACE(test.name);
        MorphSetup setup(test.name, test.slots, test.sources);
        EXPECT_EQ(setup.weights(test.withUser ? &user : nullptr), test.weights);
    }
    // No network instance, no network, or an index past the modifiers: no state at all.
    PModifierNetworkJobContext none{nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(morphInitialiseState(nullptr, &none), 0u);
    PModifierNetworkInstance lone;
    PModifierNetworkJobContext noNetwork{nullptr, nullptr, &lone, 0};
    EXPECT_EQ(morphInitialiseState(nullptr, &noNetwork), 0u);
    MorphSetup setup("Morph22", {0, 1});
    // The network has one modifier, so index 1 is the first one past it.
    PModifierNetworkJobContext past{nullptr, nullptr, &setup.instance, 1};
    EXPECT_EQ(morphInitialiseState(nullptr, &past), 0u);
}

TEST_F(DynamicGeometry, MorphCodeBlendsTheTargetsWithNonZeroWeightInOrder)
{
    // A NaN with a payload, so a copied value can be told from one that was computed.
    const float nan = std::nanf("0x5");
    const float t[4][6] = {{1, 2, 3, 4, 5, nan},
                           {10, 20, 30, 40, 50, 60},
                           {100, 200, 300, 400, 500, 600},
                           {1000, 2000, 3000, 4000, 5000, 6000}};
    const void* inputs[4] = {t[0], t[1], t[2], t[3]};
    struct Case
    {
        std::vector<float> weights;
        std::vector<float> expected; // of the first five floats
    };
    // For weights 0, 0.5, 0 and 0.25 the first float is 0.5 x 10 + 0.25 x 1000 = 255. With every
    // weight zero, -0 included, the output is written as zeros and not left as it was.
    for (const Case& test : {Case{{0, 0, -0.0f, 0}, {0, 0, 0, 0, 0}}, Case{{0, 0.5f, 0, 0.25f}, {255, 510, 765, 1020, 1275}},
                             Case{{1, 1, 1, 1}, {1111, 2222, 3333, 4444, 5555}}, Case{{0, 0, 2, 0}, {200, 400, 600, 800, 1000}},
                             Case{{1, 0, 0, 0}, {1, 2, 3, 4, 5}}, Case{{0.5f, 0.5f, 1, 0}, {105.5f, 211, 316.5f, 422, 527.5f}}}) {
        float output[7];
        std::fill(std::begin(output), std::end(output), -7.0f);
        void* outputs[1] = {output};
        // The weights are passed as the modifier's state, the first argument. Three elements of
        // two floats fill output[0] to output[5], and output[6] is the guard.
        getModifierEntries()[2]->m_code(test.weights.data(), 3, inputs, outputs, nullptr); // "Morph42": 3 x 2 floats
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(output[f], test.expected[f]) << f;
        EXPECT_EQ(output[6], -7.0f);
        if (test.weights[0] == 1.0f && test.weights[1] == 0.0f) {
            EXPECT_EQ(bitsOf(output[5]), bitsOf(nan)); // a bit-for-bit copy
        }
    }
    // 0.5 x t1 + 0.25 x t3 in that order, as one rounding each.
    const float w[2] = {0.1f, 0.7f};
    const float* s[2] = {t[1], t[3]};
    float blended[6];
    morphBlend2(w, s, 6, blended);
    EXPECT_EQ(bitsOf(blended[1]), bitsOf(0.1f * 20.0f + 0.7f * 2000.0f));
    float untouched = -7.0f;
    void* outputs[1] = {&untouched};
    const float ones[4] = {1, 1, 1, 1};
    // An element count of 0 must leave the output alone, even though weights and inputs are
    // present.
    getModifierEntries()[8]->m_code(ones, 0, inputs, outputs, nullptr);
    EXPECT_EQ(untouched, -7.0f);
}

namespace {

// A mesh instance drawing one segment with two bones, and the pose of the draw.
struct SkinSetup
{
    SkinSetup()
    {
        mesh.m_skeletonMatrices.resize(2);
        mesh.m_defaultPose.resize(2);
        segment.m_skinBones.resize(2);
        // The two index lists are crossed on purpose: bone 0 takes hierarchy 1 with skeleton 0,
        // and bone 1 the reverse. Mixing up the two indices would change the palette.
        segment.m_skinBones.m_els[0] = remap(1, 0);
        segment.m_skinBones.m_els[1] = remap(0, 1);
        meshInstance.m_mesh = &mesh;
        // Skeleton: bone 0 scales by 2, bone 1 is the identity.
        mesh.m_skeletonMatrices.m_els[0] = matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
        mesh.m_skeletonMatrices.m_els[1] = identity();
        // Pose (after the local-to-world matrix): hierarchy 0 moves by (1, 2, 3), hierarchy 1
        // turns x into y.
        pose[0] = identity();
        pose[1] = matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
        pose[2] = matrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        draw = {0, &meshInstance, pose + 1, &segment};
    }
    static PGeometry::PSkinBoneRemap remap(uint16_t hierarchy, uint16_t skeleton)
    {
        PGeometry::PSkinBoneRemap r;
        r.m_hierarchyMatrixIndex = hierarchy;
        r.m_skeletonMatrixIndex = skeleton;
        return r;
    }
    static PMatrix4 matrix(std::initializer_list<float> columns)
    {
        // Elements are stored column by column, so the last four numbers of a list are the
        // translation column.
        PMatrix4 m;
        std::copy(columns.begin(), columns.end(), m.m_elements);
        return m;
    }
    static PMatrix4 identity() { return matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}); }
    std::vector<float> palette(bool local)
    {
        PModifierNetworkJobContext context{&draw, nullptr, nullptr, 0};
        auto initialise = local ? skinInitialiseStateLocal : skinInitialiseStateWorld;
        // Two bones of one 64-byte matrix each make 128 bytes, reported the same with and without
        // a destination.
        EXPECT_EQ(initialise(nullptr, &context), 128u);
        alignas(16) float state[32];
        EXPECT_EQ(initialise(state, &context), 128u);
        return {state, state + 32};
    }

    PGeometry::PMesh mesh;
    PGeometry::PMeshSegment segment;
    PRendering::PMeshInstance meshInstance{nullptr};
    alignas(16) PMatrix4 pose[3];
    PRendering::PSegmentRenderContext draw;
};

} // namespace

TEST_F(DynamicGeometry, SkinPalettesJoinThePoseToTheSkeletonPerSkinBone)
{
    SkinSetup setup;
    // The skeleton matrix is applied first: x is scaled to 2 and then turned into y, so the first
    // column is (0, 2, 0).
    const std::vector<float> world = setup.palette(false);
    // Bone 0: hierarchy 1 (the turn) x skeleton 0 (scale 2); bone 1: the move x identity.
    EXPECT_EQ(std::vector<float>(world.begin(), world.begin() + 16),
              (std::vector<float>{0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(world.begin() + 16, world.end()),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    // Without a local-to-world matrix (the identity before the pose) local equals world.
    EXPECT_EQ(setup.palette(true), world);
    // Placed at (10, 0, 0): the local palette takes that back out.
    setup.pose[0] = SkinSetup::matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
    const std::vector<float> local = setup.palette(true);
    // Element 28 is the x translation of the second matrix, 16 + 12. The move of 1 less the
    // placement of 10 leaves -9, while y is unaffected.
    EXPECT_EQ(local[28], 1.0f - 10.0f);
    EXPECT_EQ(local[29], 2.0f);
    // A segment without skin bones needs no palette, so the state size is 0.
    setup.segment.m_skinBones.reset();
    PModifierNetworkJobContext context{&setup.draw, nullptr, nullptr, 0};
    EXPECT_EQ(skinInitialiseStateWorld(nullptr, &context), 0u);
}

TEST_F(DynamicGeometry, SkinCodeBlendsFourBonesAndTurnsDirectionsByTheFirst)
{
    alignas(16) float palette[32] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1,  // turn and scale
                                     1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}; // move
    struct Element
    {
        float p[3], n[3], t[3], w[4];
        uint8_t i[4];
    };
    // Positions follow the weights without normalising them: (1, 1, 1) moved to (2, 3, 4) becomes
    // (4, 6, 8) when the weights sum to 2. Normals and tangents use only the first bone index and
    // ignore its weight, so the third element's normal is turned and scaled by bone 0 although
    // that bone weighs 0.
    const Element elements[3] = {
        {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {0.25f, 0.25f, 0.25f, 0.25f}, {1, 1, 1, 1}}, // one bone, weights sum 1
        {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}},     // weights sum 2
        {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 1}},                 // weight 0 on bone 0
    };
    const float expected[3][3][3] = {{{2, 3, 4}, {1, 0, 0}, {0, 0, 1}},
                                     {{4, 6, 8}, {1, 0, 0}, {0, 1, 0}},
                                     {{2, 2, 3}, {0, 2, 0}, {0, 2, 0}}};
    // The counts lie below, at and above four, so an element mishandled at the end of a run would
    // show. The three test elements repeat as needed.
    for (uint32_t count : {1u, 2u, 3u, 4u, 5u, 8u}) {
        SCOPED_TRACE(count);
        std::vector<float> p, n, t, w;
        std::vector<uint8_t> idx;
        for (uint32_t e = 0; e < count; ++e) {
            const Element& el = elements[e % 3];
            p.insert(p.end(), el.p, el.p + 3);
            n.insert(n.end(), el.n, el.n + 3);
            t.insert(t.end(), el.t, el.t + 3);
            w.insert(w.end(), el.w, el.w + 4);
            idx.insert(idx.end(), el.i, el.i + 4);
        }
        // Guards after every output.
        std::vector<float> out[3];
        for (auto& o : out)
            o.assign(3 * count + 4, -9.0f);
        const void* tangentInputs[5] = {p.data(), n.data(), t.data(), w.data(), idx.data()};
        void* outputs[3] = {out[0].data(), out[1].data(), out[2].data()};
        getModifierEntries()[11]->m_code(palette, count, tangentInputs, outputs, nullptr); // "SkinLocalTangent"
        for (uint32_t e = 0; e < count; ++e)
            for (int s = 0; s < 3; ++s)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(out[s][3 * e + c], expected[e % 3][s][c]) << e << " " << s << " " << c;
        for (auto& o : out)
            for (uint32_t g = 3 * count; g < o.size(); ++g)
                EXPECT_EQ(o[g], -9.0f);
        // The other codes write the same positions and normals.
        std::vector<float> position(3 * count + 4, -9.0f), normal(3 * count + 4, -9.0f);
        // Without tangents the weights and indices move up one place, so the input order differs
        // between the three codes.
        const void* skinInputs[4] = {p.data(), n.data(), w.data(), idx.data()};
        void* skinOutputs[2] = {position.data(), normal.data()};
        skinCode(palette, count, skinInputs, skinOutputs, nullptr);
        EXPECT_EQ(position, out[0]);
        EXPECT_EQ(normal, out[1]);
        std::vector<float> vertexOnly(3 * count + 4, -9.0f);
        const void* vertexInputs[3] = {p.data(), w.data(), idx.data()};
        void* vertexOutputs[1] = {vertexOnly.data()};
        skinCodeVertex(palette, count, vertexInputs, vertexOutputs, nullptr);
        EXPECT_EQ(vertexOnly, out[0]);
    }
}

namespace {

// A dynamic mesh of one segment whose network blends two float3 network inputs ("Morph23")
// into one output that lands in block 0 of the segment (its one stream, float3 at offset 0).
struct MorphMesh
{
    // Sets up the mesh, its network and the packet, all pointing into this object, so it must not
    // move after construction. An outputBlock of -1 leaves the output without a block.
    explicit MorphMesh(int32_t outputBlock = 0) : packet(1, 1, 2, 1)
    {
        PModifier* morph = PModifier::find("Morph23");
        packet.code(0).m_modifier = morph;
        packet.code(0).m_inputCount = 2;
        packet.code(0).m_outputCount = 1;
        packet.instance(0).m_codeIndex = 0;
        packet.instance(0).m_persistentStateOffset = 0;
        // Buffers 0 and 1 are the two network inputs, and buffer 2 is the output.
        packet.instance(0).m_inputOutputIndices[0] = 0;
        packet.instance(0).m_inputOutputIndices[1] = 1;
        packet.instance(0).m_inputOutputIndices[2] = 2;
        packet.setSizes({12, 12, 12});
        network.m_infoPacket = &packet.header;
        network.m_modifiers.resize(1);
        network.m_modifiers.m_els[0].m_modifier = morph;
        network.m_inputs.resize(2);
        network.m_outputs.resize(1);

        mesh.m_dynamicStreams.resize(1);
        mesh.m_dynamicStreams.m_els[0] = PVertexStream{{}, 0, PGeometry::findBuiltInRenderDataType("Vertex"), 2};
        mesh.m_segments.resize(1);
        // One stream starting at stream 0, three elements and no indices.
        mesh.m_segments.m_els[0] = {{}, 0, 1, 3, 0};
        mesh.m_modifierNetworkInputs.resize(2);
        mesh.m_modifierNetworkInputs.m_els[0] = reinterpret_cast<uint8_t*>(a);
        mesh.m_modifierNetworkInputs.m_els[1] = reinterpret_cast<uint8_t*>(b);
        mesh.m_modifierNetworkOutputs.resize(1);
        mesh.m_modifierNetworkOutputs.m_els[0] = outputBlock;
        mesh.m_segmentInputs.resize(1);
        mesh.m_segmentInputs.m_els[0].m_modifierNetwork = &network;
        // The mapped data is where a bound output is written, so the blended positions arrive
        // directly in `out`.
        block.m_mappedData = reinterpret_cast<uint8_t*>(out);
    }
    // The job of a draw, as the renderer would record it.
    // Its instance, made by the mesh, has no network instances.
    PModifierNetworkJob* recordJob(JobBlock& jobBlock)
    {
        // The instance may end with this function because the weights are written into the job's
        // own state during setup. It has no network instance, so both weights are 1.
        PRendering::PModifierNetworkDynamicMeshInstance instance(&mesh);
        const PRendering::PSegmentRenderContext draw{};
        PModifierNetworkJobContext context{&draw, &instance, nullptr, 0};
        EXPECT_EQ(mesh.getSegmentJobSize(0, context), 80u + 16u + 8u); // one offset, two weights, one output
        EXPECT_EQ(mesh.initialiseSegmentJob(0, context, jobBlock.job()), Result::Ok);
        return jobBlock.job();
    }

    PacketBlock packet;
    PModifierNetwork network;
    PModifierNetworkDynamicMesh mesh;
    float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    float b[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    float out[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    PDataBlockGL block;
};

} // namespace

TEST_F(DynamicGeometry, ASegmentJobBindsTheMeshDataRunsAtOnceAndNeedsNoWait)
{
    MorphMesh setup;
    JobBlock jobBlock;
    PModifierNetworkJob* job = setup.recordJob(jobBlock);
    PDataBlockGL* blocks[1] = {&setup.block};
    // The call binds the inputs and the block's memory, runs the job and returns it. With both
    // weights 1 the first float is 1 + 10 = 11.
    EXPECT_EQ(setup.mesh.processSegment(0, job, blocks, nullptr), job);
    // The synchronous path uses the job's own element count as its completion word: it holds 3
    // while the job runs and is set to 0 when the job is done.
    EXPECT_EQ(job->m_elementCount, 0u); // the completion
    EXPECT_EQ(job->m_completionWord, &job->m_elementCount);
    EXPECT_EQ(job->m_inputTableSize, 16); // two 8-byte pointers
    EXPECT_EQ(job->m_inputTable, setup.mesh.m_modifierNetworkInputs.m_els);
    EXPECT_EQ(jobBlock.block()->m_busy.load(), 0u);
    EXPECT_EQ(std::vector<float>(setup.out, setup.out + 10),
              (std::vector<float>{11, 22, 33, 44, 55, 66, 77, 88, 99, -1}));
    // The count is raised by hand, as if the block had been claimed again, to show that
    // waitForSegment itself releases it once the job's completion is reached.
    jobBlock.block()->m_busy.store(1);
    setup.mesh.waitForSegment(job);
    EXPECT_EQ(jobBlock.block()->m_busy.load(), 0u);
    setup.mesh.waitForSegment(nullptr);

    // Asynchronously: the caller's word receives the caller's value.
    JobBlock second;
    uint32_t done = 0;
    setup.mesh.processSegmentAsync(0, setup.recordJob(second), blocks, nullptr, {&done, 3});
    EXPECT_EQ(done, 3u);
    // With the caller's own completion word in use, the element count is not overwritten and still
    // holds the three elements.
    EXPECT_EQ(second.job()->m_elementCount, 3u);
    setup.mesh.waitForSegment(second.job());

    // A segment without a network, or past the bindings, leaves the job alone.
    EXPECT_EQ(setup.mesh.processSegment(1, second.job(), blocks, nullptr), nullptr);
    setup.mesh.m_segmentInputs.m_els[0].m_modifierNetwork = nullptr;
    // The context may be empty here, because a segment without a network reports size 0 before
    // anything in it is needed.
    PModifierNetworkJobContext context{nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(setup.mesh.getSegmentJobSize(0, context), 0u);
    EXPECT_EQ(setup.mesh.processSegment(0, second.job(), blocks, nullptr), nullptr);
}

TEST_F(DynamicGeometry, OutputsWithoutABlockStayTemporaries)
{
    // A block index of -1 and a null block pointer have the same effect: the job still runs and
    // completes, but its result stays in the scratch memory.
    for (bool nullBlock : {false, true}) {
        MorphMesh setup(nullBlock ? 0 : -1);
        JobBlock jobBlock;
        PDataBlockGL* blocks[1] = {nullBlock ? nullptr : &setup.block};
        EXPECT_EQ(setup.mesh.processSegment(0, setup.recordJob(jobBlock), blocks, nullptr), jobBlock.job());
        EXPECT_EQ(setup.out[0], -1.0f);
        EXPECT_EQ(jobBlock.block()->m_busy.load(), 0u);
    }
}

TEST_F(DynamicGeometry, InstancesAnswerTheirUserDataAndAreMadeInTheCluster)
{
    PModifierNetworkInstance instance;
    PMorphModifierWeightsUserDataObject weights;
    instance.m_modifierUserData.resize(2);
    instance.m_modifierUserData.m_els[1] = &weights;
    EXPECT_EQ(instance.getModifierUserData(0), nullptr);
    EXPECT_EQ(instance.getModifierUserData(1), &weights);
    // Index 2 is past the two entries and reads as null, the same answer as the empty entry 0.
    EXPECT_EQ(instance.getModifierUserData(2), nullptr);

    PModifierNetworkDynamicMesh mesh;
    PRendering::PModifierNetworkDynamicMeshInstance existing(&mesh);
    PCluster cluster;
    // An existing instance is handed back unchanged and nothing is added to the cluster.
    EXPECT_EQ(mesh.createInstance(&cluster, &existing), &existing);
    EXPECT_TRUE(cluster.getInstanceLists().isEmpty());
    auto* made = static_cast<PRendering::PModifierNetworkDynamicMeshInstance*>(mesh.createInstance(&cluster, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_dynamicMesh, &mesh);
    EXPECT_EQ(made->m_modifierNetworkInstances.getCount(), 0u);
    EXPECT_FALSE(cluster.getInstanceLists().isEmpty());
    // With neither an instance to reuse nor a cluster to hold a new one, the result is null.
    EXPECT_EQ(mesh.createInstance(nullptr, nullptr), nullptr);
}

namespace {

using DynamicGeometryTest::SkinnedQuad;

// Loads the quad's cluster; the loaded dynamic mesh, or null.
PModifierNetworkDynamicMesh* loadQuad(SkinnedQuad& quad, PCluster& cluster)
{
    // The mesh returned at the end lives in the cluster, so the caller's cluster has to stay alive
    // for as long as the mesh is used.
    Tools::PClusterWriter writer;
    quad.addTo(writer);
    extras_test::loadInto(writer, cluster);
    return extras_test::firstLoaded<PModifierNetworkDynamicMesh>(cluster);
}

} // namespace

TEST_F(DynamicGeometry, ALoadedDynamicMeshKeepsItsNetworksAndSkinsItsSegment)
{
    SkinnedQuad quad;
    PCluster cluster;
    // Capturing starts before the load, because the networks are checked while the cluster is
    // loaded.
    vtest::LogCapture log;
    PModifierNetworkDynamicMesh* mesh = loadQuad(quad, cluster);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(log.lines.empty());
    const PModifierNetwork* network = mesh->getSegmentNetwork(0);
    ASSERT_NE(network, nullptr);
    ASSERT_NE(network->m_infoPacket, nullptr);
    // The modifier is stored by name and resolved on loading. The packet and the network must both
    // end up with the same registered modifier.
    EXPECT_EQ(network->m_infoPacket->getCodes()[0].m_modifier, PModifier::find("SkinVertex"));
    EXPECT_EQ(network->m_modifiers.m_els[0].m_modifier, PModifier::find("SkinVertex"));
    EXPECT_EQ(network->m_infoPacket->getBuffers()[1].m_elementSize, 16);

    // Bone 1 moved by (0.5, 0, 0): the right corners follow it.
    alignas(16) PMatrix4 pose[3] = {SkinnedQuad::identity(), SkinnedQuad::identity(), SkinnedQuad::identity()};
    pose[2].m_elements[12] = 0.5f;
    PRendering::PMeshInstance meshInstance{nullptr};
    meshInstance.m_mesh = mesh->m_mesh;
    PRendering::PModifierNetworkDynamicMeshInstance* instance =
        static_cast<PRendering::PModifierNetworkDynamicMeshInstance*>(mesh->createInstance(&cluster, nullptr));
    const PRendering::PSegmentRenderContext draw{0, &meshInstance, pose + 1, &mesh->m_mesh->m_meshSegments.m_els[0]};
    PModifierNetworkJobContext context{&draw, instance, nullptr, 0};
    JobBlock jobBlock;
    // 64 fixed bytes and 16 of offsets, two 64-byte bone matrices, and one output pointer.
    ASSERT_EQ(mesh->getSegmentJobSize(0, context), 80u + 128u + 8u);
    mesh->initialiseSegmentJob(0, context, jobBlock.job());
    float corners[13];
    // Four corners of three floats fill the first twelve entries; the thirteenth guards against a
    // write past them.
    corners[12] = -9.0f;
    PDataBlockGL block;
    block.m_mappedData = reinterpret_cast<uint8_t*>(corners);
    PDataBlockGL* blocks[1] = {&block};
    mesh->processSegment(0, jobBlock.job(), blocks, nullptr);
    // The right corners move from x = 0.5 to 1, while the left ones, held by bone 0, stay at -0.5.
    EXPECT_EQ(std::vector<float>(corners, corners + 13),
              (std::vector<float>{-0.5f, -0.5f, 0, 1, -0.5f, 0, -0.5f, 0.5f, 0, 1, 0.5f, 0, -9.0f}));
}

// Every number the job follows, forged one at a time: the segment loses its network with one
// line, the cluster still loads.
TEST_F(DynamicGeometry, ALoadedSegmentWhoseNetworkDataIsOutOfStepIsDrawnWithoutIt)
{
    // `fault` is the text expected in the log line, and `forge` makes one change to the quad
    // before it is written.
    struct Case
    {
        const char* fault;
        void (*forge)(SkinnedQuad&);
    };
    // Each change sits just past a limit where there is one. 20 inputs and 4 outputs make 24, one
    // over 23. The quad has three inputs and one output, so buffer 4 does not exist and buffer 2
    // is an input, not an output. With two skin bones, bone index 2 is the first outside.
    const Case cases[] = {
        {"names a code past the codes", [](SkinnedQuad& q) { q.packet.instance.m_codeIndex = 1; }},
        {"more than 23", [](SkinnedQuad& q) { q.packet.code.m_inputCount = 20; q.packet.code.m_outputCount = 4; }},
        {"past the buffers", [](SkinnedQuad& q) { q.packet.instance.m_inputOutputIndices[1] = 4; }},
        {"names no network output", [](SkinnedQuad& q) { q.packet.instance.m_inputOutputIndices[3] = 2; }},
        {"element size differs", [](SkinnedQuad& q) { q.packet.sizes[2].m_elementSize = 8; }},
        {"out of step with the modifiers", [](SkinnedQuad& q) { q.network.m_modifiers.resize(2); }},
        {"output count differs", [](SkinnedQuad& q) { q.network.m_outputs.resize(2); }},
        {"streams lie outside", [](SkinnedQuad& q) { q.dynamicMesh.m_segments.m_els[0].m_startStreamIndex = 1; }},
        {"do not start at offset 0", [](SkinnedQuad& q) { q.dynamicMesh.m_dynamicStreams.m_els[0].m_offset = 4; }},
        {"inputs reach past", [](SkinnedQuad& q) { q.dynamicMesh.m_segmentInputs.m_els[0].m_segmentInputGroupStart = 1; }},
        {"outputs reach past", [](SkinnedQuad& q) { q.dynamicMesh.m_segmentInputs.m_els[0].m_segmentOutputGroupStart = 1; }},
        {"block past the segment's", [](SkinnedQuad& q) { q.dynamicMesh.m_modifierNetworkOutputs.m_els[0] = 1; }},
        {"stride", [](SkinnedQuad& q) { q.dynamicMesh.m_dynamicStreams.m_els[0].m_type = 3; }},
        {"past the default pose or the skeleton",
         [](SkinnedQuad& q) { q.mesh.m_meshSegments.m_els[0].m_skinBones.m_els[1].m_skeletonMatrixIndex = 2; }},
        {"past the segment's skin bones", [](SkinnedQuad& q) { q.inputs[2].m_data.m_els[7] = 2; }},
        {"not a segment of the mesh", [](SkinnedQuad& q) { q.dynamicMesh.m_mesh = nullptr; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fault);
        // A fresh quad for each case keeps one change from carrying over into the next.
        SkinnedQuad quad;
        test.forge(quad);
        PCluster cluster;
        vtest::LogCapture log;
        PModifierNetworkDynamicMesh* mesh = loadQuad(quad, cluster);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getSegmentNetwork(0), nullptr);
        // Exactly one line is expected: checking the segment ends at the first fault, and other
        // faults that follow from it are not reported.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, MessageError);
        EXPECT_NE(log.lines[0].second.find("segment 0: "), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find(test.fault), std::string::npos) << log.lines[0].second;
        PModifierNetworkJobContext context{nullptr, nullptr, nullptr, 0};
        // A size of 0 tells the renderer that there is no job to record for this segment.
        EXPECT_EQ(mesh->getSegmentJobSize(0, context), 0u); // no job
    }
}

// The loader measures a header's records against its bytes before anything reads them.
TEST_F(DynamicGeometry, APacketWhoseRecordsReachPastItIsRefusedByTheLoader)
{
    SkinnedQuad quad;
    Tools::PClusterWriter writer;
    quad.addTo(writer);
    std::vector<unsigned char> file;
    ASSERT_EQ(writer.write(file), Result::Ok);
    // The packet's instance count, right after its size and code count words.
    const uint32_t header[3] = {quad.packet.header.m_size, 1, 1};
    auto at = std::search(file.begin(), file.end(), reinterpret_cast<const unsigned char*>(header),
                          reinterpret_cast<const unsigned char*>(header) + 12);
    ASSERT_NE(at, file.end());
    const uint32_t forged = 1000;
    // The instance count is the third word, 8 bytes into the match. 1000 instances of 32 bytes
    // would need 32000 bytes, far more than the packet's stated size.
    std::memcpy(&*(at + 8), &forged, 4);
    vtest::LogCapture log;
    PCluster cluster;
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    EXPECT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::CorruptData);
    // Other lines may be logged as well, so it is enough that one of them names the packet's
    // class.
    bool named = false;
    for (const auto& [level, line] : log.lines)
        named = named || line.find("'PModifierNetworkInfoPacket'") != std::string::npos;
    EXPECT_TRUE(named);
}
