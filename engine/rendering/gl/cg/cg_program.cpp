/*
 * Compiles GLSL source into separable GL programs and answers questions about them. The compiler
 * arguments become #define lines put between a fixed prologue and the caller's source, and GL
 * compiles and links the result in one step. The active uniforms and attributes are then reflected
 * into parameter objects owned by the program, and only after that is the program registered as
 * live. Later calls check that registration before they touch the program, and find parameters by
 * name in the reflected list.
 */
#include "engine/core/log.h"
#include "engine/rendering/gl/cg/cg_objects.h"

#include <cstring>
#include <string_view>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// Separable programs match stages by interface, so one vertex and one fragment program of
// different compiles join in a pipeline.
constexpr const char* kPrologue = "#version 330 compatibility\n"
                                  "#extension GL_ARB_separate_shader_objects : enable\n";
// Texture units are shared by both stages of a pipeline, so each stage numbers its samplers from
// its own base and the pair need not agree on units.
constexpr GLint kFragmentFirstUnit = 0;
constexpr GLint kVertexFirstUnit = 16;

// What the compiler arguments say for the GLSL text.
struct PArguments
{
    // One line for each -D argument that has a name, in the order given.
    std::string defines;
    // All arguments as passed, including those that define nothing; they become the program's
    // options.
    std::vector<std::string> recorded;
};

// A null list gives an empty result. "-DCOUNT=4" becomes "#define COUNT 4", and "-DFOG" becomes
// "#define FOG 1". Only the first '=' splits, so a value may contain others.
PArguments readArguments(const char** args)
{
    PArguments result;
    for (const char** arg = args; arg && *arg; ++arg) {
        const std::string_view text = *arg;
        result.recorded.emplace_back(text);
        if (text.substr(0, 2) != "-D" || text.size() == 2)
            continue; // "-profileopts" and its list are recorded only: GLSL has no such limits
        const std::string_view definition = text.substr(2);
        const size_t equals = definition.find('=');
        result.defines += "#define ";
        if (equals == std::string_view::npos) {
            result.defines.append(definition).append(" 1\n");
        } else {
            result.defines.append(definition.substr(0, equals)).append(" ");
            result.defines.append(definition.substr(equals + 1)).append("\n");
        }
    }
    return result;
}

// The prologue leads because GLSL requires #version ahead of any other code. An entry named
// "mainVS" adds "#define mainVS main", so the source's own function becomes the one GLSL starts
// at.
std::string glslText(const char* source, const char* entry, const std::string& defines)
{
    std::string text = kPrologue + defines;
    if (entry && *entry && std::strcmp(entry, "main") != 0)
        text.append("#define ").append(entry).append(" main\n");
    // Messages then count lines of the caller's source.
    text.append("#line 1\n").append(source);
    return text;
}

GLint programValue(GLuint program, GLenum name)
{
    GLint value = 0;
    gl().glGetProgramiv(program, name, &value);
    return value;
}

void logInfoLog(GLuint program)
{
    // The extra character keeps the buffer from being empty when GL reports a length of 0.
    std::string log(static_cast<size_t>(programValue(program, GL_INFO_LOG_LENGTH)) + 1, '\0');
    gl().glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    printMessage(MessageError, "Cg program failed to compile:\n%s\n", log.c_str());
}

// An active uniform or attribute by index: its name without "[0]", size and type.
using PActiveQuery = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

std::string activeName(PActiveQuery query, GLuint program, GLuint index, GLint* size, GLenum* type)
{
    char name[256];
    GLsizei length = 0;
    query(program, index, sizeof name, &length, size, type, name);
    std::string result(name, static_cast<size_t>(length));
    // GL reports an array "lights" as "lights[0]"; with the suffix cut, cgGetNamedParameter finds
    // it by its plain name.
    if (result.size() > 3 && result.compare(result.size() - 3, 3, "[0]") == 0)
        result.resize(result.size() - 3);
    return result;
}

// The program's active uniforms or attributes, less GL's built-in ones, with their locations.
struct PActiveSet
{
    // The glGetProgramiv name that gives the number of entries. It also tells reflect whether it
    // is looking at attributes or uniforms.
    GLenum count;
    PActiveQuery query;
    GLint (*locate)(GLuint, const GLchar*);
};

// The built-in inputs a Cg program reaches through their semantics: gl_Normal is NORMAL
// (CG_NORMAL0), gl_SecondaryColor COLOR1 (CG_COLOR1); each is fed by its conventional array.
GLenum conventionalArrayOf(const std::string& name)
{
    if (name == "gl_Normal")
        return GL_NORMAL_ARRAY;
    if (name == "gl_SecondaryColor")
        return GL_SECONDARY_COLOR_ARRAY;
    return 0;
}

void reflect(_CGprogram& program, const PActiveSet& set, const PCg::PUniformShape* (*shapeOf)(GLenum type))
{
    const GLuint glProgram = program.glProgram;
    // Follows the profile the program was compiled for: a fragment program's first two samplers
    // get units 0 and 1, a vertex program's 16 and 17.
    GLint nextUnit = PCg::profileStage(program.profile) == GL_VERTEX_SHADER_BIT ? kVertexFirstUnit
                                                                                 : kFragmentFirstUnit;
    const GLint count = programValue(glProgram, set.count);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        std::string name = activeName(set.query, glProgram, static_cast<GLuint>(i), &size, &type);
        const GLenum clientArray = conventionalArrayOf(name);
        // GL's own state is not a parameter the caller can set. The exceptions are the two
        // attributes with a conventional array, and only when attributes are being listed.
        if (name.compare(0, 3, "gl_") == 0 && (clientArray == 0 || set.count != GL_ACTIVE_ATTRIBUTES))
            continue;
        auto parameter = std::make_unique<_CGparameter>();
        parameter->program = &program;
        parameter->shape = shapeOf(type);
        parameter->location = set.locate(glProgram, name.c_str());
        parameter->elements = size;
        parameter->name = std::move(name);
        parameter->clientArray = set.count == GL_ACTIVE_ATTRIBUTES ? clientArray : 0;
        // A float3 array of 4 gets 12 zeros. The parameter is not marked dirty, so an initial
        // value written in the shader holds in GL until a setter is called; from then on the
        // stored array replaces it.
        parameter->values.assign(static_cast<size_t>(parameter->shape->floats * size), 0.0f);
        if (parameter->shape->kind == PCg::PParameterKind::Sampler) {
            parameter->unit = nextUnit++;
            // The unit is written once here and does not change, so binding a texture later needs
            // no uniform call.
            gl().glProgramUniform1i(glProgram, parameter->location, parameter->unit);
        }
        // Each parameter has its own allocation, so handles given out stay valid while the vector
        // grows, until the program is destroyed.
        program.parameters.push_back(std::move(parameter));
    }
}

void reflectParameters(_CGprogram& program)
{
    // The shape of a uniform depends on its GL type, while every attribute has the same vertex
    // input shape.
    reflect(program, {GL_ACTIVE_UNIFORMS, gl().glGetActiveUniform, gl().glGetUniformLocation},
            [](GLenum type) { return &PCg::uniformShape(type); });
    reflect(program, {GL_ACTIVE_ATTRIBUTES, gl().glGetActiveAttrib, gl().glGetAttribLocation},
            [](GLenum) { return &PCg::vertexInputShape(); });
}

CGprogram compile(CGcontext context, const char* source, CGprofile profile, const char* entry, const char** args)
{
    // Checked before any GL object is made, so an unknown profile leaves nothing to free.
    const GLenum stage = PCg::profileShaderType(profile);
    if (stage == 0) {
        PCg::queueError(CG_UNKNOWN_PROFILE_ERROR);
        return nullptr;
    }
    PArguments arguments = readArguments(args);
    const std::string text = glslText(source, entry, arguments.defines);
    const char* texts[] = {text.c_str()};
    // Compiles, links and marks the program separable in one call. It gives 0 if the shader object
    // could not be made, and there is then no log to read.
    const GLuint glProgram = gl().glCreateShaderProgramv(stage, 1, texts);
    // A separable program keeps its compile messages in the program's info log.
    if (glProgram == 0 || programValue(glProgram, GL_LINK_STATUS) == GL_FALSE) {
        if (glProgram != 0) {
            logInfoLog(glProgram);
            gl().glDeleteProgram(glProgram);
        }
        PCg::queueError(CG_COMPILER_ERROR);
        return nullptr;
    }
    auto* program = new _CGprogram;
    program->context = context;
    program->profile = profile;
    program->glProgram = glProgram;
    program->options = std::move(arguments.recorded);
    // The pointers lead into the strings held in options, so they are taken once the strings are
    // in place, and options must not change afterwards. The closing null ends the list for
    // callers.
    for (const std::string& option : program->options)
        program->optionPointers.push_back(option.c_str());
    program->optionPointers.push_back(nullptr);
    reflectParameters(*program);
    // Registered last, when the program is complete. From here its context owns it and
    // cgDestroyContext will delete it.
    PCg::registerProgram(program);
    return program;
}

} // namespace

CGprogram cgCreateProgram(CGcontext context, CGenum type, const char* source, CGprofile profile,
                          const char* entry, const char** args)
{
    if (!context) {
        PCg::queueError(CG_INVALID_CONTEXT_HANDLE_ERROR);
        return nullptr;
    }
    // Source text is the one form accepted; a null source queues the same error as a wrong type.
    if (type != CG_SOURCE || !source) {
        PCg::queueError(CG_INVALID_ENUMERANT_ERROR);
        return nullptr;
    }
    return compile(context, source, profile, entry, args);
}

CGprogram cgCreateProgramFromEffect(CGeffect effect, CGprofile profile, const char* entry, const char** args)
{
    if (!effect || !effect->context || !effect->source) {
        PCg::queueError(CG_INVALID_EFFECT_HANDLE_ERROR);
        return nullptr;
    }
    return compile(effect->context, effect->source, profile, entry, args);
}

// The list belongs to the program and is valid until the program is destroyed.
const char* const* cgGetProgramOptions(CGprogram program)
{
    if (!PCg::liveProgram(program)) {
        PCg::queueError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return nullptr;
    }
    return program->optionPointers.data();
}

// A name that is not found, or a null name, gives null without queuing an error, so callers can
// probe for optional parameters.
CGparameter cgGetNamedParameter(CGprogram program, const char* name)
{
    if (!PCg::liveProgram(program)) {
        PCg::queueError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return nullptr;
    }
    for (const auto& parameter : program->parameters) {
        if (name && parameter->name == name)
            return parameter.get();
    }
    return nullptr;
}

CGresource cgGetParameterResource(CGparameter parameter)
{
    if (!parameter) {
        PCg::queueError(CG_INVALID_PARAM_HANDLE_ERROR);
        return CG_UNDEFINED;
    }
    if (parameter->shape->kind != PCg::PParameterKind::VertexInput)
        return CG_UNDEFINED;
    // Tested before the location, because GL gives built-in attributes a location of -1.
    if (parameter->clientArray)
        return parameter->clientArray == GL_NORMAL_ARRAY ? CG_NORMAL0 : CG_COLOR1;
    if (parameter->location < 0)
        return CG_UNDEFINED;
    // Location 3 gives 2113 + 3 = 2116, the value for generic attribute 3.
    return static_cast<CGresource>(CG_ATTR0 + parameter->location);
}

// A sampler answers with its texture unit and other parameters with their location. A missing
// location gives 0, the same as a real location 0.
unsigned long cgGetParameterResourceIndex(CGparameter parameter)
{
    if (!parameter) {
        PCg::queueError(CG_INVALID_PARAM_HANDLE_ERROR);
        return 0;
    }
    if (parameter->shape->kind == PCg::PParameterKind::Sampler)
        return static_cast<unsigned long>(parameter->unit);
    return parameter->location < 0 ? 0 : static_cast<unsigned long>(parameter->location);
}

void cgUpdateProgramParameters(CGprogram program)
{
    if (!PCg::liveProgram(program)) {
        PCg::queueError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return;
    }
    for (const auto& parameter : program->parameters) {
        // Uploading clears the mark, so a second call with no setter in between sends nothing.
        if (parameter->dirty)
            PCg::uploadParameter(*parameter);
    }
}
