/*
 * Covers the layer that compiles shader sources into Cg programs, ties parameter definitions to
 * program parameters and uploads uniforms and textures from a data block. Compile arguments come
 * from a table of options per profile, with fixed defines behind them and the program's own
 * options last. A program has to be created before its parameters are resolved, and resolved
 * before values or textures are set. The texture fixtures run with and without GL sampler objects,
 * as the sampler state takes a different route in each case.
 */
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/cg_binding_gl.h"
#include "engine/rendering/gl/cg_compile_options.h"
#include "engine/rendering/gl/cg_errors.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/gpu_buffer_gl.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/texture_format.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "gl_test_support.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::LogCapture;

namespace {

// Expected for each profile, even one without options or unknown to the table, and in exactly this
// order.
const std::vector<std::string> kDefines = {"-DtexDepth2Dproj_precise=tex2Dproj", "-DtexDepth2D_precise=tex2D",
                                           "-DtexDepth2Dproj=tex2Dproj", "-DtexDepth2D=tex2D"};

// The first list is taken by value, so it can be extended and returned without changing the
// caller's.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The option is static because the table is given its address and outlives this call. Tests in one
// process call this repeatedly, and the expected lists still hold the option once. The 1 marks an
// option that needs "-profileopts" in front of it; those made with 0 are passed as they are.
void addMaxLocalParams()
{
    static PCgCompileOption maxLocalParams("MaxLocalParams=256", 1);
    ASSERT_EQ(addCgCompileOption(CG_PROFILE_ARBVP1, &maxLocalParams), Result::Ok);
}

std::vector<std::string> profileArguments(int profile)
{
    // The count includes the closing null, so the text loop below stops one slot early.
    const int n = countCompileArguments(profile);
    // Slots start as "unset", so one that the fill skips shows up in the compared list and is not
    // mistaken for a null.
    std::vector<const char*> slots(static_cast<size_t>(n), "unset");
    EXPECT_EQ(fillCompileArguments(profile, slots.data(), n), Result::Ok);
    EXPECT_EQ(slots.back(), nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i + 1 < n; ++i)
        texts.push_back(slots[static_cast<size_t>(i)] ? slots[static_cast<size_t>(i)] : "null");
    return texts;
}

} // namespace

TEST(CgCompileArguments, EachProfileGetsItsOptionsAroundTheFourDefines)
{
    addMaxLocalParams();
    static PCgCompileOption plain("-O2", 0);
    static PCgCompileOption disabled("-unused", 0);
    // A disabled option stays in the table but yields no argument, so the expected list for this
    // profile has "-O2" alone before the defines.
    disabled.m_enabled = 0;
    ASSERT_EQ(addCgCompileOption(CG_PROFILE_FP20, &disabled), Result::Ok);
    ASSERT_EQ(addCgCompileOption(CG_PROFILE_FP20, &plain), Result::Ok);
    struct Case
    {
        int profile;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {CG_PROFILE_ARBFP1, kDefines},
        {CG_PROFILE_ARBVP1, join({"-profileopts", "MaxLocalParams=256"}, kDefines)},
        {CG_PROFILE_FP20, join({"-O2"}, kDefines)},
        {7001, kDefines}, // a profile the table does not know
    };
    for (const Case& c : cases)
        EXPECT_EQ(profileArguments(c.profile), c.expected) << c.profile;

    // Four defines and the closing null need five slots, so four are too few even for a profile
    // without options.
    const char* tooFew[4];
    EXPECT_EQ(fillCompileArguments(CG_PROFILE_ARBFP1, tooFew, 4), Result::InsufficientData);
    // Five slots would do for the defines, but this profile needs seven: two for its option, four
    // defines and the null.
    const char* noRoomForOptions[5];
    EXPECT_EQ(fillCompileArguments(CG_PROFILE_ARBVP1, noRoomForOptions, 5), Result::InsufficientData);
}

namespace {

// Each input and uniform contributes to the position, so that the compiler has no reason to drop
// one. Reading b[7] keeps all eight elements of the array.
constexpr const char* kVertexSource = R"(
in vec2 position;
uniform vec4 a;
uniform vec4 b[8];
uniform sampler2D t;
void main()
{
    gl_Position = vec4(position, 0.0, 1.0) + a + b[7] + texture(t, position);
}
)";

class CgBinding : public vtest::GLWindowTest
{
protected:
    void SetUp() override
    {
        vtest::GLWindowTest::SetUp();
        context = cgCreateContext();
        addMaxLocalParams();
    }

    void TearDown() override
    {
        cgDestroyContext(context);
        vtest::GLWindowTest::TearDown();
    }

    // Reads the program's options up to the closing null, showing the arguments that the compile
    // really received.
    std::vector<std::string> programOptions(const PCgBindingGL& binding)
    {
        std::vector<std::string> options;
        for (const char* const* option = cgGetProgramOptions(binding.m_cgProgram); *option; ++option)
            options.push_back(*option);
        return options;
    }

    // As a member it is taken before SetUp runs and released after TearDown, so it covers all GL
    // work of the test.
    PRenderContextLock lock; // compiling is GL work
    // The programs that the tests create belong to this context, and destroying it in TearDown
    // comes before the GL window goes.
    CGcontext context = nullptr;
    // Programs read their source from this string when they are compiled, not when they are
    // constructed: a later assign changes what an existing program builds. It must therefore
    // outlive them, as a fixture member does.
    PString code;
};

} // namespace

TEST_F(CgBinding, AVertexProgramCompilesWithTheProfileArgumentsThenItsOwnOptions)
{
    code.assign(kVertexSource);
    PShaderVertexProgramGL program(code);
    program.m_source.m_compileOptions.resize(2);
    program.m_source.m_compileOptions.m_els[0].assign("-DFIRST=1");
    program.m_source.m_compileOptions.m_els[1].assign("-DSECOND=2");
    program.m_source.m_profile = CG_PROFILE_ARBVP1;
    ASSERT_EQ(program.m_binding.createProgram(context, program.m_source, CgProgramVertex), Result::Ok);
    // The program's own options come behind the profile's and the defines, in the order of its
    // list.
    EXPECT_EQ(programOptions(program.m_binding),
              join(join({"-profileopts", "MaxLocalParams=256"}, kDefines), {"-DFIRST=1", "-DSECOND=2"}));
    // A supported profile is left in the source record, unlike in the fallback case of the next
    // test.
    EXPECT_EQ(program.m_source.m_profile, static_cast<uint32_t>(CG_PROFILE_ARBVP1));
}

TEST_F(CgBinding, AnUnsupportedVertexProfileFallsBackToTheStagesDefaultForGood)
{
    code.assign(kVertexSource);
    PShaderVertexProgramGL program(code);
    program.m_source.m_profile = CG_PROFILE_VP20;
    ASSERT_EQ(program.m_binding.createProgram(context, program.m_source, CgProgramVertex), Result::Ok);
    // The stored profile is overwritten with the unknown one, so later compiles of this source use
    // the default as well. The options below are those of the ARBVP1 profile, which shows what the
    // default is for vertex programs.
    EXPECT_EQ(program.m_source.m_profile, static_cast<uint32_t>(CG_PROFILE_UNKNOWN));
    EXPECT_EQ(programOptions(program.m_binding), join({"-profileopts", "MaxLocalParams=256"}, kDefines));
}

TEST_F(CgBinding, CreationFailsForAPendingErrorAnEmptySourceNoProfileOrBadGLSL)
{
    code.assign(kVertexSource);
    PShaderVertexProgramGL program(code);
    cgGLGetLatestProfile(static_cast<CGGLenum>(0)); // an error left behind by unrelated code
    // An error that is already pending makes the creation fail, though the source itself is fine.
    // The error is taken off the queue and kept in g_cgLastError, so it does not disturb the next
    // attempt.
    EXPECT_EQ(program.m_binding.createProgram(context, program.m_source, CgProgramVertex), Result::UnknownError);
    EXPECT_EQ(program.m_binding.m_cgProgram, nullptr);
    EXPECT_EQ(g_cgLastError, CG_INVALID_ENUMERANT_ERROR);

    // Program type 3 is neither vertex nor fragment here and has no default profile to fall back
    // on.
    EXPECT_EQ(program.m_binding.createProgram(context, program.m_source, 3), Result::InsufficientInformation);

    PString empty;
    PShaderFragmentProgramGL nothing(empty);
    // An empty source is refused with its own result before it can turn into a compiler error.
    EXPECT_EQ(nothing.m_binding.createProgram(context, nothing.m_source, CgProgramFragment), Result::NullPointer);

    // The program constructed above picks up this text, as it refers to the same string.
    code.assign("void main() { not GLSL }");
    // Starts capturing after the earlier failures, so the single line counted below is the
    // compiler's message.
    LogCapture log;
    EXPECT_EQ(program.m_binding.createProgram(context, program.m_source, CgProgramVertex), Result::UnknownError);
    EXPECT_EQ(program.m_binding.m_cgProgram, nullptr);
    EXPECT_EQ(g_cgLastError, CG_COMPILER_ERROR);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, MessageError);
    EXPECT_NE(log.lines[0].second.find("error"), std::string::npos) << log.lines[0].second;
}

TEST_F(CgBinding, ParametersResolveIntoStreamsThenUniformsThenTextures)
{
    code.assign(kVertexSource);
    PShaderVertexProgramGL program(code);
    ASSERT_EQ(program.m_binding.createProgram(context, program.m_source, CgProgramVertex), Result::Ok);
    PShaderProgramParamsAndStreamsGL& table = program.m_paramsAndStreams;
    table.m_streamDefinitions.resize(2);
    table.m_streamDefinitions.m_els[0].assign("position");
    table.m_streamDefinitions.m_els[1].assign("tangent"); // not in the program
    table.m_parameterDefinitions.resize(3);
    struct Definition
    {
        const char* name;
        uint8_t type;
        uint16_t elements;
    };
    // The texture stands between the two uniforms on purpose: resolving must move it behind them.
    const Definition definitions[] = {{"a", ParameterFloat4, 0}, {"t", ParameterTexture2D, 0}, {"b", ParameterFloat4, 8}};
    for (uint32_t i = 0; i < 3; ++i) {
        table.m_parameterDefinitions.m_els[i].m_name.assign(definitions[i].name);
        table.m_parameterDefinitions.m_els[i].m_parameterType = definitions[i].type;
        table.m_parameterDefinitions.m_els[i].m_arrayElementCount = definitions[i].elements;
    }
    PCgBindingGL& binding = program.m_binding;
    // The caller provides the room: two streams and three parameters make five records. Resolving
    // then fills them and sets the pointers to the first uniform and the first texture.
    binding.m_streamsAndParameters.resize(5);
    ASSERT_EQ(binding.resolveParameters(table), Result::Ok);

    const PCgParameterGL* records = binding.m_streamsAndParameters.m_els;
    // Records 0 and 1 are the streams, 2 and 3 the uniforms a and b, and 4 the texture t, so the
    // two groups start at 2 and 4.
    EXPECT_EQ(binding.m_uniformParameters, records + 2);
    EXPECT_EQ(binding.m_textureParameters, records + 4);
    const CGprogram cg = binding.m_cgProgram;
    EXPECT_EQ(records[0].m_parameter, cgGetNamedParameter(cg, "position"));
    EXPECT_NE(records[0].m_parameter, nullptr);
    EXPECT_EQ(records[0].m_register, cgGetParameterResourceIndex(records[0].m_parameter));
    EXPECT_EQ(records[0].m_shaderParameterType, ParameterVertexInput);
    // A name that the program lacks does not make resolving fail. Its record stays in place with a
    // null handle and a register of all ones, so the records behind it keep their positions.
    EXPECT_EQ(records[1].m_parameter, nullptr);
    EXPECT_EQ(records[1].m_register, 0xFFFFFFFFu);
    EXPECT_EQ(records[2].m_parameter, cgGetNamedParameter(cg, "a"));
    EXPECT_EQ(records[3].m_parameter, cgGetNamedParameter(cg, "b"));
    EXPECT_EQ(records[3].m_elementCount, 8);
    // Uniforms have no register of their own, so theirs is 0, while a stream holds its attribute
    // index and a texture its GL unit.
    EXPECT_EQ(records[3].m_register, 0u);
    EXPECT_EQ(records[4].m_parameter, cgGetNamedParameter(cg, "t"));
    EXPECT_EQ(records[4].m_register, static_cast<uint32_t>(GL_TEXTURE16)); // a vertex sampler's fixed unit
    EXPECT_EQ(records[4].m_shaderParameterType, ParameterTexture2D);
    EXPECT_TRUE(drainCgErrors());
}

namespace {

// The program and location arguments of a recorded glProgramUniform call.
std::pair<GLuint, GLint> uniformTarget(const std::string& call)
{
    // Parsing starts behind the opening bracket of the recorded text. Both values stay 0 if it
    // does not match.
    unsigned program = 0;
    int location = 0;
    std::sscanf(call.c_str() + call.find('(') + 1, "%u, %d", &program, &location);
    return {program, location};
}

} // namespace

TEST_F(CgBinding, UniformsAreSetByTypeIdAndAnUnknownIdIsLoggedAndSkipped)
{
    code.assign(kVertexSource);
    PShaderVertexProgramGL program(code);
    ASSERT_EQ(program.m_binding.createProgram(context, program.m_source, CgProgramVertex), Result::Ok);
    // Deferred mode makes setCgParameter responsible for sending the values, so the test can count
    // the uploads it causes.
    cgSetParameterSettingMode(context, CG_DEFERRED_PARAMETER_SETTING);
    PShaderProgramParamsAndStreamsGL& table = program.m_paramsAndStreams;
    table.m_parameterDefinitions.resize(3);
    const char* names[] = {"a", "missing", "b"};
    for (uint32_t i = 0; i < 3; ++i) {
        table.m_parameterDefinitions.m_els[i].m_name.assign(names[i]);
        table.m_parameterDefinitions.m_els[i].m_parameterType = ParameterFloat4;
    }
    table.m_parameterDefinitions.m_els[2].m_arrayElementCount = 8;
    PCgBindingGL& binding = program.m_binding;
    // Without streams the three uniforms are the whole record list, in the order of the
    // definitions, so entry i of the block locations belongs to record i.
    binding.m_streamsAndParameters.resize(3);
    ASSERT_EQ(binding.resolveParameters(table), Result::Ok);

    // a at 0, the missing one at 16, b's eight vectors from 20 (packed, not 16-aligned).
    std::vector<uint8_t> data(20 + 8 * 16);
    // Writes 1 to 36 as floats: values 1 to 4 are a's at bytes 0 to 15, and 5 to 36 are b's from
    // byte 20 on. Index 4 goes to 20 and index 35 to 144, the last four of the 148 bytes.
    for (int i = 0; i < 4 + 32; ++i) {
        const float value = static_cast<float>(i + 1);
        std::memcpy(&data[static_cast<size_t>(i < 4 ? i * 4 : 20 + (i - 4) * 4)], &value, sizeof value);
    }
    PShaderParameterCaptureBufferLocationType entries[3];
    entries[0].m_offset = 0;
    entries[0].m_type = 5; // no setter for this id
    entries[1].m_offset = 16;
    entries[1].m_type = ParameterFloat4;
    entries[2].m_offset = 20;
    entries[2].m_type = ParameterFloat4;
    const int pass = 0;

    vtest::TestDispatch dispatch;
    vtest::TestDispatch::recording = true;
    LogCapture log;
    // Neither the unhandled type of the first entry nor the missing parameter of the second makes
    // the call fail; it goes on to the third.
    EXPECT_TRUE(binding.setCgParameter(data.data(), &pass, entries, 0, 3));
    EXPECT_TRUE(log.contains(MessageInfo, "Unhandled PTypeID (5) for setting Cg program parameter\n"));
    // Only b changed; all eight of its elements came from the block.
    ASSERT_EQ(vtest::TestDispatch::calls.size(), 1u);
    const std::string& upload = vtest::TestDispatch::calls[0];
    EXPECT_EQ(upload.rfind("glProgramUniform4fv(", 0), 0u) << upload;
    // The element count in the recorded call is 8, so the array went up in one call and not
    // element by element.
    EXPECT_NE(upload.find(", 8, ptr)"), std::string::npos) << upload;
    const GLuint glProgram = uniformTarget(upload).first;
    auto getUniform = vtest::glFunction<PFNGLGETUNIFORMFVPROC>("glGetUniformfv");
    auto location = vtest::glFunction<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
    float last[4] = {};
    getUniform(glProgram, location(glProgram, "b[7]"), last);
    // The last float of b[7] is the 36th value written, which shows that the upload reached the
    // end of the array.
    EXPECT_EQ(last[3], 36.0f);

    // A single value by its type id; nothing at all without a data block.
    vtest::TestDispatch::calls.clear();
    // The entry skipped before now has a type with a setter, and a gets its four values, 1 to 4,
    // in one upload of a single element.
    entries[0].m_type = ParameterFloat4;
    EXPECT_TRUE(binding.setCgParameter(data.data(), &pass, entries, 0, 1));
    ASSERT_EQ(vtest::TestDispatch::calls.size(), 1u);
    EXPECT_NE(vtest::TestDispatch::calls[0].find(", 1, ptr)"), std::string::npos) << vtest::TestDispatch::calls[0];
    float a[4] = {};
    getUniform(glProgram, location(glProgram, "a"), a);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[3], 4.0f);
    vtest::TestDispatch::calls.clear();
    // A null block counts as success and makes no GL call, so there is no value to take from an
    // earlier block.
    EXPECT_TRUE(binding.setCgParameter(nullptr, &pass, entries, 0, 1));
    EXPECT_TRUE(vtest::TestDispatch::calls.empty());
}

namespace {

// A texture parameter's value in a data block: type, buffer index, sampler, texture.
struct TextureSlot
{
    uint32_t type = ParameterTexture2DAlternate;
    uint32_t bufferIndex = 0;
    const PSamplerStateGL* sampler = nullptr;
    const void* texture = nullptr;
};
// The binding reads the slot as raw bytes, so the member order and sizes are part of what is
// tested: two 4-byte words and two 8-byte pointers.
static_assert(sizeof(TextureSlot) == 24);

// A vertex program with the texture "t" resolved, and a 2D texture to bind to it.
class CgTextureBinding : public CgBinding
{
protected:
    void SetUp() override
    {
        CgBinding::SetUp();
        // The dispatch must be in place before the extension table is filled, because the table
        // takes its entries from it. A derived fixture relies on this to hide some of them.
        dispatch = std::make_unique<vtest::TestDispatch>();
        ASSERT_EQ(initGLExtensions(), 0u);
        code.assign(kVertexSource);
        program = std::make_unique<PShaderVertexProgramGL>(code);
        ASSERT_EQ(program->m_binding.createProgram(context, program->m_source, CgProgramVertex), Result::Ok);
        PShaderProgramParamsAndStreamsGL& table = program->m_paramsAndStreams;
        table.m_parameterDefinitions.resize(1);
        table.m_parameterDefinitions.m_els[0].m_name.assign("t");
        table.m_parameterDefinitions.m_els[0].m_parameterType = ParameterTexture2DAlternate;
        // One texture and no streams, so a single record is enough, and it serves entry 0.
        program->m_binding.m_streamsAndParameters.resize(1);
        ASSERT_EQ(program->m_binding.resolveParameters(table), Result::Ok);
        entry.m_offset = 0;
        entry.m_type = ParameterTexture2DAlternate;
        // A 2 by 2 RGBA8 texture is enough, as the tests look at bindings and parameters and not
        // at pixels.
        ASSERT_EQ(texture.setDimensionsAndFormat(2, 2, getTextureFormatRecord(TextureFormatId::RGBA8), 0), 0u);
        ASSERT_EQ(texture.create(), 0u);
    }

    void TearDown() override
    {
        // Releases the GL objects, the program and the dispatch in this order before the base
        // class destroys the Cg context and the window they depend on.
        texture.destroy();
        program.reset();
        dispatch.reset();
        CgBinding::TearDown();
    }

    // The calls of binding the slot.
    std::vector<std::string> bind(const TextureSlot& slot)
    {
        // Clears old calls and records just around the binding, so setup work and later queries do
        // not show up in the result.
        vtest::TestDispatch::calls.clear();
        vtest::TestDispatch::recording = true;
        const int pass = 0;
        // The slot itself serves as the data block, which fits because the entry's offset is 0.
        // The call must return true even when there is nothing to bind.
        EXPECT_TRUE(program->m_binding.bindTextures(reinterpret_cast<const uint8_t*>(&slot), &pass, &entry, 0, 1));
        vtest::TestDispatch::recording = false;
        return vtest::TestDispatch::calls;
    }

    static bool contains(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Held by pointer so that SetUp can create it after the window exists and TearDown can remove
    // it before the window goes.
    std::unique_ptr<vtest::TestDispatch> dispatch;
    std::unique_ptr<PShaderVertexProgramGL> program;
    PShaderParameterCaptureBufferLocationType entry;
    PTexture2D texture;
};

class CgTextureBindingWithoutSamplerObjects : public CgTextureBinding
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which fills the extension table; names withheld afterwards
        // would already have been loaded.
        vtest::TestDispatch::withheldEntries = {"glSamplerParameteri", "glSamplerParameterf", "glGenSamplers",
                                                "glDeleteSamplers", "glBindSampler"};
        // Keeps messages logged while the setup runs with missing functions out of the test
        // output.
        LogCapture quiet;
        CgTextureBinding::SetUp();
    }
};

} // namespace

TEST_F(CgTextureBinding, ATextureIsBoundWithItsSamplerObjectOrNone)
{
    PSamplerState sampler;
    ASSERT_EQ(sampler.create(), 0u);
    TextureSlot slot;
    slot.texture = &texture;
    slot.sampler = &sampler;
    const std::vector<std::string> calls = bind(slot);
    EXPECT_TRUE(contains(calls, vtest::glCall("glBindTexture", GL_TEXTURE_2D, texture.currentGLName()))) << calls.size();
    // The sampler goes to unit number 16, the same unit that glActiveTexture names as
    // GL_TEXTURE16.
    EXPECT_TRUE(contains(calls, vtest::glCall("glBindSampler", 16, sampler.m_samplerObject)));
    EXPECT_EQ(vtest::glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE16);
    // This query reports the sampler of the active unit, so it relies on unit 16 still being
    // active, as checked just before.
    EXPECT_EQ(vtest::glInteger(GL_SAMPLER_BINDING), static_cast<GLint>(sampler.m_samplerObject));

    slot.sampler = nullptr;
    // Binding sampler 0 is needed because a sampler object left on the unit by an earlier bind
    // would override the texture's own parameters.
    EXPECT_TRUE(contains(bind(slot), vtest::glCall("glBindSampler", 16, 0)));

    // No texture, or a buffer index past its records: nothing is bound.
    for (const TextureSlot& nothing : {TextureSlot{}, TextureSlot{ParameterTexture2DAlternate, 1, &sampler, &texture}}) {
        const std::vector<std::string> none = bind(nothing);
        // Other calls are allowed here; what must not appear is a bind, which would replace the
        // texture or sampler already on the unit.
        EXPECT_TRUE(std::none_of(none.begin(), none.end(), [](const std::string& call) {
            return call.rfind("glBindSampler", 0) == 0 || call.rfind("glBindTexture", 0) == 0;
        }));
    }
}

TEST_F(CgTextureBindingWithoutSamplerObjects, TheSamplerGoesToTheBoundTexture)
{
    // Makes sure that the functions were really withheld, since otherwise the test would run the
    // sampler object route again.
    ASSERT_FALSE(glSamplerObjectsAvailable());
    PSamplerState sampler;
    // A filter chosen so that the parameter call can be found in the record and read back from the
    // texture.
    sampler.m_minFilter = PSamplerStateBase::FilterNearest;
    ASSERT_EQ(sampler.create(), 0u);
    TextureSlot slot;
    slot.texture = &texture;
    slot.sampler = &sampler;
    const std::vector<std::string> calls = bind(slot);
    const auto active = std::find(calls.begin(), calls.end(), vtest::glCall("glActiveTexture", GL_TEXTURE16));
    ASSERT_NE(active, calls.end());
    // The search starts at the unit switch and not at the beginning: glTexParameteri acts on the
    // texture bound to the active unit, so a call made earlier would change another texture.
    EXPECT_NE(std::find(active, calls.end(),
                        vtest::glCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST)),
              calls.end());
    GLint minFilter = 0;
    // Reads the parameter from the texture bound to the active unit, which the binding has left
    // there.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST);
}

TEST(CgBindingLayout, RecordsAndBindingsHoldNativeHandles)
{
    // A Cg handle and pointers are 8 bytes here.
    EXPECT_EQ(sizeof(PCgParameterGL), 16u);
    // Pins the size of a binding, whose program handle and record pointers take 8 bytes each, so
    // an added member or a changed order shows up here.
    EXPECT_EQ(sizeof(PCgBindingGL), 48u);
    PCgBindingFpGL binding;
    EXPECT_EQ(binding.m_cgProfile, CG_PROFILE_UNKNOWN);
    EXPECT_EQ(binding.m_cgProgram, nullptr);
}

// Runs without a window fixture, so creating and destroying these buffers has to work without a GL
// context.
TEST(GpuBufferGL, ConstantAndStructuredBuffersKeepOneInlineNameAndNoGLObject)
{
    PConstantBufferGL constants;
    EXPECT_EQ(constants.m_bufferNames.getCount(), 1u);
    // The storage pointer equals the address of the inline member, so the one name lives inside
    // the object and needs no separate allocation.
    EXPECT_EQ(static_cast<void*>(constants.m_bufferNames.getStorage()), static_cast<void*>(constants.m_bufferNames.m_u));
    EXPECT_EQ(constants.m_bufferNames.getStorage()[0], 0u);
    EXPECT_EQ(constants.m_created, 0u);
    // The flag is set by hand, as no buffer was created, to show that destroying resets it and
    // reports success even with a name of 0.
    constants.m_created = 1;
    EXPECT_EQ(constants.destroyBuffer(), Result::Ok);
    EXPECT_EQ(constants.m_created, 0u);
    const PStructuredBufferGL structured;
    EXPECT_EQ(structured.m_bufferNames.getCount(), 1u);
    EXPECT_EQ(structured.m_created, 0u);
    // Native sizes: the inline name slot is pointer-sized.
    static_assert(sizeof(PConstantBufferGL) == sizeof(PConstantBufferBase) + 24);
}
