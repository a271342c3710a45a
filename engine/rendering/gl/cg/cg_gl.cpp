/*
 * Turns Cg's GL calls into calls on separable GL programs joined in one pipeline object. The
 * numeric setters check the handle's kind, copy floats into the parameter's own values and mark it
 * dirty; the values go to GL at once in immediate mode, or when cgUpdateProgramParameters runs in
 * deferred mode. Textures are recorded first and bound to the sampler's fixed unit when enabled.
 * Vertex inputs go straight to GL's array state. A program must be loaded before it is bound, and
 * binding fills only the stage of its profile.
 */
#include "engine/rendering/gl/cg/cg_gl.h"
#include "engine/rendering/gl/cg/cg_objects.h"

#include <algorithm>
#include <cstring>

using namespace Vudad::PRendering;
using PCg::PParameterKind;

namespace {

using PVectorUpload = PFNGLPROGRAMUNIFORM1FVPROC PGLDispatch::*;
using PMatrixUpload = PFNGLPROGRAMUNIFORMMATRIX4FVPROC PGLDispatch::*;

// A vector row has a vector upload and a matrix row a matrix upload; samplers have neither, since
// their unit is set once when the program is reflected. The float count sizes the stored values:
// GL_FLOAT_MAT3x4 is 3 columns of 4 rows, so 12 floats per element.
constexpr PCg::PUniformShape kShapes[] = {
    {GL_FLOAT, PParameterKind::Vector, 1, 0, &PGLDispatch::glProgramUniform1fv, nullptr},
    {GL_FLOAT_VEC2, PParameterKind::Vector, 2, 0, &PGLDispatch::glProgramUniform2fv, nullptr},
    {GL_FLOAT_VEC3, PParameterKind::Vector, 3, 0, &PGLDispatch::glProgramUniform3fv, nullptr},
    {GL_FLOAT_VEC4, PParameterKind::Vector, 4, 0, &PGLDispatch::glProgramUniform4fv, nullptr},
    {GL_FLOAT_MAT2, PParameterKind::Matrix, 4, 0, nullptr, &PGLDispatch::glProgramUniformMatrix2fv},
    {GL_FLOAT_MAT3, PParameterKind::Matrix, 9, 0, nullptr, &PGLDispatch::glProgramUniformMatrix3fv},
    {GL_FLOAT_MAT4, PParameterKind::Matrix, 16, 0, nullptr, &PGLDispatch::glProgramUniformMatrix4fv},
    {GL_FLOAT_MAT3x4, PParameterKind::Matrix, 12, 0, nullptr, &PGLDispatch::glProgramUniformMatrix3x4fv},
    {GL_FLOAT_MAT4x3, PParameterKind::Matrix, 12, 0, nullptr, &PGLDispatch::glProgramUniformMatrix4x3fv},
    {GL_SAMPLER_1D, PParameterKind::Sampler, 0, GL_TEXTURE_1D, nullptr, nullptr},
    {GL_SAMPLER_2D, PParameterKind::Sampler, 0, GL_TEXTURE_2D, nullptr, nullptr},
    {GL_SAMPLER_2D_SHADOW, PParameterKind::Sampler, 0, GL_TEXTURE_2D, nullptr, nullptr},
    {GL_SAMPLER_2D_RECT, PParameterKind::Sampler, 0, GL_TEXTURE_RECTANGLE, nullptr, nullptr},
    {GL_SAMPLER_3D, PParameterKind::Sampler, 0, GL_TEXTURE_3D, nullptr, nullptr},
    {GL_SAMPLER_CUBE, PParameterKind::Sampler, 0, GL_TEXTURE_CUBE_MAP, nullptr, nullptr},
};
// Zero floats and no upload function: such a parameter stores no values, and the kind check in
// each setter turns it away.
constexpr PCg::PUniformShape kOtherShape{0, PParameterKind::Other, 0, 0, nullptr, nullptr};
constexpr PCg::PUniformShape kVertexInputShape{0, PParameterKind::VertexInput, 0, 0, nullptr, nullptr};

// One pipeline object carries the bound stages; the render thread's context owns it. Pipelines
// are not shared between GL contexts, so a context made later (the device brought up again)
// gets its own.
GLuint g_pipeline = 0;
Vudad::Platform::GLContext* g_pipelineContext = nullptr;
CGbool g_debugMode = CG_FALSE;

// Gives the pipeline of the current GL context, making it on first use or when the current context
// is not the one it was made in. The old name is then dropped without a delete, because in the new
// context that number could name another pipeline.
GLuint pipeline()
{
    if (g_pipeline == 0 || g_pipelineContext != Vudad::Platform::currentGLContext()) {
        g_pipelineContext = Vudad::Platform::currentGLContext();
        gl().glGenProgramPipelines(1, &g_pipeline);
        // A program made current with glUseProgram would hide the pipeline.
        gl().glUseProgram(0);
    }
    return g_pipeline;
}

// Gates the setters: a null handle and a handle of the wrong kind queue different errors, and the
// caller then returns without changing anything. A matrix setter given a vector parameter queues
// CG_NOT_MATRIX_PARAM_ERROR.
bool validParameter(CGparameter parameter, PParameterKind kind)
{
    if (!parameter) {
        PCg::queueError(CG_INVALID_PARAM_HANDLE_ERROR);
        return false;
    }
    if (parameter->shape->kind == kind)
        return true;
    PCg::queueError(kind == PParameterKind::Matrix ? CG_NOT_MATRIX_PARAM_ERROR : CG_INVALID_PARAMETER_ERROR);
    return false;
}

// In immediate mode the upload clears the dirty mark straight away. In deferred mode the mark
// stays until cgUpdateProgramParameters finds it, so several changes in between cost one upload.
void changed(_CGparameter& parameter)
{
    parameter.dirty = true;
    if (parameter.program->context->settingMode == CG_IMMEDIATE_PARAMETER_SETTING)
        PCg::uploadParameter(parameter);
}

// Writes `count` elements of `given` floats each (0: the parameter's own width) from element
// `offset` on; count 0 means to the end of the array.
void store(CGparameter parameter, PParameterKind kind, long offset, long count, int given, const float* v)
{
    if (!validParameter(parameter, kind))
        return;
    const long elements = parameter->elements;
    // An offset past the end makes this negative, which the range check below rejects: with 8
    // elements and offset 10, count becomes -2.
    if (count == 0)
        count = elements - offset;
    if (offset < 0 || count < 0 || offset + count > elements) {
        PCg::queueError(CG_OUT_OF_ARRAY_BOUNDS_ERROR);
        return;
    }
    const int width = parameter->shape->floats;
    // The destination steps by the declared width and the source by the width given. For a float3
    // array fed four floats per element, width is 3, copied 3 and stride 4, so element 2 is read
    // from v + 8 and written at values[6]. When fewer floats are given than declared, the
    // remaining components keep their earlier values.
    const int copied = given == 0 ? width : std::min(given, width);
    const int stride = given == 0 ? width : given;
    for (long e = 0; e < count; ++e)
        std::memcpy(&parameter->values[static_cast<size_t>((offset + e) * width)], v + e * stride,
                    sizeof(float) * static_cast<size_t>(copied));
    changed(*parameter);
}

// Program 0 empties the named stages; stages not named keep their programs.
void setStages(GLbitfield stages, GLuint program)
{
    gl().glUseProgramStages(pipeline(), stages, program);
}

bool validProfile(CGprofile profile)
{
    if (PCg::profileStage(profile) != 0)
        return true;
    PCg::queueError(CG_INVALID_PROFILE_ERROR);
    return false;
}

void bindTexture(CGparameter parameter, GLuint texture)
{
    if (!validParameter(parameter, PParameterKind::Sampler))
        return;
    // The bind acts on the active unit, so the unit is selected first. It stays selected
    // afterwards.
    gl().glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + parameter->unit));
    gl().glBindTexture(parameter->shape->target, texture);
}

void setClientState(CGparameter parameter, bool enabled)
{
    if (!validParameter(parameter, PParameterKind::VertexInput))
        return;
    // Built-in inputs are switched through their conventional array, as they have no generic
    // attribute to enable.
    if (parameter->clientArray) {
        if (enabled)
            gl().glEnableClientState(parameter->clientArray);
        else
            gl().glDisableClientState(parameter->clientArray);
        return;
    }
    // Without a location there is no attribute to switch, and a cast of -1 would give a huge
    // index.
    if (parameter->location < 0)
        return;
    const GLuint location = static_cast<GLuint>(parameter->location);
    if (enabled)
        gl().glEnableVertexAttribArray(location);
    else
        gl().glDisableVertexAttribArray(location);
}

} // namespace

namespace Vudad::PRendering::PCg {

// Falls back to a shape of kind Other, so the caller gets a valid reference for a type the table
// lacks.
const PUniformShape& uniformShape(GLenum glType)
{
    for (const PUniformShape& shape : kShapes) {
        if (shape.glType == glType)
            return shape;
    }
    return kOtherShape;
}

const PUniformShape& vertexInputShape()
{
    return kVertexInputShape;
}

// The one place that sorts profiles into stages. The 0 for an unknown profile is what validProfile
// and the compile step test for.
GLbitfield profileStage(CGprofile profile)
{
    switch (profile) {
    case CG_PROFILE_VP20:
    case CG_PROFILE_VP30:
    case CG_PROFILE_ARBVP1:
        return GL_VERTEX_SHADER_BIT;
    case CG_PROFILE_FP20:
    case CG_PROFILE_FP30:
    case CG_PROFILE_ARBFP1:
        return GL_FRAGMENT_SHADER_BIT;
    default:
        return 0;
    }
}

GLenum profileShaderType(CGprofile profile)
{
    const GLbitfield stage = profileStage(profile);
    return stage == GL_VERTEX_SHADER_BIT ? GL_VERTEX_SHADER : stage == GL_FRAGMENT_SHADER_BIT ? GL_FRAGMENT_SHADER : 0;
}

// The glProgramUniform calls name the program, so it need not be bound. The whole array is sent
// even if one element changed: for a float4 array of 10, all 40 floats go.
void uploadParameter(_CGparameter& parameter)
{
    const PUniformShape& shape = *parameter.shape;
    const GLuint program = parameter.program->glProgram;
    if (shape.vectorUpload)
        (gl().*shape.vectorUpload)(program, parameter.location, parameter.elements, parameter.values.data());
    else if (shape.matrixUpload)
        (gl().*shape.matrixUpload)(program, parameter.location, parameter.elements, GL_FALSE,
                                   parameter.values.data());
    parameter.dirty = false;
}

// Called when the last Cg context is destroyed.
void releasePipeline()
{
    // A pipeline of a context no longer current went with it or is not this one's to delete.
    if (g_pipeline != 0 && g_pipelineContext == Vudad::Platform::currentGLContext())
        gl().glDeleteProgramPipelines(1, &g_pipeline);
    // Cleared in both cases, so the next call to pipeline() makes a new one.
    g_pipeline = 0;
    g_pipelineContext = nullptr;
}

} // namespace Vudad::PRendering::PCg

void cgGLSetDebugMode(CGbool debug)
{
    g_debugMode = debug;
}

// The NV-only profiles have no driver here; the ARB pair is what GLSL stands in for.
CGbool cgGLIsProfileSupported(CGprofile profile)
{
    return profile == CG_PROFILE_ARBVP1 || profile == CG_PROFILE_ARBFP1;
}

// The two answers are the same profiles that cgGLIsProfileSupported accepts.
CGprofile cgGLGetLatestProfile(CGGLenum type)
{
    if (type == CG_GL_VERTEX)
        return CG_PROFILE_ARBVP1;
    if (type == CG_GL_FRAGMENT)
        return CG_PROFILE_ARBFP1;
    PCg::queueError(CG_INVALID_ENUMERANT_ERROR);
    return CG_PROFILE_UNKNOWN;
}

void cgGLEnableProfile(CGprofile profile)
{
    if (validProfile(profile))
        gl().glBindProgramPipeline(pipeline());
}

// Empties only this profile's stage. The pipeline stays bound, so the other stage goes on working.
void cgGLDisableProfile(CGprofile profile)
{
    if (validProfile(profile))
        setStages(PCg::profileStage(profile), 0);
}

// No GL work is needed, because the program was compiled and linked when it was created. The mark
// is what cgGLBindProgram requires.
void cgGLLoadProgram(CGprogram program)
{
    if (!PCg::liveProgram(program)) {
        PCg::queueError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return;
    }
    program->loaded = true;
}

void cgGLBindProgram(CGprogram program)
{
    // The live check comes before the first look inside the program, since the handle may belong
    // to a context already destroyed.
    if (!PCg::liveProgram(program)) {
        PCg::queueError(CG_INVALID_PROGRAM_HANDLE_ERROR);
        return;
    }
    if (!program->loaded) {
        PCg::queueError(CG_PROGRAM_NOT_LOADED_ERROR);
        return;
    }
    // Only the stage of the program's own profile is replaced, so a vertex and a fragment program
    // can be bound in either order and changed separately.
    setStages(PCg::profileStage(program->profile), program->glProgram);
    gl().glBindProgramPipeline(pipeline());
}

void cgGLUnbindProgram(CGprofile profile)
{
    if (validProfile(profile))
        setStages(PCg::profileStage(profile), 0);
}

// On a wider parameter only the first component changes: a float4 keeps its y, z and w.
void cgGLSetParameter1f(CGparameter parameter, float x)
{
    store(parameter, PParameterKind::Vector, 0, 1, 1, &x);
}

void cgGLSetParameter2fv(CGparameter parameter, const float* v)
{
    store(parameter, PParameterKind::Vector, 0, 1, 2, v);
}

void cgGLSetParameter3fv(CGparameter parameter, const float* v)
{
    store(parameter, PParameterKind::Vector, 0, 1, 3, v);
}

// A vertex input takes the four floats as its current value, the value it has while its array
// is disabled.
void cgGLSetParameter4fv(CGparameter parameter, const float* v)
{
    if (parameter && parameter->shape->kind == PParameterKind::VertexInput && parameter->location >= 0) {
        gl().glVertexAttrib4fv(static_cast<GLuint>(parameter->location), v);
        return;
    }
    store(parameter, PParameterKind::Vector, 0, 1, 4, v);
}

// The offset and count are in elements, not floats; v points at the data for the element at
// offset, not at the start of the array.
void cgGLSetParameterArray1f(CGparameter parameter, long offset, long nelements, const float* v)
{
    store(parameter, PParameterKind::Vector, offset, nelements, 1, v);
}

void cgGLSetParameterArray2f(CGparameter parameter, long offset, long nelements, const float* v)
{
    store(parameter, PParameterKind::Vector, offset, nelements, 2, v);
}

void cgGLSetParameterArray3f(CGparameter parameter, long offset, long nelements, const float* v)
{
    store(parameter, PParameterKind::Vector, offset, nelements, 3, v);
}

void cgGLSetParameterArray4f(CGparameter parameter, long offset, long nelements, const float* v)
{
    store(parameter, PParameterKind::Vector, offset, nelements, 4, v);
}

// The 0 for the given width makes store use the declared size, so 16 floats are read for a
// GL_FLOAT_MAT4 and 12 for a GL_FLOAT_MAT4x3.
void cgGLSetMatrixParameterfc(CGparameter parameter, const float* matrix)
{
    store(parameter, PParameterKind::Matrix, 0, 1, 0, matrix);
}

void cgGLSetMatrixParameterArrayfc(CGparameter parameter, long offset, long nelements, const float* matrices)
{
    store(parameter, PParameterKind::Matrix, offset, nelements, 0, matrices);
}

// Only records the name. GL sees the texture at the next cgGLEnableTextureParameter, so a change
// made while the parameter is enabled needs another enable.
void cgGLSetTextureParameter(CGparameter parameter, GLuint texture)
{
    if (validParameter(parameter, PParameterKind::Sampler))
        parameter->texture = texture;
}

GLenum cgGLGetTextureEnum(CGparameter parameter)
{
    if (!validParameter(parameter, PParameterKind::Sampler))
        return GL_INVALID_OPERATION;
    return static_cast<GLenum>(GL_TEXTURE0 + parameter->unit);
}

void cgGLEnableTextureParameter(CGparameter parameter)
{
    // The null test keeps the argument from dereferencing a null handle before bindTexture can
    // queue the error for it.
    bindTexture(parameter, parameter ? parameter->texture : 0);
}

// Unbinds but leaves the recorded texture in place, so a later enable binds it again.
void cgGLDisableTextureParameter(CGparameter parameter)
{
    bindTexture(parameter, 0);
}

void cgGLSetParameterPointer(CGparameter parameter, GLint fsize, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    if (!validParameter(parameter, PParameterKind::VertexInput))
        return;
    // The normal array has three components and no size of its own.
    if (parameter->clientArray == GL_NORMAL_ARRAY) {
        // glNormalPointer takes no component count, so a size other than 3 could not be passed on
        // and is refused.
        if (fsize != 3)
            PCg::queueError(CG_INVALID_PARAMETER_ERROR);
        else
            gl().glNormalPointer(type, stride, pointer);
        return;
    }
    if (parameter->clientArray || parameter->location < 0)
        return;
    // Integer data reaches the program as 0..1, as colours packed in bytes expect.
    const GLboolean normalized = type == GL_FLOAT || type == GL_HALF_FLOAT || type == GL_DOUBLE ? GL_FALSE : GL_TRUE;
    // With no buffer bound to GL_ARRAY_BUFFER the pointer is a client address; with one bound it
    // is a byte offset into that buffer.
    gl().glVertexAttribPointer(static_cast<GLuint>(parameter->location), fsize, type, normalized, stride, pointer);
}

void cgGLEnableClientState(CGparameter parameter)
{
    setClientState(parameter, true);
}

void cgGLDisableClientState(CGparameter parameter)
{
    setClientState(parameter, false);
}
