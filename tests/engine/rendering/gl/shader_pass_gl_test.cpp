#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/cg_errors.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/texture_format.h"
#include "gl_test_support.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::command;
using vtest::glCall;
using vtest::TestDispatch;
using Calls = std::vector<std::string>;

namespace {

// A strip shifted by a per-instance offset and tinted by a group 0 uniform, coloured by a group 2
// uniform in the fragment program.
constexpr const char* kVertexSource = R"(
layout(location = 0) in vec2 position;
layout(location = 3) in vec4 shift;
uniform vec4 tint;
layout(location = 0) out vec4 vertexTint;
void main()
{
    gl_Position = vec4(position + shift.xy, 0.0, 1.0);
    vertexTint = tint;
}
)";

constexpr const char* kFragmentSource = R"(
layout(location = 0) in vec4 vertexTint;
uniform vec4 colour;
uniform sampler2D picture;
out vec4 fragmentColour;
void main()
{
    // The sampler stays live without changing the colour: no alpha it reads exceeds 1.
    fragmentColour = colour * vertexTint * max(texture(picture, vec2(0.5)).a, 1.0);
}
)";

// One entry, in group `group`, at byte 0 of its block.
void locate(PShaderPassParameterLocationTypes& table, uint32_t group, uint8_t type)
{
    ASSERT_EQ(table.m_parameterLocations.resize(1), Result::Ok);
    table.m_parameterLocations.m_els[0].m_offset = 0;
    table.m_parameterLocations.m_els[0].m_type = type;
    table.m_parameterStart[group] = 0;
    table.m_parameterCount[group] = 1;
}

// A pass of the two programs over two vertex blocks: four corners per vertex and, per instance,
// a shift. Group 3's block holds their stream entries at 0 and 24.
class PassBinding : public vtest::RenderThreadTest
{
protected:
    void SetUp() override
    {
        vtest::RenderThreadTest::SetUp();
        vertexCode.assign(kVertexSource);
        fragmentCode.assign(kFragmentSource);
        vtest::describeProgram(vertexProgram, {"position", "shift"}, {{"tint", ParameterFloat4}});
        vtest::describeProgram(fragmentProgram, {}, {{"colour", ParameterFloat4}, {"picture", ParameterTexture2D}});
        pass.m_vertexProgram = &vertexProgram;
        pass.m_fragmentProgram = &fragmentProgram;
        ASSERT_TRUE(drainCgErrors()) << g_cgLastError;
        ASSERT_EQ(pass.m_streamLocations.resize(2), Result::Ok);
        pass.m_streamLocations.m_els[0].m_offset = 0;
        pass.m_streamLocations.m_els[1].m_offset = sizeof(PShaderParameterCaptureBufferStream);
        locate(pass.m_vertexParameterLocation, 0, ParameterFloat4);
        locate(pass.m_fragmentParameterLocation, 2, ParameterFloat4);
        locate(pass.m_fragmentTexParameterLocation, 1, ParameterTexture2D);

        fill(positions, 8, {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
        fill(shifts, 16, {0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.0f, 0.0f});
        positionElement.m_type = 1; // two floats
        positionElement.m_renderDataType = &perVertex;
        shiftElement.m_type = 3;
        shiftElement.m_renderDataType = &perInstance;
        streams[0].m_dataBlock = &positions;
        streams[0].m_streamElement = &positionElement;
        streams[0].m_bufferIndex = 0;
        streams[1].m_dataBlock = &shifts;
        streams[1].m_streamElement = &shiftElement;
        streams[1].m_bufferIndex = 0;
        segment.m_primitiveType = 3;
    }

    void TearDown() override
    {
        {
            PRenderContextLock lock;
            positions.destroy();
            shifts.destroy();
            // The programs go while the device's Cg context still holds them.
            for (PCgBindingGL* binding : {static_cast<PCgBindingGL*>(&vertexProgram.m_binding),
                                          static_cast<PCgBindingGL*>(&fragmentProgram.m_binding)}) {
                if (binding->m_cgProgram)
                    cgDestroyProgram(binding->m_cgProgram);
                binding->m_cgProgram = nullptr;
            }
        }
        vtest::RenderThreadTest::TearDown();
    }

    static void fill(PGeometry::PDataBlockGL& block, uint32_t stride, std::initializer_list<float> values)
    {
        ASSERT_EQ(block.setLayout(stride, uint32_t(values.size() * 4 / stride), 1), 0u);
        PGeometry::PBufferMapping mapping;
        ASSERT_EQ(block.mapNextBuffer(&mapping), 0u);
        std::memcpy(mapping.m_data, values.begin(), values.size() * 4);
        ASSERT_EQ(block.unmapNextBuffer(), 0u);
    }

    // A draw of the pass with the four group blocks (group 3: the stream entries).
    PRenderCommand draw(const float* group0, const float* group2, uint32_t instances = 0)
    {
        PRenderCommand record = command(instances ? OpcodeDrawMeshInstanced : OpcodeDrawMesh);
        record.word(6).p = &pass;
        record.word(7).p = &segment;
        record.word(9).p = const_cast<float*>(group0);
        record.word(11).p = const_cast<float*>(group2);
        record.word(12).p = streams;
        record.word(15).u = 4;
        record.word(16).u = instances;
        return record;
    }

    // Two frames in one batch, each a scene of one draw read back after it: rows bottom first at
    // the pitch.
    std::vector<std::string> drawTwoFrames(const PRenderCommand& first, const PRenderCommand& second,
                                           std::vector<uint8_t> (&frames)[2])
    {
        PRenderCommand readBacks[2];
        for (int i = 0; i < 2; ++i) {
            frames[i].assign(pitch * size_t(height), 0xEE);
            readBacks[i] = command(OpcodeReadBackBuffer);
            readBacks[i].word(2).p = frames[i].data();
        }
        return execute({command(OpcodeBeginScene, {3}), first, command(OpcodeEndScene), readBacks[0],
                        command(OpcodeBeginScene, {3}), second, command(OpcodeEndScene), readBacks[1]});
    }

    const size_t pitch = (size_t(width) * 3 + 3) & ~size_t{3};
    PString vertexCode, fragmentCode;
    PShaderVertexProgram vertexProgram{vertexCode};
    PShaderFragmentProgram fragmentProgram{fragmentCode};
    PShaderPass pass;
    PGeometry::PDataBlockGL positions, shifts;
    PGeometry::PRenderDataType perVertex{"POSITION", 0}, perInstance{"INSTANCE_SHIFT", 1};
    PGeometry::PVertexStream positionElement, shiftElement;
    PShaderParameterCaptureBufferStream streams[2];
    PGeometry::PMeshSegmentGL segment;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The calls between the n-th and the next draw call, without the error tests.
Calls callsAfterDraw(const Calls& calls, int n)
{
    Calls between;
    int draws = 0;
    for (const std::string& call : calls) {
        const bool isDraw = call.rfind("glDrawArrays", 0) == 0;
        if (isDraw)
            ++draws;
        if (draws == n && !isDraw && call != "glGetError()")
            between.push_back(call);
    }
    return between;
}

bool contains(const Calls& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

} // namespace

TEST_F(PassBinding, TheFirstDrawCreatesAndBindsTheProgramsWithTheirProfiles)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const Calls calls = execute({draw(white, red)});
    for (const PCgBindingGL* binding : {static_cast<const PCgBindingGL*>(&vertexProgram.m_binding),
                                        static_cast<const PCgBindingGL*>(&fragmentProgram.m_binding)})
        ASSERT_NE(binding->m_cgProgram, nullptr);
    EXPECT_EQ(vertexProgram.m_binding.m_cgProfile, CG_PROFILE_ARBVP1);
    EXPECT_EQ(fragmentProgram.m_binding.m_cgProfile, CG_PROFILE_ARBFP1);
    EXPECT_EQ(vertexProgram.m_binding.m_streamsAndParameters.getCount(), 3u);
    EXPECT_EQ(fragmentProgram.m_binding.m_streamsAndParameters.getCount(), 2u);
    EXPECT_TRUE(contains(calls, glCall("glEnableVertexAttribArray", 0)));
    // The end of the batch takes everything down again.
    EXPECT_TRUE(contains(calls, glCall("glDisableVertexAttribArray", 0)));
    EXPECT_TRUE(drainCgErrors());
}

TEST_F(PassBinding, ASecondDrawOfThePassRebindsOnlyTheGroupWhoseBlockChanged)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const Calls calls = execute({draw(white, red), draw(white, green)});
    const Calls between = callsAfterDraw(calls, 1);
    // Group 2's texture run is empty and its uniform is the fragment program's colour: one upload.
    ASSERT_EQ(between.size(), 1u) << testing::PrintToString(between);
    EXPECT_EQ(between[0].rfind("glProgramUniform4fv(", 0), 0u) << between[0];
    EXPECT_NE(between[0].find(", 1, ptr)"), std::string::npos) << between[0];
}

TEST_F(PassBinding, APerInstanceStreamOnAGenericAttributeDrawsOnceWithADivisor)
{
    const Calls calls = execute({draw(white, white, 2)});
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    const auto divisorOn = at(glCall("glVertexAttribDivisorARB", 3, 1));
    const auto drawn = at(glCall("glDrawArraysInstancedARB", GL_TRIANGLE_STRIP, 0, 4, 2));
    const auto divisorOff = at(glCall("glVertexAttribDivisorARB", 3, 0));
    ASSERT_LT(divisorOff, static_cast<long>(calls.size())) << testing::PrintToString(calls);
    EXPECT_LT(divisorOn, drawn);
    EXPECT_LT(drawn, divisorOff);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("glDraw", 0) == 0; }),
              1);
    // A stream fed with a divisor was an array and is disabled like the others.
    EXPECT_TRUE(contains(calls, glCall("glDisableVertexAttribArray", 3)));
    EXPECT_EQ(device.m_deferredStreams.m_active, nullptr);
}

TEST_F(PassBinding, WithoutInstancedEntriesEachInstanceGetsItsShiftAsTheAttributesValue)
{
    // A driver without the instanced draw entries.
    const auto drawArraysInstanced = g_glExtensions.m_glDrawArraysInstancedARB;
    g_glExtensions.m_glDrawArraysInstancedARB = nullptr;
    const Calls calls = execute({draw(white, white, 2)});
    EXPECT_EQ(std::count(calls.begin(), calls.end(), glCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, 4)), 2);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("glVertexAttrib4fv(3, ", 0) == 0; }),
              2);
    EXPECT_FALSE(contains(calls, glCall("glVertexAttribDivisorARB", 3, 1)));
    // The mapped buffer is released with the stream, and a uniform-fed stream is not disabled.
    EXPECT_TRUE(contains(calls, glCall("glUnmapBuffer", GL_ARRAY_BUFFER)));
    EXPECT_FALSE(contains(calls, glCall("glDisableVertexAttribArray", 3)));
    EXPECT_TRUE(contains(calls, glCall("glDisableVertexAttribArray", 0)));
    g_glExtensions.m_glDrawArraysInstancedARB = drawArraysInstanced;
}

namespace {

// A program of the device's Cg context and one of its vertex inputs.
struct VertexInput
{
    VertexInput(PRenderInterface& device, const char* source, const char* name)
    {
        program = cgCreateProgram(device.m_cgContext, CG_SOURCE, source, CG_PROFILE_ARBVP1, "main", nullptr);
        parameter = cgGetNamedParameter(program, name);
    }
    ~VertexInput() { cgDestroyProgram(program); }

    CGprogram program;
    CGparameter parameter;
};

} // namespace

TEST_F(PassBinding, ANormalInputTakesThreeComponentsAndANeverDeferredStreamIsDisabledOnce)
{
    PRenderContextLock lock;
    VertexInput normal(device, "void main() { gl_Position = vec4(gl_Normal, 1.0); }", "gl_Normal");
    ASSERT_NE(normal.parameter, nullptr);
    EXPECT_EQ(cgGetParameterResource(normal.parameter), CG_NORMAL0);
    shiftElement.m_renderDataType = &perVertex;
    streams[1].m_streamElement = &shiftElement; // four floats
    ASSERT_TRUE(drainCgErrors()) << g_cgLastError;
    Calls recorded = calls([&] { device.bindVertexStreamDeferred(normal.parameter, streams[1]); });
    EXPECT_TRUE(drainCgErrors()) << g_cgLastError;
    EXPECT_TRUE(contains(recorded, glCall("glNormalPointer", GL_FLOAT, 16, static_cast<const void*>(nullptr))))
        << testing::PrintToString(recorded);
    EXPECT_TRUE(contains(recorded, glCall("glEnableClientState", GL_NORMAL_ARRAY)));

    VertexInput generic(device, "in vec4 shift; void main() { gl_Position = shift; }", "shift");
    recorded = calls([&] { device.disableVertexStream(generic.parameter); });
    EXPECT_EQ(recorded, (Calls{glCall("glDisableVertexAttribArray", 0)}));
    recorded = calls([&] { device.disableVertexStream(normal.parameter); });
    EXPECT_EQ(recorded, (Calls{glCall("glDisableClientState", GL_NORMAL_ARRAY)}));
}

namespace {

// glBindTexture, recorded, that leaves a Cg error behind as a failing driver would.
decltype(&glBindTexture) g_recordedBindTexture = nullptr;

void failingBindTexture(GLenum target, GLuint texture)
{
    g_recordedBindTexture(target, texture);
    cgGLEnableProfile(static_cast<CGprofile>(0));
}

} // namespace

TEST_F(PassBinding, AFailedUnbindLeavesEverythingAfterItBound)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    PRenderContextLock lock;
    PRenderContextGL context;
    context.m_renderInterface = &device;
    PDrawBinding binding;
    binding.m_pass = &pass;
    binding.m_groupData[0] = reinterpret_cast<const uint8_t*>(white);
    binding.m_groupData[1] = reinterpret_cast<const uint8_t*>(white);
    binding.m_groupData[2] = reinterpret_cast<const uint8_t*>(red);
    binding.m_groupData[3] = reinterpret_cast<const uint8_t*>(streams);
    calls([&] {
        ASSERT_EQ(pass.bindPrograms(context), Result::Ok);
        for (uint32_t group = 0; group < 4; ++group)
            ASSERT_EQ(pass.bindParameters(context, binding, group), Result::Ok);
        ASSERT_EQ(pass.bindVertexStreams(context, binding), Result::Ok);
    });
    ASSERT_NE(context.m_fragmentBinding, nullptr);

    g_recordedBindTexture = dispatch->table.glBindTexture;
    dispatch->table.glBindTexture = failingBindTexture;
    const Calls recorded = calls([&] { EXPECT_EQ(pass.unbind(context, binding), Result::UnknownError); });
    // Group 1's texture was detached and failed; the streams and programs are still bound.
    EXPECT_TRUE(contains(recorded, glCall("glBindTexture", GL_TEXTURE_2D, 0))) << testing::PrintToString(recorded);
    for (const std::string& call : recorded) {
        EXPECT_EQ(call.find("VertexAttribArray"), std::string::npos) << call;
        EXPECT_EQ(call.find("UseProgramStages"), std::string::npos) << call;
    }
    EXPECT_EQ(context.m_currentPass, &pass);
    EXPECT_EQ(context.m_vertexBinding, &vertexProgram.m_binding);

    dispatch->table.glBindTexture = g_recordedBindTexture;
    calls([&] { EXPECT_EQ(pass.unbind(context, binding), Result::Ok); });
    EXPECT_EQ(context.m_currentPass, nullptr);
    EXPECT_EQ(context.m_vertexBinding, nullptr);
    EXPECT_EQ(context.m_fragmentBinding, nullptr);
}

// Rows bottom first; the pass draws its strip in the colour of group 2 times group 0's tint. Two
// frames in one batch: the second rebinds only the colour's group.
TEST_F(PassBinding, AQuadDrawnThroughTheRenderThreadTakesItsColourFromItsGroups)
{
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::vector<uint8_t> frames[2];
    const Calls calls = drawTwoFrames(draw(white, red), draw(white, blue), frames);
    const Calls between = callsAfterDraw(calls, 1);
    EXPECT_EQ(std::count_if(between.begin(), between.end(),
                            [](const std::string& c) { return c.rfind("glProgramUniform", 0) == 0; }),
              1)
        << testing::PrintToString(between);
    for (const std::string& call : between) {
        EXPECT_EQ(call.find("VertexAttrib"), std::string::npos) << call;
        EXPECT_EQ(call.find("ProgramStages"), std::string::npos) << call;
    }
    for (int i = 0; i < 2; ++i) {
        const float* colour = i == 0 ? red : blue;
        SCOPED_TRACE(i == 0 ? "red" : "blue");
        const uint8_t* inside = &frames[i][24 * pitch + 32 * 3];
        EXPECT_EQ(inside[0], uint8_t(colour[0] * 255));
        EXPECT_EQ(inside[1], uint8_t(colour[1] * 255));
        EXPECT_EQ(inside[2], uint8_t(colour[2] * 255));
        vtest::expectClearColour(&frames[i][2 * pitch + 2 * 3]);
    }
}

// A fragment program GLSL refuses is never bound, and its draws are left out rather than made
// with whatever program state GL holds: both frames keep the clear colour and the log holds
// GLSL's message, with the source's own line number.
TEST_F(PassBinding, AFragmentProgramGLSLRefusesDrawsNothingAndItsMessageIsLogged)
{
    fragmentCode.assign("out vec4 fragmentColour;\nvoid main() { this is not GLSL; }\n");
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    vtest::LogCapture log;
    std::vector<uint8_t> frames[2];
    const Calls calls = drawTwoFrames(draw(white, red), draw(white, red), frames);
    EXPECT_EQ(fragmentProgram.m_binding.m_cgProgram, nullptr);
    for (const std::vector<uint8_t>& frame : frames)
        vtest::expectClearColour(&frame[24 * pitch + 32 * 3]);
    bool logged = false;
    for (const auto& [level, text] : log.lines)
        logged = logged || (level == MessageError && text.find(":2(") != std::string::npos);
    EXPECT_TRUE(logged) << testing::PrintToString(log.lines);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("glDraw", 0) == 0; }),
              0);
    drainCgErrors();
}

namespace {

// The strip again, with each corner's place in the quad as its texture coordinate; the fragment
// program multiplies the picture's texel by group 2's colour.
constexpr const char* kTexturedVertexSource = R"(
layout(location = 0) in vec2 position;
layout(location = 3) in vec4 shift;
uniform vec4 tint;
layout(location = 0) out vec4 vertexTint;
layout(location = 1) out vec2 place;
void main()
{
    gl_Position = vec4(position + shift.xy, 0.0, 1.0);
    vertexTint = tint;
    place = position + vec2(0.5);
}
)";

constexpr const char* kTexturedFragmentSource = R"(
layout(location = 0) in vec4 vertexTint;
layout(location = 1) in vec2 place;
uniform vec4 colour;
uniform sampler2D picture;
out vec4 fragmentColour;
void main()
{
    fragmentColour = texture(picture, place) * colour * vertexTint;
}
)";

// Group 1's block names a 2x2 RGBA8 picture, magnified by a nearest sampler.
class TexturedPassBinding : public PassBinding
{
protected:
    void SetUp() override
    {
        PassBinding::SetUp();
        vertexCode.assign(kTexturedVertexSource);
        fragmentCode.assign(kTexturedFragmentSource);
        picture.m_textureFlags &= ~TextureFlags::FullMipChain;
        ASSERT_EQ(picture.setDimensionsAndFormat(2, 2, getTextureFormatRecord(TextureFormatId::RGBA8), 0), 0u);
        PTextureMapInfo info;
        ASSERT_EQ(picture.mapNextBuffer(info), 0u);
        for (uint32_t row = 0; row < 2; ++row)
            std::memcpy(info.m_levels[0].m_data + row * info.m_levels[0].m_pitch, kTexels[row], 8);
        ASSERT_EQ(picture.unmapNextBuffer(info), 0u);
        nearest.emplace();
        ASSERT_EQ(nearest->setMinFilter(PSamplerStateBase::FilterNearest), 0u);
        ASSERT_EQ(nearest->setMagFilter(PSamplerStateBase::FilterNearest), 0u);
        ASSERT_EQ(nearest->create(), 0u);
        capture.m_texture = &picture;
        capture.m_samplerState = &*nearest;
    }

    void TearDown() override
    {
        {
            PRenderContextLock lock;
            picture.destroy();
        }
        nearest.reset(); // its sampler object goes while the device lives
        PassBinding::TearDown();
    }

    PRenderCommand texturedDraw(const float* colour)
    {
        PRenderCommand record = draw(white, colour);
        record.word(10).p = &capture;
        return record;
    }

    // Rows bottom first: texel rows 0 and 1 of four distinct RGBA colours.
    static constexpr uint8_t kTexels[2][8] = {{200, 40, 0, 255, 0, 120, 240, 255}, {16, 255, 64, 255, 250, 2, 128, 255}};
    PTexture2D picture;
    std::optional<PSamplerState> nearest;
    PShaderParameterCaptureBufferTexture2D capture;
};

} // namespace

// Each texel of the picture covers a quarter of the quad, 16 by 12 pixels; the read-back pixel at
// each quarter's middle is the texel times the colour, exactly. The second frame changes only the
// colour, so only its group is bound again.
TEST_F(TexturedPassBinding, AQuadShowsEachNearestTexelTimesTheColour)
{
    const float halves[4] = {0.5f, 1.0f, 0.5f, 1.0f};
    const float greenless[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    std::vector<uint8_t> frames[2];
    const Calls calls = drawTwoFrames(texturedDraw(halves), texturedDraw(greenless), frames);
    EXPECT_TRUE(contains(calls, glCall("glBindSampler", 0, nearest->m_samplerObject))) << testing::PrintToString(calls);
    const Calls between = callsAfterDraw(calls, 1);
    for (const std::string& call : between) {
        EXPECT_EQ(call.find("BindTexture"), std::string::npos) << call;
        EXPECT_EQ(call.find("BindSampler"), std::string::npos) << call;
    }
    for (int i = 0; i < 2; ++i) {
        const float* colour = i == 0 ? halves : greenless;
        for (uint32_t row = 0; row < 2; ++row) {
            for (uint32_t column = 0; column < 2; ++column) {
                SCOPED_TRACE(testing::Message() << "frame " << i << ", texel " << column << "," << row);
                const uint8_t* pixel = &frames[i][(18 + 12 * row) * pitch + (24 + 16 * column) * 3];
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(pixel[c], uint8_t(kTexels[row][column * 4 + c] * colour[c] + 0.5f)) << c;
            }
        }
        vtest::expectClearColour(&frames[i][2 * pitch + 2 * 3]);
    }
}
