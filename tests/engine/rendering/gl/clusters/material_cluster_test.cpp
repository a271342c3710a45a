// Effect variants and materials written by the cluster tool and loaded by the engine's loader,
// drawn through the render thread on the process's device. The engine is started as the program
// starts it, so loaded variants build their pass lookup from its numbering.
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tools/cluster_writer/cluster_writer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::command;

namespace {

constexpr const char* kVertexSource = R"(
layout(location = 0) in vec2 position;
void main()
{
    gl_Position = vec4(position, 0.0, 1.0);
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

// Where the material's colour lies in its parameter buffer: right after the header.
constexpr uint16_t kColourOffset = 32;
constexpr uint16_t kBufferSize = kColourOffset + 16;

// An effect of no switches and one context variant, whose variant draws "Opaque" with one pass
// of the two programs; the pass takes its colour from group 1, the material's buffer, and the
// strip's corners from the stream entry at the start of group 3. A material of the variant
// holds its colour. Written as a cluster file.
class MaterialClusterWriter
{
public:
    explicit MaterialClusterWriter(const float colour[4], uint32_t storedDefinitionCount)
    {
        codes[0].assign(kVertexSource);
        codes[1].assign(kFragmentSource);
        describe(vertexProgram.m_paramsAndStreams, "position", nullptr);
        describe(fragmentProgram.m_paramsAndStreams, nullptr, "colour");

        EXPECT_EQ(effect.m_contextVariantSwitches.resize(1), Result::Ok); // the empty key

        EXPECT_EQ(variant.m_sceneRenderPasses.resize(1), Result::Ok);
        PSceneRenderPass& record = variant.m_sceneRenderPasses.m_els[0];
        record.m_passType = &g_sceneRenderPassTypeOpaque;
        EXPECT_EQ(record.m_shaders.resize(1), Result::Ok);
        PArray<PShaderPass>& passes = record.m_shaders.m_els[0].m_passes;
        EXPECT_EQ(passes.resize(1), Result::Ok);
        PShaderPass& pass = passes.m_els[0];
        pass.m_vertexProgram = &vertexProgram;
        pass.m_fragmentProgram = &fragmentProgram;
        EXPECT_EQ(pass.m_streamLocations.resize(1), Result::Ok);
        PShaderPassParameterLocationTypes& uniforms = pass.m_fragmentParameterLocation;
        EXPECT_EQ(uniforms.m_parameterLocations.resize(1), Result::Ok);
        uniforms.m_parameterLocations.m_els[0].m_offset = kColourOffset;
        uniforms.m_parameterLocations.m_els[0].m_type = ParameterFloat4;
        uniforms.m_parameterStart[1] = 0;
        uniforms.m_parameterCount[1] = 1;

        EXPECT_EQ(variant.m_tweakableShaderParameterDefinitions.resize(1), Result::Ok);
        PShaderParameterDefinition& definition = variant.m_tweakableShaderParameterDefinitions.m_els[0];
        definition.m_name.assign("colour");
        definition.m_dataType = 3; // float4
        definition.m_bufferLoc.m_offset = kColourOffset;
        definition.m_bufferLoc.m_size = 16;
        variant.m_tweakableParameterBufferSize = kBufferSize;

        std::memset(bufferBlock, 0, sizeof bufferBlock);
        buffer = new (bufferBlock) PParameterBuffer(&variant);
        EXPECT_EQ(PParameterBuffer::setParameter(buffer, &definition, colour), Result::Ok);
        // As a file written by another tool may store it: the view's count without the
        // not-owned bit.
        buffer->m_tweakableShaderParameterDefinitions.m_count = storedDefinitionCount;
        material.emplace(&variant, buffer);
    }

    ~MaterialClusterWriter()
    {
        // The live buffer borrows the variant's definitions, whatever its count word says.
        buffer->m_tweakableShaderParameterDefinitions.m_count |= kArrayNotOwned;
        buffer->~PParameterBuffer();
    }

    std::vector<unsigned char> write() const
    {
        Tools::PClusterWriter writer;
        writer.addList(*getClassDescriptor<PString>(), codes, 2);
        writer.addList(*getClassDescriptor<PShaderVertexProgram>(), &vertexProgram, 1);
        writer.addList(*getClassDescriptor<PShaderFragmentProgram>(), &fragmentProgram, 1);
        writer.addList(*getClassDescriptor<PEffect>(), &effect, 1);
        writer.addList(*getClassDescriptor<PEffectVariant>(), &variant, 1);
        writer.addList(*getClassDescriptor<PParameterBuffer>(), buffer, 1);
        writer.addList(*getClassDescriptor<PMaterial>(), &*material, 1);
        std::vector<unsigned char> file;
        EXPECT_EQ(writer.write(file), Result::Ok);
        return file;
    }

private:
    static void describe(PShaderProgramParamsAndStreamsGL& table, const char* stream, const char* uniform)
    {
        if (stream) {
            EXPECT_EQ(table.m_streamDefinitions.resize(1), Result::Ok);
            table.m_streamDefinitions.m_els[0].assign(stream);
        }
        if (uniform) {
            EXPECT_EQ(table.m_parameterDefinitions.resize(1), Result::Ok);
            table.m_parameterDefinitions.m_els[0].m_name.assign(uniform);
            table.m_parameterDefinitions.m_els[0].m_parameterType = ParameterFloat4;
        }
    }

    PString codes[2];
    PShaderVertexProgram vertexProgram{codes[0]};
    PShaderFragmentProgram fragmentProgram{codes[1]};
    PEffect effect;
    PEffectVariant variant{&effect};
    alignas(16) unsigned char bufferBlock[kBufferSize];
    PParameterBuffer* buffer = nullptr;
    std::optional<PMaterial> material;
};

template <typename T> T* firstLoaded(PCluster& cluster)
{
    for (PInstanceList* list : cluster.getInstanceLists()) {
        if (list->m_class == getClassDescriptor<T>())
            return static_cast<T*>(list->m_class->objectOf(list->m_firstObject));
    }
    return nullptr;
}

class MaterialCluster : public vtest::RenderThreadTest
{
protected:
    static void SetUpTestSuite()
    {
        constructStaticEngineObjects();
        ASSERT_EQ(initializeEngine(), Result::Ok);
    }

    void SetUp() override
    {
        vtest::RenderThreadTest::SetUp();
        const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        ASSERT_EQ(positions.setLayout(8, 4, 1), 0u);
        PGeometry::PBufferMapping mapping;
        ASSERT_EQ(positions.mapNextBuffer(&mapping), 0u);
        std::memcpy(mapping.m_data, corners, sizeof corners);
        ASSERT_EQ(positions.unmapNextBuffer(), 0u);
        positionElement.m_type = 1; // two floats
        positionElement.m_renderDataType = &perVertex;
        stream.m_dataBlock = &positions;
        stream.m_streamElement = &positionElement;
        stream.m_bufferIndex = 0;
        segment.m_primitiveType = 3;
    }

    void TearDown() override
    {
        {
            PRenderContextLock lock;
            positions.destroy();
            // Programs go while the device's Cg context still holds them, and with them the
            // cluster.
            for (PShaderVertexProgram* program : {firstLoaded<PShaderVertexProgram>(cluster)})
                release(program ? &program->m_binding : nullptr);
            for (PShaderFragmentProgram* program : {firstLoaded<PShaderFragmentProgram>(cluster)})
                release(program ? &program->m_binding : nullptr);
            cluster.deleteAllInstances();
        }
        vtest::RenderThreadTest::TearDown();
    }

    static void release(PCgBindingGL* binding)
    {
        if (binding && binding->m_cgProgram)
            cgDestroyProgram(binding->m_cgProgram);
        if (binding)
            binding->m_cgProgram = nullptr;
    }

    PMaterial* load(const float colour[4], uint32_t storedDefinitionCount = 1 | kArrayNotOwned)
    {
        const std::vector<unsigned char> file = MaterialClusterWriter(colour, storedDefinitionCount).write();
        PSerialization::PStreamReaderMemory reader(file.data(), uint32_t(file.size()));
        EXPECT_EQ(PSerialization::loadClusterFromStream(reader, cluster), Result::Ok);
        return firstLoaded<PMaterial>(cluster);
    }

    // The road of a draw: the material's pass type, the variant's record of it, the context
    // variant the effect's switches choose, its shader's pass. Null when the variant lacks the
    // pass type.
    const PShaderPass* passFor(const PMaterial& material, const PSceneRenderPassType* current)
    {
        const PEffectVariant& variant = *material.m_effectVariant;
        const PSceneRenderPass* record = variant.getSceneRenderPass(material.remapPassType(current));
        if (!record)
            return nullptr;
        PMeshSegmentContext segmentContext;
        const int32_t index = variant.m_effect->findContextVariant(nullptr, sceneContext, segmentContext, nullptr);
        EXPECT_EQ(index, 0);
        if (index < 0 || uint32_t(index) >= record->m_shaders.getCount())
            return nullptr;
        return &record->m_shaders.m_els[index].m_passes.m_els[0];
    }

    // One frame: the material's strip when the road gives a pass, read back after the scene.
    std::vector<uint8_t> drawFrame(const PMaterial& material, const PSceneRenderPassType* current)
    {
        std::vector<uint8_t> frame(pitch * size_t(height), 0xEE);
        PRenderCommand readBack = command(OpcodeReadBackBuffer);
        readBack.word(2).p = frame.data();
        if (const PShaderPass* pass = passFor(material, current)) {
            PRenderCommand draw = command(OpcodeDrawMesh);
            draw.word(6).p = const_cast<PShaderPass*>(pass);
            draw.word(7).p = &segment;
            draw.word(10).p = material.m_parameterBuffer;
            draw.word(12).p = &stream;
            draw.word(15).u = 4;
            execute({command(OpcodeBeginScene, {3}), draw, command(OpcodeEndScene), readBack});
        } else {
            execute({command(OpcodeBeginScene, {3}), command(OpcodeEndScene), readBack});
        }
        return frame;
    }

    const size_t pitch = (size_t(width) * 3 + 3) & ~size_t{3};
    PCluster cluster;
    PGeometry::PDataBlockGL positions;
    PGeometry::PRenderDataType perVertex{"POSITION", 0};
    PGeometry::PVertexStream positionElement;
    PShaderParameterCaptureBufferStream stream;
    PGeometry::PMeshSegmentGL segment;
};

} // namespace

// The quad in the middle of the frame shows the material's colour; a pass type the variant has
// no record of draws nothing, leaving the clear colour.
TEST_F(MaterialCluster, ALoadedMaterialDrawsItsColourInTheVariantsOpaquePass)
{
    const float orange[4] = {1.0f, 0.6f, 0.0f, 1.0f};
    const PMaterial* material = load(orange);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->m_effectVariant, nullptr);
    ASSERT_NE(material->m_parameterBuffer, nullptr);
    EXPECT_EQ(material->m_parameterBuffer->m_effectVariant, material->m_effectVariant);

    std::vector<uint8_t> frame = drawFrame(*material, &g_sceneRenderPassTypeOpaque);
    const uint8_t* inside = &frame[24 * pitch + 32 * 3];
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 153);
    EXPECT_EQ(inside[2], 0);
    vtest::expectClearColour(&frame[2 * pitch + 2 * 3]);

    frame = drawFrame(*material, &g_sceneRenderPassTypeNull);
    vtest::expectClearColour(&frame[24 * pitch + 32 * 3]);
    vtest::expectClearColour(&frame[2 * pitch + 2 * 3]);
}

// A stored count word without the not-owned bit would let the buffer free the variant's cluster
// storage; loaded, it is the variant's count, borrowed. The cluster's teardown then frees
// nothing twice (ASan).
TEST_F(MaterialCluster, ALoadedBufferBorrowsItsVariantsDefinitionsWhateverItsStoredCountWord)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const PMaterial* material = load(grey, 1);
    ASSERT_NE(material, nullptr);
    const PParameterBuffer& buffer = *material->m_parameterBuffer;
    const PEffectVariant& variant = *material->m_effectVariant;
    EXPECT_EQ(buffer.m_tweakableShaderParameterDefinitions.m_count, 1u | kArrayNotOwned);
    EXPECT_EQ(buffer.m_tweakableShaderParameterDefinitions.m_els, variant.m_tweakableShaderParameterDefinitions.m_els);
    EXPECT_EQ(buffer.m_parameterBufferSize, kBufferSize);
    float colour[4];
    std::memcpy(colour, reinterpret_cast<const uint8_t*>(&buffer) + kColourOffset, sizeof colour);
    EXPECT_EQ(colour[0], 0.5f);
    EXPECT_EQ(colour[3], 1.0f);
}
