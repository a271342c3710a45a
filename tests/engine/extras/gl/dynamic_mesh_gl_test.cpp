#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/extras/camera.h"
#include "engine/rendering/dynamic_geometry_interface.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/cg_errors.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/shader_base.h"
#include "engine/rendering/utility_rendering.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tests/engine/extras/gl/started_engine.h"
#include "tests/engine/extras/skinned_quad_cluster.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tests/support/log_capture.h"
#include "tools/effect_compiler/effect_compiler.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using DynamicGeometryTest::SkinnedQuad;
using PGeometry::PDataBlockGL;
using Vectormath::Scalar::Aos::Matrix4;
using vtest::command;

namespace {

// The test effects: white geometry through "modelviewproj"; the instanced one moves each
// instance by its "ZT_InstancePivot".
constexpr const char* kSkinnedDescription = "effect Shaders/SkinnedTest.cgfx\n"
                                            "source skinned.glsl\n"
                                            "instance modelviewproj float4x4\n"
                                            "stream WorldVertex float3\n"
                                            "pass Opaque opaque\n";
constexpr const char* kSkinnedVertex = R"(
uniform mat4 modelviewproj;
in vec3 WorldVertex;
void main()
{
    gl_Position = modelviewproj * vec4(WorldVertex, 1.0);
}
)";
constexpr const char* kInstancedDescription = "effect Shaders/InstancedTest.cgfx\n"
                                              "source instanced.glsl\n"
                                              "instance modelviewproj float4x4\n"
                                              "stream Vertex float3\n"
                                              "stream ZT_InstancePivot float3\n"
                                              "pass Opaque opaque\n";
constexpr const char* kInstancedVertex = R"(
uniform mat4 modelviewproj;
in vec3 Vertex;
in vec3 ZT_InstancePivot;
void main()
{
    gl_Position = modelviewproj * vec4(Vertex + ZT_InstancePivot, 1.0);
}
)";

// The effect's source: the vertex stage, and a fragment stage drawing white.
std::string whiteEffectSource(const char* vertex)
{
    return std::string("#ifdef VERTEX\n") + vertex +
           "#endif\n#ifdef FRAGMENT\nout vec4 colour;\nvoid main()\n{\n    colour = vec4(1.0);\n}\n#endif\n";
}

template <typename T> T* firstOf(PCluster& cluster)
{
    for (PInstanceList* list : cluster.getInstanceLists())
        if (list->m_class == getClassDescriptor<T>())
            return static_cast<T*>(list->m_class->objectOf(list->getObject(0)));
    return nullptr;
}

void load(const std::vector<unsigned char>& file, PCluster& cluster)
{
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    ASSERT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok);
}

// A dynamic mesh of the test's own: each draw of its one segment gets a per-instance pivot for
// each of its elements and the six 16-bit indices of a quad, written straight into the places
// the render thread gave them.
class PivotMesh : public PGeometry::PDynamicMesh
{
public:
    explicit PivotMesh(PGeometry::PMesh& staticMesh, std::vector<float> pivots) : m_pivots(std::move(pivots))
    {
        m_mesh = &staticMesh;
        m_dynamicStreams.resize(1);
        m_dynamicStreams.m_els[0].m_renderDataType = PGeometry::findBuiltInRenderDataType("ZT_InstancePivot");
        m_dynamicStreams.m_els[0].m_type = 2; // float3
        m_segments.resize(1);
        m_segments.m_els[0] = {{}, 0, 1, uint32_t(m_pivots.size() / 3), -6};
    }

    PDynamicMeshInstance* createInstance(PCluster*, PDynamicMeshInstance* existing) override { return existing; }
    void* processSegment(uint32_t, void*, PDataBlockGL* const* blocks, PGeometry::PIndexDataBlockGL* indices) override
    {
        ++m_processed;
        std::memcpy(blocks[0]->m_mappedData, m_pivots.data(), m_pivots.size() * sizeof(float));
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(indices->m_mappedData, quad, sizeof quad);
        return nullptr;
    }
    void processSegmentAsync(uint32_t, void*, PDataBlockGL* const*, PGeometry::PIndexDataBlockGL*,
                             PGeometry::PSegmentCompletion) override
    {
    }
    void waitForSegment(void*) override {}

    std::vector<float> m_pivots;
    int m_processed = 0;
};

// Draws through the renderer's mesh path on the render thread: effects from the compiler, an
// orthographic camera whose view volume is clip space, the frame 64 x 48.
class DynamicMeshGL : public vtest::RenderThreadTest
{
protected:
    // The modifiers listed and the extras' table handed over, as the program starts.
    static void SetUpTestSuite() { vtest::startEngineOnce(); }

    void SetUp() override
    {
        vtest::RenderThreadTest::SetUp();
        ringMemory = engineAllocate(kRingSize, 16);
        ASSERT_EQ(PPreprocessRingBuffer::getInstance().initialize(ringMemory, kRingSize), Result::Ok);
        cameraPlace.m_matrix = PMatrix4x3(Matrix4::identity()).setTranslation({0.0f, 0.0f, 1.0f});
        camera.m_localToWorldMatrix = &cameraPlace;
        camera.updateViewMatrices();
    }

    void TearDown() override
    {
        // The programs go while the device's Cg context still holds them.
        effectCluster.reset();
        vtest::RenderThreadTest::TearDown();
        EXPECT_EQ(PPreprocessRingBuffer::getInstance().terminate(), Result::Ok);
        engineFree(ringMemory);
    }

    // A material made from the first variant of the compiled effect.
    PMaterial* loadEffect(const char* descriptionText, const char* vertex)
    {
        Tools::PEffectDescription description;
        std::string error;
        EXPECT_TRUE(Tools::parseEffectDescription(descriptionText, description, error)) << error;
        description.m_source = whiteEffectSource(vertex);
        std::vector<unsigned char> file;
        EXPECT_EQ(Tools::compileEffect(description, file, error), Result::Ok) << error;
        load(file, *effectCluster);
        auto* effect = firstOf<PEffect>(*effectCluster);
        EXPECT_NE(effect, nullptr);
        if (!effect)
            return nullptr;
        material = effect->m_effectVariants.m_els[0]->createMaterial(*effectCluster);
        materials.m_materials.resize(1);
        materials.m_materials.getStorage()[0] = material;
        return material;
    }

    // The instance in the opaque pass under the camera; the result of the draw.
    PResult draw(PRenderer& r, PMeshInstance& instance)
    {
        EXPECT_EQ(r.beginScene(ClearColor | ClearDepth), Result::Ok);
        r.m_currentSceneRenderPassType = &g_sceneRenderPassTypeOpaque;
        r.setCamera(&camera);
        const PResult result = r.renderMeshInstance(&instance, &materials, nullptr, 0);
        EXPECT_EQ(r.endScene(), Result::Ok);
        return result;
    }

    // The draw records of the open batch.
    std::vector<const PRenderCommand*> drawRecords(PRenderer& r) const
    {
        std::vector<const PRenderCommand*> draws;
        for (const PRenderCommand* record = r.getBatchFirst(); record != r.getBatchEnd(); ++record)
            if (record->m_opcode == OpcodeDrawMesh || record->m_opcode == OpcodeDrawMeshInstanced)
                draws.push_back(record);
        return draws;
    }

    // White exactly where inside(x, y) holds, the clear colour elsewhere.
    template <typename Inside> void expectWhiteWhere(Inside inside)
    {
        const std::vector<uint8_t> pixels = readBack();
        const size_t pitch = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* rgb = &pixels[y * pitch + x * 3];
                SCOPED_TRACE(testing::Message() << x << ", " << y);
                if (inside(x, y))
                    ASSERT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
                else
                    vtest::expectClearColour(rgb);
            }
    }

    // x 16 to 63, y 12 to 35: the quad with its right corners moved half a unit right.
    void expectSkinnedQuad()
    {
        expectWhiteWhere([](int x, int y) { return x >= 16 && y >= 12 && y < 36; });
    }

    static constexpr uint32_t kRingSize = 1 << 20;
    void* ringMemory = nullptr;
    std::unique_ptr<PCluster> effectCluster = std::make_unique<PCluster>();
    PMaterial* material = nullptr;
    PGeometry::PMaterialSet materials;
    PWorldMatrix cameraPlace;
    PCameraOrthographic camera;
};

// The skinned quad written into a cluster and loaded, with its mesh instance: bone 1 moved by
// (0.5, 0, 0).
class SkinnedQuadDraw : public DynamicMeshGL
{
protected:
    void SetUp() override
    {
        DynamicMeshGL::SetUp();
        Tools::PClusterWriter writer;
        quad.addTo(writer);
        std::vector<unsigned char> file;
        ASSERT_EQ(writer.write(file), Result::Ok);
        load(file, quadCluster);
        dynamicMesh = firstOf<PDynamicGeometry::PModifierNetworkDynamicMesh>(quadCluster);
        ASSERT_NE(dynamicMesh, nullptr);
        ASSERT_NE(dynamicMesh->m_mesh, nullptr);
        instance = std::make_unique<PMeshInstance>(dynamicMesh->m_mesh);
        instance->m_dynamicMeshInstance = dynamicMesh->createInstance(&quadCluster, nullptr);
        ASSERT_NE(instance->m_dynamicMeshInstance, nullptr);
        ASSERT_EQ(instance->m_currentPose.getCount(), 2u);
        instance->m_currentPose.m_els[1].m_elements[12] = 0.5f;
        ASSERT_NE(loadEffect(kSkinnedDescription, kSkinnedVertex), nullptr);
    }

    PShader& shader() const
    {
        return material->m_effectVariant->findSceneRenderPass(&g_sceneRenderPassTypeOpaque)->m_shaders.m_els[0];
    }

    SkinnedQuad quad;
    PCluster quadCluster;
    PDynamicGeometry::PModifierNetworkDynamicMesh* dynamicMesh = nullptr;
    std::unique_ptr<PMeshInstance> instance;
};

// What the recorder leaves for one dynamic draw of the quad's segment, made by hand: the job in
// a ring block, the segment's records laid out for a shader reading "WorldVertex", the record.
struct RecordedDraw
{
    RecordedDraw(SkinnedQuad& quad, const PSegmentRenderContext& context)
    {
        PModifierNetworkDynamicMeshInstance instance(&quad.dynamicMesh);
        const uint32_t size = instance.getJobSize(context);
        EXPECT_NE(size, 0u);
        job.assign((16 + size + 15) / 16, {});
        block()->m_busy.store(1);
        EXPECT_EQ(instance.initialiseJob(block()->getData(), context), Result::Ok);
        PShaderStreamDefinition input;
        input.m_renderType = PGeometry::findBuiltInRenderDataType("WorldVertex");
        EXPECT_EQ(getDynamicGeometryInterface().buildSegmentRecords(quad.dynamicMesh, &input, 1, 0, records).vertexBlockCount,
                  1u);
        draw = command(OpcodeDrawMesh);
        draw.word(2).p = static_cast<PGeometry::PDynamicMesh*>(&quad.dynamicMesh);
        draw.word(3).p = records;
        draw.word(4).p = block();
        draw.word(7).p = &quad.mesh.m_meshSegments.m_els[0];
        draw.word(8).u = 0;
    }
    PPreprocessRingBufferBlock* block() { return reinterpret_cast<PPreprocessRingBufferBlock*>(job.data()); }
    PDataBlockGL& stream() { return *reinterpret_cast<PDataBlockGL*>(records); }

    struct alignas(16) Chunk
    {
        unsigned char bytes[16];
    };
    std::vector<Chunk> job;
    alignas(16) unsigned char records[sizeof(PDataBlockGL)];
    PRenderCommand draw;
};

// Points the fixed-function vertex array at the block's place in the streaming buffer, once the
// render thread has placed it.
void pointAtBlock(const PRenderCallbackContext* context)
{
    auto* block = static_cast<PDataBlockGL*>(context->m_argument);
    static_cast<PRenderInterface*>(context->m_renderInterface)->bindArrayBuffer(block->buffer(block->m_currentBufferIndex).m_glName);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, GLsizei(block->m_stride), reinterpret_cast<const void*>(uintptr_t(block->bufferOffset())));
}

PRenderCommand pointAt(PDataBlockGL& block)
{
    PRenderCommand record = command(OpcodeCallback);
    record.word(2).p = reinterpret_cast<void*>(&pointAtBlock);
    record.word(3).p = &block;
    return record;
}

// The preparation walk on records made by hand, drawn through the fixed-function vertex array.
class DynamicDrawPreparation : public DynamicMeshGL
{
protected:
    void SetUp() override
    {
        DynamicMeshGL::SetUp();
        for (PMatrix4& matrix : pose)
            matrix = SkinnedQuad::identity();
        pose[2].m_elements[12] = 0.5f; // bone 1 moved by (0.5, 0, 0)
        meshInstance.m_mesh = &quad.mesh;
        context = {0, &meshInstance, pose + 1, &quad.mesh.m_meshSegments.m_els[0]};
    }

    void TearDown() override
    {
        {
            PRenderContextLock lock;
            glDisableClientState(GL_VERTEX_ARRAY);
        }
        DynamicMeshGL::TearDown();
    }

    void run(std::vector<PRenderCommand> records)
    {
        PRenderThread::getInstance().submit(records.data(), records.data() + records.size(), nullptr);
        PRenderThread::getInstance().finish();
    }

    SkinnedQuad quad;
    alignas(16) PMatrix4 pose[3];
    PMeshInstance meshInstance{nullptr};
    PSegmentRenderContext context;
};

} // namespace

// The mesh draw lays the segment's records out after the group-3 values, binds "WorldVertex" to
// them and puts the job in a ring block; the render thread places the records, runs the job
// and draws the compiled effect over them.
TEST_F(SkinnedQuadDraw, ASkinnedQuadDrawnThroughTheMeshPathShowsItsMovedCorners)
{
    int32_t& meshBusy = dynamicMesh->m_busyCount;
    int32_t& instanceBusy = instance->m_dynamicMeshInstance->m_busyCount;
    record([&](PRenderer& r) {
        EXPECT_EQ(draw(r, *instance), Result::Ok);
        const std::vector<const PRenderCommand*> draws = drawRecords(r);
        ASSERT_EQ(draws.size(), 1u);
        const PRenderCommand& drawn = *draws[0];
        EXPECT_EQ(drawn.m_opcode, uint32_t(OpcodeDrawMesh));
        EXPECT_EQ(drawn.word(2).p, static_cast<PGeometry::PDynamicMesh*>(dynamicMesh));
        // The records follow the group-3 values at the next multiple of 16.
        const uint8_t* group3 = static_cast<const uint8_t*>(drawn.word(12).p);
        ASSERT_NE(group3, nullptr);
        EXPECT_EQ(drawn.word(3).p, group3 + ((shader().m_parameterBufferSize + 15) & ~15u));
        PShaderParameterCaptureBufferStream binding;
        std::memcpy(static_cast<void*>(&binding),
                    group3 + shader().m_streamDefinitionsForPasses.m_els[0].m_bufferLoc.m_offset, sizeof binding);
        EXPECT_EQ(binding.m_dataBlock, drawn.word(3).p);
        EXPECT_EQ(binding.m_streamElement, &dynamicMesh->m_dynamicStreams.m_els[0]);
        EXPECT_EQ(binding.m_bufferIndex, 0u);
        auto* job = static_cast<PPreprocessRingBufferBlock*>(drawn.word(4).p);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->m_busy.load(), 1u);
        EXPECT_EQ(drawn.word(14).p, nullptr);
        EXPECT_EQ(readBusyCount(meshBusy), 1);
        EXPECT_EQ(readBusyCount(instanceBusy), 1);
    });
    EXPECT_EQ(readBusyCount(meshBusy), 0);
    EXPECT_EQ(readBusyCount(instanceBusy), 0);
    expectSkinnedQuad();
    EXPECT_TRUE(drainCgErrors()) << g_cgLastError;
}

// Two passes share the records; only the first pass's record carries the job, so the job's
// block is given back once. The records are placed and filled once, and both passes draw.
TEST_F(SkinnedQuadDraw, BothPassesOfADynamicSegmentDrawFromOnePlacementOfItsRecords)
{
    PShader& twoPasses = shader();
    PShaderPass* passes = twoPasses.m_passes.m_els;
    ASSERT_EQ(twoPasses.m_passes.getCount(), 1u);
    // The same pass twice, by a second array over a copy of the first.
    alignas(16) unsigned char second[2 * 1024];
    const size_t passSize = backEndClasses().shaderPass->getSize();
    ASSERT_LE(2 * passSize, sizeof second);
    std::memcpy(second, passes, passSize);
    std::memcpy(second + passSize, passes, passSize);
    twoPasses.m_passes.m_els = reinterpret_cast<PShaderPass*>(second);
    twoPasses.m_passes.m_count = (twoPasses.m_passes.m_count & 0x80000000u) | 2;
    const PDataBlockGL* records = nullptr;
    record([&](PRenderer& r) {
        EXPECT_EQ(draw(r, *instance), Result::Ok);
        const std::vector<const PRenderCommand*> draws = drawRecords(r);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->word(3).p, draws[1]->word(3).p);
        EXPECT_NE(draws[0]->word(4).p, nullptr);
        EXPECT_EQ(draws[1]->word(4).p, nullptr);
        EXPECT_EQ(readBusyCount(dynamicMesh->m_busyCount), 2);
        records = static_cast<const PDataBlockGL*>(draws[0]->word(3).p);
    });
    twoPasses.m_passes.m_els = passes;
    twoPasses.m_passes.m_count = (twoPasses.m_passes.m_count & 0x80000000u) | 1;
    EXPECT_EQ(readBusyCount(dynamicMesh->m_busyCount), 0);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->bufferOffset(), 0u);
    expectSkinnedQuad();
}

// A per-instance stream of the dynamic mesh makes the draw instanced with the count taken from
// the prepared data; the dynamic index record carries the draw's six 16-bit indices. The quad's
// corners come from the segment's own vertex data.
TEST_F(DynamicMeshGL, APerInstanceDynamicStreamDrawsEveryInstanceThroughTheDynamicIndices)
{
    ASSERT_NE(loadEffect(kInstancedDescription, kInstancedVertex), nullptr);
    PGeometry::PMesh mesh;
    ASSERT_EQ(mesh.m_meshSegments.resize(1), Result::Ok);
    PGeometry::PMeshSegment& segment = mesh.m_meshSegments.m_els[0];
    segment.m_primitiveType = 2; // triangles
    ASSERT_EQ(segment.m_vertexData.resize(1), Result::Ok);
    PDataBlockGL& corners = segment.m_vertexData.m_els[0];
    ASSERT_EQ(corners.setLayout(12, 4, 1), Result::Ok);
    corners.m_streams.m_els[0].m_renderDataType = PGeometry::findBuiltInRenderDataType("Vertex");
    corners.m_streams.m_els[0].m_type = 2;
    // A quarter-unit square at the origin, as bottom left, bottom right, top left, top right.
    const float square[12] = {0, 0, 0, 0.25f, 0, 0, 0, 0.25f, 0, 0.25f, 0.25f, 0};
    {
        PRenderContextLock lock;
        PGeometry::PBufferMapping mapping;
        ASSERT_EQ(corners.mapNextBuffer(&mapping), Result::Ok);
        std::memcpy(mapping.m_data, square, sizeof square);
        ASSERT_EQ(corners.unmapNextBuffer(), Result::Ok);
    }
    PivotMesh pivots(mesh, {-0.75f, -0.5f, 0, 0.25f, 0.25f, 0});
    PDynamicMeshInstance dynamic(&pivots);
    PMeshInstance instance(&mesh);
    instance.m_dynamicMeshInstance = &dynamic;

    record([&](PRenderer& r) {
        EXPECT_EQ(draw(r, instance), Result::Ok);
        const std::vector<const PRenderCommand*> draws = drawRecords(r);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->m_opcode, uint32_t(OpcodeDrawMeshInstanced));
        EXPECT_EQ(draws[0]->word(16).u, kInstanceCountFromDynamicData);
        EXPECT_EQ(draws[0]->word(4).p, nullptr); // the plain instance has no job
        const auto* indices = static_cast<const PGeometry::PIndexDataBlockGL*>(draws[0]->word(14).p);
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(indices) % 16, 0u);
        EXPECT_EQ(indices->m_elementCount, 6u);
        EXPECT_EQ(indices->m_type, 12);
        EXPECT_EQ(indices->m_dataSize, 12u);
        EXPECT_EQ(draws[0]->word(15).u, 6u);
        EXPECT_EQ(draws[0]->word(8).u >> 16, 0u);
    });
    {
        PRenderContextLock lock;
        corners.destroy();
    }
    EXPECT_EQ(pivots.m_processed, 1);
    // Pixels of the squares at (-0.75, -0.5) and (0.25, 0.25), a quarter unit each: 8 x 6 pixels.
    expectWhiteWhere([](int x, int y) {
        return (x >= 8 && x < 16 && y >= 12 && y < 18) || (x >= 40 && x < 48 && y >= 30 && y < 36);
    });
    EXPECT_TRUE(drainCgErrors()) << g_cgLastError;
}

// Thirty-two jobs fill one pair; the rest go to the other pair while the first pair's draws run.
TEST_F(DynamicDrawPreparation, DrawsBeyondThirtyTwoArePreparedInTheOtherPair)
{
    std::vector<std::unique_ptr<RecordedDraw>> draws;
    std::vector<PRenderCommand> records = {command(OpcodeBeginScene, {3})};
    for (int i = 0; i < 40; ++i) {
        draws.push_back(std::make_unique<RecordedDraw>(quad, context));
        records.push_back(pointAt(draws.back()->stream()));
        records.push_back(draws.back()->draw);
    }
    records.push_back(command(OpcodeEndScene));
    run(records);
    for (auto& draw : draws)
        EXPECT_EQ(draw->block()->m_busy.load(), 0u);
    EXPECT_EQ(draws[31]->stream().buffer(0).m_glName, device.m_streamVertexBuffers[0]);
    EXPECT_EQ(draws[31]->stream().bufferOffset(), 31u * 48u);
    EXPECT_EQ(draws[32]->stream().buffer(0).m_glName, device.m_streamVertexBuffers[1]);
    EXPECT_EQ(draws[32]->stream().bufferOffset(), 0u);
    expectSkinnedQuad();
}

// A draw larger than an empty pair would stop every preparation at itself: it is dropped with
// one line, and the records after it run.
TEST_F(DynamicDrawPreparation, ADrawThatCanNeverFitIsDroppedAndTheRestRun)
{
    SkinnedQuad huge;
    huge.dynamicMesh.m_segments.m_els[0].m_elementCount = 100000; // 1,200,000 bytes
    RecordedDraw tooLarge(huge, context);
    int32_t counter = 1;
    struct
    {
        PBusyCounterList list{1};
        int32_t* counters[1];
    } busy;
    busy.counters[0] = &counter;
    tooLarge.draw.word(13).p = &busy.list;
    RecordedDraw recorded(quad, context);
    vtest::LogCapture log;
    run({command(OpcodeBeginScene, {3}), tooLarge.draw, pointAt(recorded.stream()), recorded.draw,
         command(OpcodeEndScene)});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::make_pair(int(MessageWarning),
                                           std::string("Dynamic draw of 1200000 bytes does not fit the streaming "
                                                       "buffers and is dropped\n")));
    EXPECT_EQ(tooLarge.block()->m_busy.load(), 0u);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(recorded.block()->m_busy.load(), 0u);
    expectSkinnedQuad();
}
