#include "engine/core/render_context_lock.h"
#include "engine/rendering/dynamic_geometry_interface.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "engine/rendering/render_thread.h"
#include "engine/rendering/shader_base.h"
#include "tests/engine/extras/gl/started_engine.h"
#include "tests/engine/extras/skinned_quad_cluster.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using DynamicGeometryTest::SkinnedQuad;
using PGeometry::PDataBlockGL;
using vtest::command;

namespace {

// What the recorder leaves for one dynamic draw of the quad's segment: the job in a ring block,
// the segment's stream records laid out for a shader reading "WorldVertex", and the record.
struct RecordedDraw
{
    RecordedDraw(SkinnedQuad& quad, const PSegmentRenderContext& context)
    {
        PModifierNetworkDynamicMeshInstance instance(&quad.dynamicMesh);
        const PDynamicGeometryInterface& dynamicGeometry = getDynamicGeometryInterface();
        const uint32_t size = instance.getJobSize(context);
        EXPECT_NE(size, 0u);
        job.assign((16 + size + 15) / 16, {});
        block()->m_busy.store(1);
        EXPECT_EQ(instance.initialiseJob(block()->getData(), context), Result::Ok);
        PShaderStreamDefinition input;
        input.m_renderType = PGeometry::findBuiltInRenderDataType("WorldVertex");
        PDataBlockGL* out[1];
        EXPECT_EQ(dynamicGeometry.buildSegmentDataBlocks(quad.dynamicMesh, &input, 1, 0, records, out), 1u);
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

class DynamicMeshGL : public vtest::RenderThreadTest
{
protected:
    // The modifiers listed and the extras' table handed over, as the program starts.
    static void SetUpTestSuite() { vtest::startEngineOnce(); }

    void SetUp() override
    {
        vtest::RenderThreadTest::SetUp();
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
        vtest::RenderThreadTest::TearDown();
    }

    void run(std::vector<PRenderCommand> records)
    {
        PRenderThread::getInstance().submit(records.data(), records.data() + records.size(), nullptr);
        PRenderThread::getInstance().finish();
    }

    // White exactly inside x 16 to 63, y 12 to 35 of the 64 x 48 frame: the quad with its right
    // corners moved half a unit right.
    void expectSkinnedQuad()
    {
        const std::vector<uint8_t> pixels = readBack();
        const size_t pitch = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* rgb = &pixels[y * pitch + x * 3];
                SCOPED_TRACE(testing::Message() << x << ", " << y);
                if (x >= 16 && y >= 12 && y < 36)
                    ASSERT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
                else
                    vtest::expectClearColour(rgb);
            }
    }

    SkinnedQuad quad;
    alignas(16) PMatrix4 pose[3];
    PMeshInstance meshInstance{nullptr};
    PSegmentRenderContext context;
};

} // namespace

// The render thread places the segment's block in the mapped streaming buffer, has the mesh's
// job skin the corners into it, unmaps the pair and draws four vertices as a strip.
TEST_F(DynamicMeshGL, ASkinnedQuadDrawnThroughTheRenderThreadShowsItsMovedCorners)
{
    RecordedDraw recorded(quad, context);
    run({command(OpcodeBeginScene, {3}), pointAt(recorded.stream()), recorded.draw, command(OpcodeEndScene)});
    EXPECT_EQ(recorded.block()->m_busy.load(), 0u);
    EXPECT_EQ(recorded.stream().m_elementCount, 4u);
    expectSkinnedQuad();
}

// Thirty-two jobs fill one pair; the rest go to the other pair while the first pair's draws run.
TEST_F(DynamicMeshGL, DrawsBeyondThirtyTwoArePreparedInTheOtherPair)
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
TEST_F(DynamicMeshGL, ADrawThatCanNeverFitIsDroppedAndTheRestRun)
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
