/*
 * Runs the Cg runtime calls on a GL window with GLSL sources, checking parameter reflection,
 * deferred values, error reporting and a real draw. The fixture creates a context in deferred
 * mode, and its helper compiles and loads programs in it. Some tests record the GL calls through a
 * test dispatch to see exactly what reaches GL. Cg errors collect in a queue that a test must
 * empty itself, since the teardown expects none to be left.
 */
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "tests/engine/rendering/gl/gl_test_support.h"

#include <GL/glext.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::glCall;
using vtest::LogCapture;
using vtest::TestDispatch;

namespace {

// SCALE is supplied as a compile argument, so the source does not build without it. Reading
// weights[7], the last element, and the sampler keeps both in use, because a GLSL compiler may
// drop uniforms that do not affect the output.
constexpr const char* kVertexSource = R"(
in vec2 position;
uniform mat4 transform;
uniform vec4 weights[8];
uniform sampler2D heights;
void vmain()
{
    gl_Position = transform * vec4(position * SCALE, 0.0, 1.0) + weights[7] * texture(heights, position).x;
}
)";

// The texture is read just for a negative alpha. This keeps the sampler in use while a draw with a
// normal alpha shows the plain uniform colour.
constexpr const char* kFragmentSource = R"(
uniform vec4 colour;
uniform sampler2D image;
out vec4 result;
void main()
{
    result = colour.a < 0.0 ? texture(image, vec2(0.5)) : colour;
}
)";

// Empties the error queue, oldest first. Reading an error removes it, so a second call returns
// only what was raised in between.
std::vector<std::string> errors()
{
    std::vector<std::string> read;
    for (CGerror error = cgGetError(); error != CG_NO_ERROR; error = cgGetError())
        read.push_back(std::to_string(error));
    return read;
}

// Cuts each recorded call at its opening bracket, for tests where the order of the calls matters
// and the arguments do not.
std::vector<std::string> callNames()
{
    std::vector<std::string> names;
    for (const std::string& call : TestDispatch::calls)
        names.push_back(call.substr(0, call.find('(')));
    return names;
}

class CgRuntime : public vtest::GLWindowTest
{
protected:
    void SetUp() override
    {
        vtest::GLWindowTest::SetUp();
        context = cgCreateContext();
        // In deferred mode a setter only stores the value; cgUpdateProgramParameters sends it to
        // GL. Tests that draw have to make that call.
        cgSetParameterSettingMode(context, CG_DEFERRED_PARAMETER_SETTING);
    }

    void TearDown() override
    {
        // The context goes first, while the GL window still exists, and before the error check so
        // that an error raised by destroying it is caught too.
        cgDestroyContext(context);
        EXPECT_EQ(errors(), std::vector<std::string>{});
        vtest::GLWindowTest::TearDown();
    }

    // Returns null when compilation fails and leaves the error in the queue. The argument list
    // ends with a null pointer, and a program has to be loaded before it can be bound.
    CGprogram compile(const char* source, CGprofile profile, const char* entry = "main")
    {
        const char* args[] = {"-profileopts", "MaxLocalParams=256", "-DSCALE=1.0", "-DUNUSED", nullptr};
        CGprogram program = cgCreateProgram(context, CG_SOURCE, source, profile, entry, args);
        if (program)
            cgGLLoadProgram(program);
        return program;
    }

    CGcontext context = nullptr;
};

} // namespace

TEST_F(CgRuntime, ReflectsParametersWithTheirResourcesAndRecordsTheArguments)
{
    CGprogram vertex = compile(kVertexSource, CG_PROFILE_ARBVP1, "vmain");
    CGprogram fragment = compile(kFragmentSource, CG_PROFILE_ARBFP1);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);

    std::vector<std::string> options;
    for (const char* const* option = cgGetProgramOptions(vertex); *option; ++option)
        options.push_back(*option);
    EXPECT_EQ(options, (std::vector<std::string>{"-profileopts", "MaxLocalParams=256", "-DSCALE=1.0", "-DUNUSED"}));

    CGparameter position = cgGetNamedParameter(vertex, "position");
    ASSERT_NE(position, nullptr);
    // A vertex input's resource is the first attribute's value plus the attribute's index, so the
    // two queries must agree whatever location GL picked.
    EXPECT_EQ(cgGetParameterResource(position), CG_ATTR0 + static_cast<int>(cgGetParameterResourceIndex(position)));
    EXPECT_NE(cgGetNamedParameter(vertex, "weights"), nullptr);
    EXPECT_EQ(cgGetNamedParameter(vertex, "colour"), nullptr);
    // Unknown and null names give null without queuing an error, which the teardown confirms.
    EXPECT_EQ(cgGetNamedParameter(fragment, "missing"), nullptr);
    EXPECT_EQ(cgGetNamedParameter(fragment, nullptr), nullptr);

    // Samplers sit on fixed units per stage.
    EXPECT_EQ(cgGLGetTextureEnum(cgGetNamedParameter(fragment, "image")), static_cast<GLenum>(GL_TEXTURE0));
    // Vertex samplers start at unit 16 and fragment samplers at unit 0, so the two stages do not
    // take each other's textures.
    EXPECT_EQ(cgGLGetTextureEnum(cgGetNamedParameter(vertex, "heights")), static_cast<GLenum>(GL_TEXTURE16));
    // A plain uniform has no hardware resource to report, unlike the vertex input above.
    EXPECT_EQ(cgGetParameterResource(cgGetNamedParameter(fragment, "colour")), CG_UNDEFINED);
}

TEST_F(CgRuntime, DeferredValuesReachGLOnlyAtTheUpdateAndBindingUsesThePipeline)
{
    CGprogram fragment = compile(kFragmentSource, CG_PROFILE_ARBFP1);
    ASSERT_NE(fragment, nullptr);
    CGparameter colour = cgGetNamedParameter(fragment, "colour");
    CGparameter image = cgGetNamedParameter(fragment, "image");
    // Installed after the compile, so the calls made for building the program are not among those
    // counted.
    TestDispatch dispatch;
    TestDispatch::recording = true;
    const float value[4] = {1, 0, 0, 1};
    cgGLSetParameter4fv(colour, value);
    EXPECT_EQ(TestDispatch::calls, std::vector<std::string>{});
    cgUpdateProgramParameters(fragment);
    cgUpdateProgramParameters(fragment); // nothing changed since
    cgGLSetTextureParameter(image, 7);
    cgGLEnableTextureParameter(image);
    cgGLDisableTextureParameter(image);
    // One upload for two updates, then two calls each for enabling and disabling the texture. The
    // setters add none of their own beyond these five.
    ASSERT_EQ(TestDispatch::calls.size(), 5u);
    EXPECT_EQ(TestDispatch::calls[0].rfind("glProgramUniform4fv(", 0), 0u) << TestDispatch::calls[0];
    // The last nine characters are the element count and the pointer, which the recorder writes as
    // "ptr": one vec4 was sent.
    EXPECT_EQ(TestDispatch::calls[0].substr(TestDispatch::calls[0].size() - 9), ", 1, ptr)");
    EXPECT_EQ(TestDispatch::calls[1], glCall("glActiveTexture", GL_TEXTURE0));
    EXPECT_EQ(TestDispatch::calls[2], glCall("glBindTexture", GL_TEXTURE_2D, 7u));
    EXPECT_EQ(TestDispatch::calls[4], glCall("glBindTexture", GL_TEXTURE_2D, 0u));

    TestDispatch::calls.clear();
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    // A program set with glUseProgram takes precedence over a bound pipeline, hence that call
    // before the pipeline is bound. Unbinding reuses the pipeline object, so it is generated just
    // once.
    EXPECT_EQ(callNames(), (std::vector<std::string>{"glGenProgramPipelines", "glUseProgram", "glBindProgramPipeline",
                                                     "glUseProgramStages", "glBindProgramPipeline",
                                                     "glUseProgramStages"}));
}

TEST_F(CgRuntime, SettersCheckTheParameterAndArrayBounds)
{
    CGprogram vertex = compile(kVertexSource, CG_PROFILE_ARBVP1, "vmain");
    ASSERT_NE(vertex, nullptr);
    CGparameter weights = cgGetNamedParameter(vertex, "weights");
    CGparameter transform = cgGetNamedParameter(vertex, "transform");
    const float values[64] = {};
    cgGLSetParameterArray4f(weights, 0, 8, values);
    // A count of 0 means everything from the offset on, here elements 6 and 7.
    cgGLSetParameterArray4f(weights, 6, 0, values); // to the end
    cgGLSetMatrixParameterfc(transform, values);
    EXPECT_EQ(errors(), std::vector<std::string>{});

    // Each case holds a plain function pointer, so the lambdas must not capture anything; the
    // parameters come in as arguments.
    struct Case
    {
        const char* what;
        void (*set)(CGparameter weights, CGparameter transform, const float* values);
        CGerror error;
    };
    // The first case asks for elements 6 to 8 of an array that ends at 7. The others pair a setter
    // with a parameter or profile it does not accept.
    const Case cases[] = {
        {"past the end", [](CGparameter w, CGparameter, const float* v) { cgGLSetParameterArray4f(w, 6, 3, v); },
         CG_OUT_OF_ARRAY_BOUNDS_ERROR},
        {"negative offset", [](CGparameter w, CGparameter, const float* v) { cgGLSetParameterArray1f(w, -1, 1, v); },
         CG_OUT_OF_ARRAY_BOUNDS_ERROR},
        {"matrix setter on a vector", [](CGparameter w, CGparameter, const float* v) { cgGLSetMatrixParameterfc(w, v); },
         CG_NOT_MATRIX_PARAM_ERROR},
        {"vector setter on a matrix", [](CGparameter, CGparameter t, const float* v) { cgGLSetParameter4fv(t, v); },
         CG_INVALID_PARAMETER_ERROR},
        {"texture enum of a uniform", [](CGparameter w, CGparameter, const float*) { cgGLGetTextureEnum(w); },
         CG_INVALID_PARAMETER_ERROR},
        {"null parameter", [](CGparameter, CGparameter, const float*) { cgGLSetParameter1f(nullptr, 1); },
         CG_INVALID_PARAM_HANDLE_ERROR},
        {"unknown profile", [](CGparameter, CGparameter, const float*) { cgGLEnableProfile(CG_PROFILE_UNKNOWN); },
         CG_INVALID_PROFILE_ERROR},
    };
    for (const Case& c : cases) {
        c.set(weights, transform, values);
        // Reading the queue after each case also empties it, so each case is checked for exactly
        // one error of its own.
        EXPECT_EQ(errors(), std::vector<std::string>{std::to_string(c.error)}) << c.what;
    }
}

TEST_F(CgRuntime, ErrorsQueueInOrderAndABindBeforeTheLoadIsRefused)
{
    const char* noArguments[] = {nullptr};
    // Created directly and not through compile(), which would also load it. The bind that follows
    // must therefore be refused.
    CGprogram program = cgCreateProgram(context, CG_SOURCE, kFragmentSource, CG_PROFILE_ARBFP1, "main", noArguments);
    ASSERT_NE(program, nullptr);
    cgGLBindProgram(program);
    cgCreateProgram(context, CG_SOURCE, kFragmentSource, CG_PROFILE_UNKNOWN, "main", noArguments);
    // CG_SOURCE is a valid Cg constant but not a setting mode, so it is refused as an enumerant
    // and the mode stays deferred, as the last check shows.
    cgSetParameterSettingMode(context, CG_SOURCE);
    cgCreateProgram(nullptr, CG_SOURCE, kFragmentSource, CG_PROFILE_ARBFP1, "main", noArguments);
    EXPECT_EQ(errors(), (std::vector<std::string>{std::to_string(CG_PROGRAM_NOT_LOADED_ERROR),
                                                  std::to_string(CG_UNKNOWN_PROFILE_ERROR),
                                                  std::to_string(CG_INVALID_ENUMERANT_ERROR),
                                                  std::to_string(CG_INVALID_CONTEXT_HANDLE_ERROR)}));
    EXPECT_EQ(cgGetParameterSettingMode(context), CG_DEFERRED_PARAMETER_SETTING);
}

TEST_F(CgRuntime, ACompileFailureQueuesAnErrorAndLogsGLSLsMessage)
{
    LogCapture log;
    EXPECT_EQ(compile("void main() { this is not GLSL; }", CG_PROFILE_ARBFP1), nullptr);
    // A failed compile queues one error for the caller to read, while the compiler's text goes to
    // the log as a single line.
    EXPECT_EQ(errors(), std::vector<std::string>{std::to_string(CG_COMPILER_ERROR)});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, MessageError);
    // The caller's own line numbers, not the prologue's.
    EXPECT_NE(log.lines[0].second.find(":1("), std::string::npos) << log.lines[0].second;
}

TEST_F(CgRuntime, DestroyingTheContextDestroysItsProgramsAndCountsLiveContexts)
{
    // The fixture's own context is already counted, so the test compares against this starting
    // value and not against fixed numbers.
    const int live = cgLiveContextCount();
    CGcontext other = cgCreateContext();
    EXPECT_EQ(cgLiveContextCount(), live + 1);
    const char* noArguments[] = {nullptr};
    // The entry name may be null; the program is still created from a source whose function is
    // main.
    CGprogram program = cgCreateProgram(other, CG_SOURCE, kFragmentSource, CG_PROFILE_ARBFP1, nullptr, noArguments);
    ASSERT_NE(program, nullptr);
    cgDestroyContext(other);
    EXPECT_EQ(cgLiveContextCount(), live);
    // The handle is stale: refused, not followed.
    cgDestroyProgram(program);
    EXPECT_EQ(cgGetNamedParameter(program, "colour"), nullptr);
    // One error for the destroy and one for the lookup; both calls recognise that the handle no
    // longer belongs to a live program.
    EXPECT_EQ(errors(), (std::vector<std::string>{std::to_string(CG_INVALID_PROGRAM_HANDLE_ERROR),
                                                  std::to_string(CG_INVALID_PROGRAM_HANDLE_ERROR)}));
}

TEST_F(CgRuntime, AVertexAndAFragmentProgramDrawAQuadOfTheUniformColour)
{
    CGprogram vertex = compile(kVertexSource, CG_PROFILE_ARBVP1, "vmain");
    CGprogram fragment = compile(kFragmentSource, CG_PROFILE_ARBFP1);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    cgGLSetMatrixParameterfc(cgGetNamedParameter(vertex, "transform"), identity);
    // 128 / 255 is used because it reads back as exactly 128, where 0.5 would fall between 127 and
    // 128.
    const float colour[4] = {1.0f, 128.0f / 255.0f, 0.0f, 1.0f};
    cgGLSetParameter4fv(cgGetNamedParameter(fragment, "colour"), colour);
    // Without these updates the deferred matrix and colour would not reach GL before the draw. The
    // weights are not set: GLSL uniforms start at zero, so their term adds nothing to the
    // position.
    cgUpdateProgramParameters(vertex);
    cgUpdateProgramParameters(fragment);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(vertex);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);

    // Four corners at -1 and 1 cover the whole viewport as a triangle strip.
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    CGparameter position = cgGetNamedParameter(vertex, "position");
    // Two floats per vertex, tightly packed, are read from this client array when the draw runs,
    // so the array must stay alive until then.
    cgGLSetParameterPointer(position, 2, GL_FLOAT, 0, quad);
    cgGLEnableClientState(position);
    gl().glViewport(0, 0, width, height);
    // Clears to zero, alpha included, so a pixel that the quad misses differs from the expected
    // colour.
    gl().glClearColor(0, 0, 0, 0);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    cgGLDisableClientState(position);
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    cgGLDisableProfile(CG_PROFILE_ARBFP1);

    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    gl().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Steps through four bytes per pixel and stops at the first wrong one, reporting its pixel
    // index.
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ(std::vector<int>(pixels.begin() + i, pixels.begin() + i + 4), (std::vector<int>{255, 128, 0, 255}))
            << i / 4;
}
