// Effect clusters as the compiler writes them, loaded back by the runtime's loader. Loading
// variants makes the pass numbering final, so the engine starts once for the whole program.
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/parameter_layout.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tests/engine/rendering/gl/gl_test_support.h"
#include "tools/effect_compiler/effect_compiler.h"
#include "tests/support/program_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using Vudad::Tools::PEffectDescription;

namespace {

// Opened in binary so the text reaches the parser and compiler byte for byte. A file that cannot
// be opened gives an empty string rather than a failure here, so a wrong name shows up in a later
// check. VELLMARK_SHADER_DIR must be a string literal, since it is joined to "/" at compile time.
std::string readShaderFile(const std::string& name)
{
    std::ifstream file(vtest::fromProgram(VELLMARK_SHADER_DIR "/" + std::string(name)), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The check is EXPECT and not ASSERT because a fatal check can only return from a void function.
// After a parse failure the test therefore goes on with whatever the parser had filled in.
PEffectDescription describe(const std::string& text)
{
    PEffectDescription description;
    std::string error;
    EXPECT_TRUE(Tools::parseEffectDescription(text, description, error)) << error;
    return description;
}

// Both fixtures go through this one guard: one calls it once per suite, the other before each of
// its tests. The static flag keeps the engine's start to a single run per process whichever comes
// first.
struct EffectCompilerStart
{
    static void start()
    {
        static bool started = false;
        if (started)
            return;
        // Set before the work, so a start that failed is not tried again by the next caller.
        started = true;
        constructStaticEngineObjects();
        // A failure here returns from start() only; it does not by itself return from the function
        // that called it.
        ASSERT_EQ(initializeEngine(), Result::Ok);
    }
};

// The test framework builds a new fixture object for each test, so each test gets its own empty
// cluster. The effect returned by compileAndLoad belongs to the cluster it was loaded into and may
// be used only while that cluster lives.
class EffectCompiler : public testing::Test
{
protected:
    static void SetUpTestSuite() { EffectCompilerStart::start(); }

    // The effect of the compiled cluster, loaded into into (the fixture's cluster by default).
    const PEffect* compileAndLoad(PEffectDescription description, PCluster* into = nullptr)
    {
        PCluster& cluster = into ? *into : this->cluster;
        // A parsed description names its source file but the compiler works on the text, so the
        // text is filled in here. A source the caller has already set is kept, and because the
        // description is passed by value the caller's copy stays as it was.
        if (description.m_source.empty())
            description.m_source = readShaderFile(description.m_sourceFile);
        std::vector<unsigned char> file;
        std::string error;
        EXPECT_EQ(Tools::compileEffect(description, file, error), Result::Ok) << error;
        // The reader is given a pointer into file and its length, so the vector must stay alive
        // and unresized until the load is done.
        PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
        EXPECT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok);
        // A cluster keeps its objects in lists by class. The first list of the effect class
        // decides, and only its first object is returned; further effects in the same cluster
        // would go unseen.
        for (PInstanceList* list : cluster.getInstanceLists())
            if (list->m_class == getClassDescriptor<PEffect>())
                return static_cast<const PEffect*>(list->m_class->objectOf(list->m_firstObject));
        // Reached when no list is of the effect class. Callers check the null with ASSERT_NE
        // before they read the effect.
        ADD_FAILURE() << "no effect in the cluster";
        return nullptr;
    }

    PCluster cluster;
};

const char* const kSprite = "sprite.effect";

// Copies the options to standard strings in their stored order, so that one comparison covers the
// count, the texts and the order.
std::vector<std::string> options(const PShaderSource& source)
{
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < source.m_compileOptions.getCount(); ++i)
        texts.emplace_back(source.m_compileOptions.m_els[i].c_str());
    return texts;
}

} // namespace

TEST(EffectDescription, FaultsNameTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"effect A\nsource a.glsl\npass Opaque opaque\nmaterial Colour float5\n", "line 4: unknown kind float5"},
        {"effect A\nsource a.glsl\ninstance modelviewprojection float4x4\n", "line 3: unknown instance semantic"},
        {"effect A\nsource a.glsl\nstream Vertex texture2d\n", "line 3: a stream takes a plain kind"},
        {"effect A\nmaterial X float\nmaterial X float4\n", "line 3: X given twice"},
        {"pass Opaque glowing\n", "line 1: unknown blend glowing"},
        {"pass Opaque normal depthless\n", "line 1: pass takes"},
        {"variant =1\n", "line 1: a material switch is NAME=VALUE"},
        {"define =1\n", "line 1: a define is NAME or NAME=VALUE"},
        {"lights many\n", "line 1: lights takes a count"},
        {"effect A B\n", "line 1: effect takes one name"},
        {"shade A\n", "line 1: unknown statement shade"},
        {"# nothing\nsource a.glsl\npass Opaque opaque\n", "line 3: an effect needs its name and source"},
        {"effect A\nsource a.glsl\n", "line 2: an effect needs a pass"},
    };
    for (const auto& test : cases) {
        PEffectDescription description;
        std::string error;
        EXPECT_FALSE(Tools::parseEffectDescription(test.text, description, error)) << test.text;
        EXPECT_EQ(error.rfind(test.error, 0), 0u) << error;
    }
}

TEST_F(EffectCompiler, TheSpriteEffectLoadsWithTheRuntimesLayout)
{
    PEffectDescription description = describe(readShaderFile(kSprite));
    const PEffect* effect = compileAndLoad(description);
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->m_effectFile.c_str(), "Shaders/Sprite.cgfx");
    ASSERT_EQ(effect->m_effectVariants.getCount(), 1u);
    // Without context switches there is still one key, the empty one, which is why each pass
    // record below holds exactly one shader.
    ASSERT_EQ(effect->m_contextVariantSwitches.getCount(), 1u);
    const PEffectVariant& variant = *effect->m_effectVariants.m_els[0];
    EXPECT_EQ(variant.m_effect, effect);

    // Material values after the buffer object's header, placed as the runtime packs them.
    const PArray<PShaderParameterDefinition>& tweakable = variant.m_tweakableShaderParameterDefinitions;
    ASSERT_EQ(tweakable.getCount(), 2u);
    EXPECT_STREQ(tweakable.m_els[0].m_name.c_str(), "TextureSampler");
    EXPECT_EQ(tweakable.m_els[0].m_parameterType, CaptureTexture2D);
    EXPECT_STREQ(tweakable.m_els[1].m_name.c_str(), "InvertCowColors");
    // The loaded definitions are copied because the packing writes places into what it is given.
    // The copy is packed afresh and then compared with what the compiler stored in the file.
    std::vector<PShaderParameterDefinition> packed(tweakable.m_els, tweakable.m_els + 2);
    uint32_t end = 0;
    ASSERT_EQ(packParameterLayout(sizeof(PParameterBuffer), packed.data(), 2, &end), Result::Ok);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(tweakable.m_els[i].m_bufferLoc.m_offset, packed[i].m_bufferLoc.m_offset) << i;
        EXPECT_EQ(tweakable.m_els[i].m_bufferLoc.byteSize(), packed[i].m_bufferLoc.byteSize()) << i;
        EXPECT_GE(tweakable.m_els[i].m_bufferLoc.m_offset, sizeof(PParameterBuffer)) << i;
    }
    // The size is the packed end rounded up to a multiple of 16: an end of 84 gives 99 & ~15 = 96,
    // while 80 stays 80.
    EXPECT_EQ(variant.m_tweakableParameterBufferSize, (end + 15) & ~15u);
    const PArray<PShaderParameterDefinition>& instance = variant.m_untweakableShaderParameterDefinitions;
    ASSERT_EQ(instance.getCount(), 1u);
    EXPECT_EQ(instance.m_els[0].m_parameterType, 0x84); // modelviewproj
    // Sixteen floats of four bytes each.
    EXPECT_EQ(instance.m_els[0].m_bufferLoc.byteSize(), 64u);
    EXPECT_EQ(variant.m_untweakableParameterBufferSize, instance.m_els[0].m_bufferLoc.m_offset + 64u);

    // Fatal, because the loop uses the same index into the description's passes.
    ASSERT_EQ(variant.m_sceneRenderPasses.getCount(), description.m_passes.size());
    for (uint32_t p = 0; p < variant.m_sceneRenderPasses.getCount(); ++p) {
        const PSceneRenderPass& record = variant.m_sceneRenderPasses.m_els[p];
        EXPECT_STREQ(record.m_passType->getName(), description.m_passes[p].m_passType.c_str());
        // Compares addresses: the lookup by pass type has to return this very record, so two
        // records of one type would fail here.
        EXPECT_EQ(variant.getSceneRenderPass(record.m_passType), &record);
        ASSERT_EQ(record.m_shaders.getCount(), 1u);
        ASSERT_EQ(record.m_entryPoints.getCount(), 1u);
        const PShader& shader = record.m_shaders.m_els[0];
        EXPECT_EQ(shader.m_parameterBufferFrequenciesRequired, 0xEu);
        ASSERT_EQ(shader.m_streamDefinitionsForPasses.getCount(), 3u);
        ASSERT_EQ(shader.m_passes.getCount(), 1u);
        const PShaderPass& pass = shader.m_passes.m_els[0];
        for (uint32_t s = 0; s < 3; ++s) {
            const PShaderStreamDefinition& stream = shader.m_streamDefinitionsForPasses.m_els[s];
            EXPECT_STREQ(stream.m_renderType->getName(), description.m_streams[s].m_name.c_str());
            // The pass's stream locations run parallel to the shader's stream definitions, entry s
            // of one belonging to entry s of the other.
            EXPECT_EQ(pass.m_streamLocations.m_els[s].m_offset, stream.m_bufferLoc.m_offset);
            EXPECT_LE(stream.m_bufferLoc.m_offset + stream.m_bufferLoc.byteSize(), shader.m_parameterBufferSize);
        }
        // Both stages find the material's float and the matrix by the definitions' places.
        for (const PShaderPassParameterLocationTypes* table : {&pass.m_vertexParameterLocation, &pass.m_fragmentParameterLocation}) {
            // Group 1 counts one entry although the material has two values, because the texture
            // is kept in a table of its own, checked after this loop. The counts are fatal since
            // the first entry is read right after.
            ASSERT_EQ(table->m_parameterCount[1], 1u);
            EXPECT_EQ(table->groupEntries(1)[0].m_offset, tweakable.m_els[1].m_bufferLoc.m_offset);
            EXPECT_EQ(table->groupEntries(1)[0].m_type, 0);
            ASSERT_EQ(table->m_parameterCount[2], 1u);
            EXPECT_EQ(table->groupEntries(2)[0].m_offset, instance.m_els[0].m_bufferLoc.m_offset);
            EXPECT_EQ(table->groupEntries(2)[0].m_type, DataTypeFloat4x4);
        }
        ASSERT_EQ(pass.m_fragmentTexParameterLocation.m_parameterCount[1], 1u);
        EXPECT_EQ(pass.m_fragmentTexParameterLocation.groupEntries(1)[0].m_offset, tweakable.m_els[0].m_bufferLoc.m_offset);

        // The pass holds its programs through a more general type, and the static cast checks
        // nothing at run time: the object must really be a vertex program.
        const PShaderVertexProgram& vertex = static_cast<const PShaderVertexProgram&>(*pass.m_vertexProgram);
        EXPECT_EQ(vertex.m_source.m_profile, uint32_t(CG_PROFILE_ARBVP1));
        EXPECT_STREQ(vertex.m_source.m_entry.c_str(), "main");
        EXPECT_EQ(options(vertex.m_source), std::vector<std::string>{"-DVERTEX"});
        // Both stages carry the whole source, and the -D option selects the part to compile. So
        // the vertex program's text still contains the fragment section.
        EXPECT_NE(std::string(vertex.m_source.m_code->c_str()).find("#ifdef FRAGMENT"), std::string::npos);
        EXPECT_EQ(vertex.m_paramsAndStreams.m_streamDefinitions.getCount(), 3u);
        EXPECT_EQ(vertex.m_binding.m_streamsAndParameters.getCount(), 6u); // three streams, three values
        const PShaderFragmentProgram& fragment = static_cast<const PShaderFragmentProgram&>(*pass.m_fragmentProgram);
        EXPECT_EQ(fragment.m_source.m_profile, uint32_t(CG_PROFILE_ARBFP1));
        EXPECT_EQ(options(fragment.m_source), std::vector<std::string>{"-DFRAGMENT"});
        // The texture runs last, after the uniforms of groups 1 and 2.
        ASSERT_EQ(fragment.m_paramsAndStreams.m_parameterDefinitions.getCount(), 3u);
        EXPECT_STREQ(fragment.m_paramsAndStreams.m_parameterDefinitions.m_els[2].m_name.c_str(), "TextureSampler");
        // The same three values as in the vertex program, but no streams, hence three entries
        // against its six.
        EXPECT_EQ(fragment.m_binding.m_streamsAndParameters.getCount(), 3u);
    }
    // The blends differ by pass type; opaque draws without blending.
    const PShaderPassStateGL& opaque = variant.m_sceneRenderPasses.m_els[0].m_shaders.m_els[0].m_passes.m_els[0].m_state;
    // Records keep the order of the description's passes, as checked above, so indices 0 and 1
    // depend on the order of the pass lines in sprite.effect.
    const PShaderPassStateGL& normal = variant.m_sceneRenderPasses.m_els[1].m_shaders.m_els[0].m_passes.m_els[0].m_state;
    EXPECT_EQ(opaque.m_flags & RenderFlagBlend, 0u);
    EXPECT_NE(normal.m_flags & RenderFlagBlend, 0u);
    EXPECT_EQ(normal.m_blendDestinationColor, 0x0303); // one minus source alpha
}

// The shell's blend selection draws whatever follows in one of three pass types: every effect
// drawn under it carries each, blending source x alpha over, onto or off the destination.
TEST_F(EffectCompiler, EveryEffectDrawnUnderASelectableBlendCarriesTheThreeBlendPasses)
{
    constexpr uint16_t kOne = 1, kSourceAlpha = 0x0302, kOneMinusSourceAlpha = 0x0303;
    // The equation is stored in one byte as its distance from GL_FUNC_ADD (0x8006): add is 0 and
    // reverse subtract, 0x800B, is 5.
    constexpr uint8_t kAdd = 0, kReverseSubtract = 0x800B - 0x8006;
    // With source 0.5, alpha 0.5 and destination 0.6, the source term is 0.25. Normal gives 0.25 +
    // 0.6 * 0.5 = 0.55, additive 0.6 + 0.25 = 0.85, and subtractive 0.6 - 0.25 = 0.35.
    const struct
    {
        const char* m_pass;
        uint16_t m_destination;
        uint8_t m_equation;
    } kBlends[] = {{"ZT_BlendNormal", kOneMinusSourceAlpha, kAdd},
                   {"ZT_BlendAdditive", kOne, kAdd},
                   {"ZT_BlendSubtractive", kOne, kReverseSubtract}};
    for (const char* name : {"sprite", "surface", "quad", "font", "icon_font", "background"}) {
        // A new cluster for each effect: compileAndLoad returns the first effect it finds, which
        // in a shared cluster could be one from an earlier round.
        PCluster loaded;
        const PEffect* effect = compileAndLoad(describe(readShaderFile(std::string(name) + ".effect")), &loaded);
        ASSERT_NE(effect, nullptr) << name;
        const PEffectVariant& variant = *effect->m_effectVariants.m_els[0];
        for (const auto& blend : kBlends) {
            // Adds the effect and pass to any failure up to the end of this round, as the checks
            // below do not name them.
            SCOPED_TRACE(std::string(name) + " " + blend.m_pass);
            const PSceneRenderPass* record = nullptr;
            for (uint32_t p = 0; p < variant.m_sceneRenderPasses.getCount(); ++p)
                if (std::string(variant.m_sceneRenderPasses.m_els[p].m_passType->getName()) == blend.m_pass)
                    record = &variant.m_sceneRenderPasses.m_els[p];
            ASSERT_NE(record, nullptr);
            const PShaderPassStateGL& state = record->m_shaders.m_els[0].m_passes.m_els[0].m_state;
            EXPECT_NE(state.m_flags & RenderFlagBlend, 0u);
            EXPECT_EQ(state.m_flags & RenderFlagDepthTest, 0u);
            EXPECT_EQ(state.m_blendSourceColor, kSourceAlpha);
            EXPECT_EQ(state.m_blendDestinationColor, blend.m_destination);
            EXPECT_EQ(state.m_blendEquationColor, blend.m_equation);
        }
    }
}

TEST_F(EffectCompiler, ContextKeysAreSortedWithOneShaderAndProgramPairPerKeyAndVariant)
{
    const PEffect* effect = compileAndLoad(describe("effect Shaders/Keyed.cgfx\nsource sprite.glsl\n"
                                                    "switch SHADER_LOD_LEVEL\nswitch ORTHO_CAMERA\nlodlevels 3\ndefine SHARP\n"
                                                    "variant COW=1\nvariant COW=0 FAST=1\n"
                                                    "stream Vertex float3\npass Opaque opaque\n"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_numSupportedShaderLODLevels, 3u);
    ASSERT_EQ(effect->m_contextSwitches.getCount(), 2u);
    const uint32_t keys = effect->m_contextVariantSwitches.getCount();
    // Three detail levels times two values of ORTHO_CAMERA. The last switch varies fastest, so key
    // [level, ortho] sits at level * 2 + ortho, and [2, 1] is at index 5.
    ASSERT_EQ(keys, 6u);
    for (uint32_t k = 1; k < keys; ++k) {
        const PNodeContext& key = effect->m_contextVariantSwitches.m_els[k];
        // A result of -1 means the previous key sorts strictly before this one, so the loop rules
        // out duplicates as well as disorder.
        EXPECT_EQ(effect->m_contextVariantSwitches.m_els[k - 1].compare(key.m_packedSwitches.getStorage(), key.m_packedSwitches.getCount()), -1) << k;
    }
    ASSERT_EQ(effect->m_effectVariants.getCount(), 2u);
    const PEffectVariant& second = *effect->m_effectVariants.m_els[1];
    ASSERT_EQ(second.m_switches.getCount(), 2u);
    EXPECT_STREQ(second.m_switches.m_els[1].m_name.c_str(), "FAST");
    EXPECT_STREQ(second.m_switches.m_els[1].m_value.c_str(), "1");
    const PSceneRenderPass& record = second.m_sceneRenderPasses.m_els[0];
    // Shaders run parallel to the effect's context keys: the index of a key is also the index of
    // its shader in each record.
    ASSERT_EQ(record.m_shaders.getCount(), keys);
    // Key [2, 1] is the last: level 2 and an orthographic camera, on top of the variant's switches.
    const PShaderPass& last = record.m_shaders.m_els[keys - 1].m_passes.m_els[0];
    // The order is part of the check: the stage first, then the effect's defines, the variant's
    // switches, and last the context switches in the order they were declared.
    EXPECT_EQ(options(static_cast<const PShaderVertexProgram&>(*last.m_vertexProgram).m_source),
              (std::vector<std::string>{"-DVERTEX", "-DSHARP", "-DCOW=0", "-DFAST=1", "-DSHADER_LOD_LEVEL=2", "-DORTHO_CAMERA=1"}));
    // Different keys have different options and so need program objects of their own.
    EXPECT_NE(record.m_shaders.m_els[0].m_passes.m_els[0].m_vertexProgram, last.m_vertexProgram);
}

TEST_F(EffectCompiler, NamesTheEngineLacksAreRefused)
{
    // SHADER_LOD_LEVEL is a switch the engine does know, as the test above uses it. It is refused
    // here because this description has no lodlevels line to say how many values it takes.
    for (const char* line : {"switch NO_SUCH_SWITCH\n", "stream NoSuchData float2\n", "switch SHADER_LOD_LEVEL\n"}) {
        // The parser accepts all three descriptions, which describe() checks; the refusal has to
        // come from compileEffect.
        PEffectDescription description = describe(std::string("effect A\nsource a.glsl\npass Opaque opaque\n") + line);
        // Setting the text directly means that a.glsl need not exist.
        description.m_source = "void main() {}";
        std::vector<unsigned char> file;
        std::string error;
        EXPECT_NE(Tools::compileEffect(description, file, error), Result::Ok) << line;
        EXPECT_FALSE(error.empty()) << line;
        // A failed compile must leave no partial cluster behind in the output.
        EXPECT_TRUE(file.empty()) << line;
    }
}

namespace {

class EffectPrograms : public vtest::GLWindowTest
{
protected:
    void SetUp() override
    {
        EffectCompilerStart::start();
        vtest::GLWindowTest::SetUp();
        context = cgCreateContext();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the Cg context goes while the window still
        // exists.
        cgDestroyContext(context);
        vtest::GLWindowTest::TearDown();
    }

    // Compiles a copy of the loaded program's source: the copy's binding deletes its program.
    template <typename Program> void expectCompiles(const Program& loaded, int type, const char* effect)
    {
        // The constructor takes only the code, so the options, entry and profile are copied over
        // one by one. Without the options, neither stage's section of the shared source would be
        // selected.
        Program program(*loaded.m_source.m_code);
        program.m_source.m_compileOptions = loaded.m_source.m_compileOptions;
        program.m_source.m_entry = loaded.m_source.m_entry;
        program.m_source.m_profile = loaded.m_source.m_profile;
        PRenderContextLock lock;
        EXPECT_EQ(program.m_binding.createProgram(context, program.m_source, type), Result::Ok) << effect << " " << type;
    }

    CGcontext context = nullptr;
};

} // namespace

// Every effect the demo data carries compiles in both stages of every variant on the device.
TEST_F(EffectPrograms, TheShellsEffectsCompileOnTheDevice)
{
    for (const char* name : {"sprite", "font", "icon_font", "icon", "surface", "quad", "circle", "background"}) {
        PEffectDescription description = describe(readShaderFile(std::string(name) + ".effect"));
        // This fixture does not derive from EffectCompiler, so the source text is filled in here
        // as compileAndLoad does it.
        description.m_source = readShaderFile(description.m_sourceFile);
        std::vector<unsigned char> file;
        std::string error;
        ASSERT_EQ(Tools::compileEffect(description, file, error), Result::Ok) << name << ": " << error;
        PCluster cluster;
        PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
        ASSERT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok) << name;
        uint32_t programs = 0;
        for (PInstanceList* list : cluster.getInstanceLists()) {
            // Unlike compileAndLoad this visits every slot of every list, so each program in the
            // cluster is compiled, not just those of the first pass.
            for (uint32_t i = 0; i < list->m_slotCount; ++i) {
                void* object = list->m_class->objectOf(list->getSlotObject(i));
                if (list->m_class == getClassDescriptor<PShaderVertexProgram>())
                    expectCompiles(*static_cast<PShaderVertexProgram*>(object), CgProgramVertex, name), ++programs;
                else if (list->m_class == getClassDescriptor<PShaderFragmentProgram>())
                    expectCompiles(*static_cast<PShaderFragmentProgram*>(object), CgProgramFragment, name), ++programs;
            }
        }
        // One vertex and one fragment program for the whole effect. Sprite has several passes and
        // still comes to two, because passes that differ only in state share the pair of their key
        // and variant. A second variant or context key in an effect would raise this count.
        EXPECT_EQ(programs, 2u) << name;
    }
}
