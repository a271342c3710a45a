/*
 * Draws a two-segment mesh through the renderer and checks both the commands put in the batch and
 * the pixels that come out. The fixture builds the programs, effect variant, materials, mesh and
 * camera by hand. Inside the function given to record(), draw() opens a scene and submits the mesh
 * instance, and drawRecords() picks the draw commands out of the open batch; readBack() then gives
 * the frame. Segments or instances that cannot be drawn are judged by the result code, the log and
 * the records left. The offset constants tie shader locations to parameter blocks and must change
 * together with them.
 */
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/extras/camera.h"
#include "engine/extras/mesh.h"
#include "engine/extras/rendering_extras.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/cg_errors.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gl_classes.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/scene_wide_parameter_buffer.h"
#include "engine/rendering/utility_rendering.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tests/support/log_capture.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>

using namespace Vudad;
using namespace Vudad::PRendering;
using Vectormath::Scalar::Aos::Matrix4;
using vtest::LogCapture;

namespace {

// The segment's vertices through the camera and the instance: "modelviewproj" from group 2; the
// colour is the material's (group 1).
constexpr const char* kVertexSource = R"(
layout(location = 0) in vec2 position;
uniform mat4 mvp;
void main()
{
    gl_Position = mvp * vec4(position, 0.0, 1.0);
}
)";

constexpr const char* kFragmentSource = R"(
uniform vec4 colour;
out vec4 fragmentColour;
void main()
{
    fragmentColour = colour;
}
)";

constexpr uint16_t kMatrixOffset = 16;   // group 2: after the size word, 16-aligned
constexpr uint16_t kColourOffset = 32;   // group 1: after the parameter buffer's header
constexpr uint16_t kStreamOffset = 16;   // group 3: the one stream input's binding value
// The colour starts at 32 and takes 16 bytes, so it ends exactly at the block's end.
constexpr uint32_t kMaterialBlockSize = 48;
constexpr uint32_t kShaderBlockSize = 48;

// The effect variant is given a record for the test pass alone; the other pass serves the tests in
// which the lookup must miss or be remapped.
PSceneRenderPassType g_testPass("MeshDrawTestPass", false);
PSceneRenderPassType g_otherPass("MeshDrawOtherPass", false);
// Both the shader's stream definition and the mesh's vertex stream point to this object, which is
// how the input finds its data. Its name appears in the log when no stream satisfies it.
PGeometry::PRenderDataType g_position("MESH_DRAW_POSITION", 0);

// Gives one group a single location, entry 0 of the table. The counts of other groups are left as
// they were.
void locate(PShaderPassParameterLocationTypes& table, uint32_t group, uint16_t offset, uint8_t type)
{
    ASSERT_EQ(table.m_parameterLocations.resize(1), Result::Ok);
    table.m_parameterLocations.m_els[0].m_offset = offset;
    table.m_parameterLocations.m_els[0].m_type = type;
    table.m_parameterStart[group] = 0;
    table.m_parameterCount[group] = 1;
}

void define(PShaderParameterDefinition& definition, uint8_t parameterType, uint8_t dataType, uint16_t offset,
            uint16_t size)
{
    definition.m_parameterType = parameterType;
    definition.m_dataType = dataType;
    definition.m_bufferLoc.m_offset = offset;
    definition.m_bufferLoc.m_size = size;
}

// A material's parameter block: the buffer's header, then its colour.
struct MaterialBlock
{
    explicit MaterialBlock(PEffectVariant& variant, std::initializer_list<float> colour)
    {
        // One allocation holds header and colour. It is cleared first, the header is constructed
        // in place at its start, and the colour is written last.
        memory = engineAllocate(kMaterialBlockSize, 16);
        std::memset(memory, 0, kMaterialBlockSize);
        buffer = new (memory) PParameterBuffer(&variant);
        // Copies 16 bytes whatever the list's length, so colour must hold four floats.
        std::memcpy(static_cast<uint8_t*>(memory) + kColourOffset, colour.begin(), 16);
    }
    ~MaterialBlock()
    {
        // The header was built with placement new in engine memory, so its destructor is called by
        // hand and the memory goes back through engineFree; delete would use the wrong allocator.
        buffer->~PParameterBuffer();
        engineFree(memory);
    }

    void* memory;
    PParameterBuffer* buffer;
};

// The process's preprocess ring over a megabyte, for the test's lifetime.
struct PreprocessRing
{
    // 1,048,576 bytes, which is 16,384 matrices of 64 bytes; the test of a pose that does not fit
    // relies on this.
    static constexpr uint32_t kSize = 1 << 20;

    PreprocessRing()
    {
        EXPECT_EQ(PPreprocessRingBuffer::getInstance().initialize(memory, kSize), Result::Ok);
    }
    ~PreprocessRing()
    {
        // The ring must let go of the memory before it is freed.
        EXPECT_EQ(PPreprocessRingBuffer::getInstance().terminate(), Result::Ok);
        engineFree(memory);
    }

    // A member initialiser runs before the constructor's body, so initialize() receives memory
    // that is already allocated.
    void* memory = engineAllocate(kSize, 16);
};

// A two-segment mesh drawn with a two-material set under an orthographic camera standing at
// z = 1: segment 0 a quad on the left half of the frame, segment 1 one on the right half.
class MeshDraw : public vtest::RenderThreadTest
{
protected:
    void SetUp() override
    {
        // The class descriptors the draw reads the back end's sizes from.
        constructStaticEngineObjects();
        // Set up before the render thread test and terminated after it in TearDown, so it exists
        // for as long as that does.
        ASSERT_EQ(PSceneWideParameterBuffer::initialize(16), Result::Ok);
        vtest::RenderThreadTest::SetUp();
        vertexCode.assign(kVertexSource);
        fragmentCode.assign(kFragmentSource);
        // The names and types given here must match the inputs and uniforms in the GLSL text
        // above.
        vtest::describeProgram(vertexProgram, {"position"}, {{"mvp", ParameterMatrix4}});
        vtest::describeProgram(fragmentProgram, {}, {{"colour", ParameterFloat4}});

        variant.m_tweakableParameterBufferSize = kMaterialBlockSize;
        // 16 bytes before the matrix and 64 for the matrix: 80, with nothing after it.
        variant.m_untweakableParameterBufferSize = kMatrixOffset + 64;
        ASSERT_EQ(variant.m_untweakableShaderParameterDefinitions.resize(1), Result::Ok);
        define(variant.m_untweakableShaderParameterDefinitions.m_els[0], 0x84, DataTypeFloat4x4, kMatrixOffset, 64);
        ASSERT_EQ(variant.m_sceneRenderPasses.resize(1), Result::Ok);
        PSceneRenderPass& record = variant.m_sceneRenderPasses.m_els[0];
        record.m_passType = &g_testPass;
        // A single shader, so the one valid context variant index is 0.
        ASSERT_EQ(record.m_shaders.resize(1), Result::Ok);
        setPassCount(1);

        // The variant is set up by now; both parameter buffers and both materials are built on it.
        red = std::make_unique<MaterialBlock>(variant, std::initializer_list<float>{1, 0, 0, 1});
        green = std::make_unique<MaterialBlock>(variant, std::initializer_list<float>{0, 1, 0, 1});
        redMaterial = std::make_unique<PMaterial>(&variant, red->buffer);
        greenMaterial = std::make_unique<PMaterial>(&variant, green->buffer);

        ASSERT_EQ(mesh.m_meshSegments.resize(2), Result::Ok);
        // The quads leave a gap from -0.1 to 0.1 in x, where the clear colour must show.
        addQuad(0, -0.9f, -0.1f);
        addQuad(1, 0.1f, 0.9f);
        ASSERT_EQ(mesh.m_defaultMaterials.m_materials.resize(2), Result::Ok);
        // addQuad() gives segment k the material index k, so segment 0 is red and segment 1 green.
        mesh.m_defaultMaterials.m_materials.getStorage()[0] = redMaterial.get();
        mesh.m_defaultMaterials.m_materials.getStorage()[1] = greenMaterial.get();
        // Built once the mesh is complete. Tests that change the mesh's pose later call setMesh()
        // again.
        instance = std::make_unique<PMeshInstance>(&mesh);

        cameraPlace.m_matrix = PMatrix4x3(Matrix4::identity()).setTranslation({0.0f, 0.0f, 1.0f});
        camera.m_localToWorldMatrix = &cameraPlace;
        // Has to follow the placement: the view matrices are worked out from the camera's world
        // matrix.
        camera.updateViewMatrices();
    }

    void TearDown() override
    {
        instance.reset();
        {
            // The buffers and Cg programs go while the device is still up. The inner scope
            // releases the lock before the base TearDown runs.
            PRenderContextLock lock;
            for (uint32_t k = 0; k < mesh.m_meshSegments.getCount(); ++k)
                mesh.m_meshSegments.m_els[k].m_vertexData.m_els[0].destroy();
            for (PCgBindingGL* binding : {static_cast<PCgBindingGL*>(&vertexProgram.m_binding),
                                          static_cast<PCgBindingGL*>(&fragmentProgram.m_binding)}) {
                // A test that drew nothing may leave a binding without a Cg program.
                if (binding->m_cgProgram)
                    cgDestroyProgram(binding->m_cgProgram);
                // Cleared so that nothing run later finds the destroyed handle.
                binding->m_cgProgram = nullptr;
            }
        }
        vtest::RenderThreadTest::TearDown();
        PSceneWideParameterBuffer::terminate();
    }

    PShader& shader() { return variant.m_sceneRenderPasses.m_els[0].m_shaders.m_els[0]; }

    // Every pass draws with both programs; one stream input, "position".
    void setPassCount(uint32_t passes)
    {
        // SetUp calls this with 1 and a test calls it again with 2, so the passes are filled in
        // from scratch each time.
        PShader& target = shader();
        ASSERT_EQ(target.m_passes.resize(passes), Result::Ok);
        for (uint32_t p = 0; p < passes; ++p) {
            PShaderPass& pass = target.m_passes.m_els[p];
            pass.m_vertexProgram = &vertexProgram;
            pass.m_fragmentProgram = &fragmentProgram;
            ASSERT_EQ(pass.m_streamLocations.resize(1), Result::Ok);
            // The same offset is written to the shader's stream definition below; the two must
            // agree for the pass's input to be matched with that definition.
            pass.m_streamLocations.m_els[0].m_offset = kStreamOffset;
            locate(pass.m_vertexParameterLocation, 2, kMatrixOffset, ParameterMatrix4);
            locate(pass.m_fragmentParameterLocation, 1, kColourOffset, ParameterFloat4);
        }
        target.m_parameterBufferSize = kShaderBlockSize;
        ASSERT_EQ(target.m_streamDefinitionsForPasses.resize(1), Result::Ok);
        PShaderStreamDefinition& stream = target.m_streamDefinitionsForPasses.m_els[0];
        stream.m_renderType = &g_position;
        stream.m_name.assign("position");
        stream.m_bufferLoc.m_offset = kStreamOffset;
    }

    // Segment k must already exist. The strip runs bottom left, bottom right, top left, top right,
    // from y = -0.5 to 0.5.
    void addQuad(uint32_t k, float left, float right)
    {
        PGeometry::PMeshSegment& segment = mesh.m_meshSegments.m_els[k];
        segment.m_materialIndex = k;
        segment.m_primitiveType = 3; // a strip
        ASSERT_EQ(segment.m_vertexData.resize(1), Result::Ok);
        PGeometry::PDataBlockGL& block = segment.m_vertexData.m_els[0];
        // A stride of 8 bytes (two floats), 4 vertices and 1 stream: 32 bytes, the size of
        // corners.
        ASSERT_EQ(block.setLayout(8, 4, 1), Result::Ok);
        block.m_streams.m_els[0].m_renderDataType = &g_position;
        block.m_streams.m_els[0].m_type = 1;
        block.m_streams.m_els[0].m_streamSet = 0;
        const float corners[8] = {left, -0.5f, right, -0.5f, left, 0.5f, right, 0.5f};
        PGeometry::PBufferMapping mapping;
        ASSERT_EQ(block.mapNextBuffer(&mapping), Result::Ok);
        // The pointer is good just between mapNextBuffer() and unmapNextBuffer(), so the copy
        // belongs here.
        std::memcpy(mapping.m_data, corners, sizeof(corners));
        ASSERT_EQ(block.unmapNextBuffer(), Result::Ok);
    }

    // Opens a scene in the test pass under the camera and draws the instance.
    PResult draw(PRenderer& renderer)
    {
        EXPECT_EQ(renderer.beginScene(ClearColor | ClearDepth), Result::Ok);
        // Set once the scene is open and before the draw, which is refused without a pass type.
        renderer.m_currentSceneRenderPassType = &g_testPass;
        renderer.setCamera(&camera);
        // The result is held back until the scene has been closed, so a failing draw does not
        // leave a scene open for the rest of the test.
        const PResult result = renderer.renderMeshInstance(instance.get(), instance->m_materialSet, nullptr, 0);
        EXPECT_EQ(renderer.endScene(), Result::Ok);
        return result;
    }

    // The draw records of the open batch.
    std::vector<const PRenderCommand*> drawRecords() const
    {
        // To be called inside the function given to record(), while the batch is open. A null
        // first record means there is nothing to walk, and the list comes back empty.
        std::vector<const PRenderCommand*> draws;
        for (const PRenderCommand* record = renderer.getBatchFirst(); record && record != renderer.getBatchEnd();
             ++record)
            if (record->m_opcode == OpcodeDrawMesh || record->m_opcode == OpcodeDrawMeshInstanced)
                draws.push_back(record);
        return draws;
    }

    // RGB of the pixel at (x, y), rows bottom first.
    static std::vector<uint8_t> pixel(const std::vector<uint8_t>& frame, int width, int x, int y)
    {
        // Rows are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes, and (30 + 3) &
        // ~3 gives a pitch of 32.
        const size_t pitch = (size_t(width) * 3 + 3) & ~size_t{3};
        const uint8_t* at = &frame[size_t(y) * pitch + size_t(x) * 3];
        return {at[0], at[1], at[2]};
    }

    // The declaration order matters: the programs are constructed from these strings, and the
    // instance further down is destroyed before the mesh it draws.
    PString vertexCode, fragmentCode;
    PShaderVertexProgram vertexProgram{vertexCode};
    PShaderFragmentProgram fragmentProgram{fragmentCode};
    PEffectVariant variant{nullptr};
    std::unique_ptr<MaterialBlock> red, green;
    std::unique_ptr<PMaterial> redMaterial, greenMaterial;
    PGeometry::PMesh mesh;
    std::unique_ptr<PMeshInstance> instance;
    PWorldMatrix cameraPlace;
    PCameraOrthographic camera;
};

// Components of exactly 0 and 1 convert to 0 and 255 without rounding, so the pixels can be
// compared for equality.
const std::vector<uint8_t> kRed{255, 0, 0};
const std::vector<uint8_t> kGreen{0, 255, 0};

} // namespace

TEST_F(MeshDraw, BothSegmentsAppearAtTheirPlacesInTheReadBackFrame)
{
    record([&](PRenderer& r) { EXPECT_EQ(draw(r), Result::Ok); });
    const std::vector<uint8_t> frame = readBack();
    // In clip coordinates width / 4 is x = -0.5, inside the left quad, and width * 3 / 4 is x =
    // 0.5, inside the right one. Below, width / 2 falls in the gap between them, and height / 8 is
    // y = -0.75, under the quads' lower edge at -0.5.
    EXPECT_EQ(pixel(frame, width, width / 4, height / 2), kRed);
    EXPECT_EQ(pixel(frame, width, width * 3 / 4, height / 2), kGreen);
    vtest::expectClearColour(pixel(frame, width, width / 2, height / 2).data());
    vtest::expectClearColour(pixel(frame, width, width / 4, height / 8).data());
    EXPECT_TRUE(drainCgErrors()) << g_cgLastError;
}

TEST_F(MeshDraw, ASegmentWhoseMaterialIsPastTheSetIsLeftOutWithOneLine)
{
    mesh.m_meshSegments.m_els[0].m_materialIndex = 5;
    LogCapture log;
    // Leaving a segment out is not a failure: the draw still returns Ok and goes on to the next
    // segment.
    record([&](PRenderer& r) { EXPECT_EQ(draw(r), Result::Ok); });
    EXPECT_TRUE(log.contains(1, "Segment 0 of the mesh names material 5 of a set of 2; it is not drawn.\n"));
    EXPECT_EQ(log.lines.size(), 1u);
    const std::vector<uint8_t> frame = readBack();
    vtest::expectClearColour(pixel(frame, width, width / 4, height / 2).data());
    EXPECT_EQ(pixel(frame, width, width * 3 / 4, height / 2), kGreen);
}

TEST_F(MeshDraw, TwoPassesRecordTwoDrawsPerSegmentAndRaiseEachBusyCounterByTwo)
{
    setPassCount(2);
    // The counter of segment 0's only vertex block, read once while the draws are pending and once
    // after they have run.
    int32_t* counter = mesh.m_meshSegments.m_els[0].m_vertexData.m_els[0].busyCountOf(0);
    record([&](PRenderer& r) {
        EXPECT_EQ(draw(r), Result::Ok);
        const std::vector<const PRenderCommand*> draws = drawRecords();
        // Two segments times two passes.
        ASSERT_EQ(draws.size(), 4u);
        // Just the two draws of segment 0 use this block, whereas the four draws share one
        // scene-wide block, whose count is therefore 4.
        EXPECT_EQ(*counter, 2);
        PSceneWideParameterBuffer* sceneWide = r.getSceneWideParameterBlock();
        ASSERT_NE(sceneWide, nullptr);
        EXPECT_EQ(readBusyCount(sceneWide->m_busyCount), 4);
        for (size_t i = 0; i < draws.size(); ++i) {
            SCOPED_TRACE(i);
            // Passes run innermost: records 0 to 3 are segment 0 pass 0, segment 0 pass 1, segment
            // 1 pass 0, segment 1 pass 1. Hence i % 2 is the pass and i / 2 the segment.
            EXPECT_EQ(draws[i]->word(6).p, &shader().m_passes.m_els[i % 2]);
            EXPECT_EQ(draws[i]->word(7).p, &mesh.m_meshSegments.m_els[i / 2]);
            EXPECT_EQ(draws[i]->word(8).u, i / 2);
            EXPECT_EQ(draws[i]->word(9).p, sceneWide);
            EXPECT_EQ(draws[i]->word(15).u, 4u);
        }
        // The two passes of a segment share this pointer, while the segments differ in it.
        EXPECT_EQ(draws[0]->word(13).p, draws[1]->word(13).p);
        EXPECT_NE(draws[0]->word(13).p, draws[2]->word(13).p);
    });
    // The render thread lowered them again.
    EXPECT_EQ(*counter, 0);
}

TEST_F(MeshDraw, ASegmentWhoseVariantLacksThePassRecordsNothingWhileTheOthersDraw)
{
    PEffectVariant other{nullptr};
    ASSERT_EQ(other.m_sceneRenderPasses.resize(1), Result::Ok);
    // This variant knows the other pass alone, so the lookup of the test pass finds nothing for
    // segment 0. That counts as nothing to draw, not as an error.
    other.m_sceneRenderPasses.m_els[0].m_passType = &g_otherPass;
    PMaterial elsewhere(&other, nullptr);
    // The instance already exists at this point, so the draw has to pick up the change through the
    // mesh's default set.
    mesh.m_defaultMaterials.m_materials.getStorage()[0] = &elsewhere;
    record([&](PRenderer& r) {
        EXPECT_EQ(draw(r), Result::Ok);
        const std::vector<const PRenderCommand*> draws = drawRecords();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->word(7).p, &mesh.m_meshSegments.m_els[1]);
    });
}

TEST_F(MeshDraw, AMaterialDrawsTheCurrentPassTypeAsItsRemappedOne)
{
    // The variant has no record for the other pass. The red material turns it into the test pass
    // and is drawn; the green one has no remap, so its segment records nothing.
    redMaterial->m_remapFrom = &g_otherPass;
    redMaterial->m_remapTo = &g_testPass;
    record([&](PRenderer& r) {
        EXPECT_EQ(r.beginScene(ClearColor), Result::Ok);
        r.m_currentSceneRenderPassType = &g_otherPass;
        EXPECT_EQ(r.renderMeshInstance(instance.get(), instance->m_materialSet, nullptr, 0), Result::Ok);
        const std::vector<const PRenderCommand*> draws = drawRecords();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->word(7).p, &mesh.m_meshSegments.m_els[0]);
        EXPECT_EQ(r.endScene(), Result::Ok);
    });
}

TEST_F(MeshDraw, AnUnsatisfiedStreamLogsItsTypeAndFailsKeepingEarlierRecords)
{
    // Segment 0 keeps its stream and is recorded first. Segment 1 then stops the draw with
    // NotFound, where a bad material index merely skips its segment.
    mesh.m_meshSegments.m_els[1].m_vertexData.m_els[0].m_streams.m_els[0].m_renderDataType = nullptr;
    LogCapture log;
    record([&](PRenderer& r) {
        EXPECT_EQ(draw(r), Result::NotFound);
        // The record made before the failure stays in the batch.
        ASSERT_EQ(drawRecords().size(), 1u);
    });
    EXPECT_TRUE(log.contains(1, "Failed to find data block/vertex stream to satisfy RDT MESH_DRAW_POSITION for stream 0\n"));
}

TEST_F(MeshDraw, TheRendererRefusesWithoutASceneOrPassTypeAndANullMaterialEndsTheDraw)
{
    // Outside record() no scene is open, and that is refused with SetOnce.
    EXPECT_EQ(renderer.renderMeshInstance(instance.get(), nullptr, nullptr, 0), Result::SetOnce);
    record([&](PRenderer& r) {
        EXPECT_EQ(r.beginScene(ClearColor), Result::Ok);
        r.m_currentSceneRenderPassType = nullptr;
        EXPECT_EQ(r.renderMeshInstance(instance.get(), nullptr, nullptr, 0), Result::NotInitialized);
        r.m_currentSceneRenderPassType = &g_testPass;
        // The calls here pass a null material set, and the draw then falls back to the mesh's own
        // defaults. So emptying slot 1 reaches it: segment 0 is recorded, and segment 1 ends the
        // draw with an error.
        mesh.m_defaultMaterials.m_materials.getStorage()[1] = nullptr;
        EXPECT_EQ(r.renderMeshInstance(instance.get(), nullptr, nullptr, 0), Result::InsufficientInformation);
        EXPECT_EQ(drawRecords().size(), 1u);
        EXPECT_EQ(r.endScene(), Result::Ok);
    });
}

TEST_F(MeshDraw, APoseOfManyMatricesTakesItsScratchFromThePreprocessRingAndGivesItBack)
{
    // Declared in the test so that it lasts through recording and read back, and goes before the
    // fixture's TearDown.
    PreprocessRing scratchRing;
    PPreprocessRingBuffer& ring = PPreprocessRingBuffer::getInstance();
    ASSERT_EQ(mesh.m_defaultPose.resize(200), Result::Ok);
    ASSERT_EQ(mesh.m_matrixParents.resize(200), Result::Ok);
    for (uint32_t i = 0; i < 200; ++i) {
        mesh.m_defaultPose.m_els[i] = PMatrix4(Matrix4::identity());
        // Matrix 0 gets parent -1, which makes it the root; matrix i hangs off i - 1, giving one
        // chain of 200 identities.
        mesh.m_matrixParents.m_els[i] = int32_t(i) - 1;
    }
    // Segment 1 hangs off the last matrix, which its chain of parents leaves where it was.
    mesh.m_meshSegments.m_els[1].m_matrixIndex = 199;
    // Run again because the pose was resized after SetUp built the instance.
    ASSERT_EQ(instance->setMesh(mesh), Result::Ok);
    record([&](PRenderer& r) { EXPECT_EQ(draw(r), Result::Ok); });
    PPreprocessRingBufferBlock* scratch = ring.getTail();
    // Head and tail apart show that a block was taken from the ring.
    EXPECT_NE(ring.getHead(), scratch);
    // One matrix more than the 200 of the pose.
    EXPECT_EQ(scratch->m_size, 201u * sizeof(PMatrix4));
    // A busy count of 0 after the draw has run means the block has been given back for reuse.
    EXPECT_EQ(scratch->m_busy.load(), 0u);
    EXPECT_EQ(pixel(readBack(), width, width * 3 / 4, height / 2), kGreen);
}

// More pose matrices than the ring holds: the instance is left out with one line, where its
// scratch would have been null.
TEST_F(MeshDraw, APoseThePreprocessRingCannotHoldLeavesTheInstanceOutWithOneLine)
{
    PreprocessRing scratchRing;
    // 16,400 matrices of 64 bytes are 1,049,600 bytes, 1,024 more than the whole ring.
    ASSERT_EQ(mesh.m_defaultPose.resize(16400), Result::Ok);
    ASSERT_EQ(instance->setMesh(mesh), Result::Ok);
    LogCapture log;
    record([&](PRenderer& r) {
        // The draw still returns Ok, though neither segment is recorded.
        EXPECT_EQ(draw(r), Result::Ok);
        EXPECT_TRUE(drawRecords().empty());
    });
    EXPECT_TRUE(log.contains(1, "The pose of the mesh instance has too many matrices (16400) for the preprocess ring; "
                                "it is not drawn.\n"));
    EXPECT_EQ(log.lines.size(), 1u);
}

// A context variant cached past the pass's shaders would index past them: that segment is left
// out with one line, the other draws.
TEST_F(MeshDraw, ACachedContextVariantPastThePassShadersLeavesItsSegmentOutWithOneLine)
{
    PMeshInstanceSegmentContext& context = instance->m_segmentContext.m_els[0];
    // Naming the material's own variant makes the cached index count as current, so the draw uses
    // the 3 instead of working out a new one.
    context.m_cachedEffectVariant = &variant;
    context.m_cachedVariantIndex = 3;
    LogCapture log;
    record([&](PRenderer& r) { EXPECT_EQ(draw(r), Result::Ok); });
    EXPECT_TRUE(log.contains(1, "Context variant 3 of the pass has no shader (1 shaders); the segment is not drawn.\n"));
    EXPECT_EQ(log.lines.size(), 1u);
    const std::vector<uint8_t> frame = readBack();
    // The left quad is missing although its material and vertices are in order; the cached index
    // alone kept it out.
    vtest::expectClearColour(pixel(frame, width, width / 4, height / 2).data());
    EXPECT_EQ(pixel(frame, width, width * 3 / 4, height / 2), kGreen);
}
