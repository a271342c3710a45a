#pragma once

// The stand-in's objects behind the Cg handles; shared by its source files only.

#include "engine/rendering/gl/cg/cg.h"
#include "engine/rendering/gl/gl_dispatch.h"

#include <memory>
#include <string>
#include <vector>

namespace Vudad::PRendering::PCg {

enum class PParameterKind
{
    Vector,     // float to float4: glProgramUniformNfv
    Matrix,     // glProgramUniformMatrix*fv, column-major
    Sampler,    // on a fixed texture unit
    VertexInput,
    Other       // reflected, but no setter applies
};

// How one GL uniform type is fed.
struct PUniformShape
{
    GLenum glType;
    PParameterKind kind;
    int floats;       // per element
    GLenum target;    // samplers: the texture target
    PFNGLPROGRAMUNIFORM1FVPROC PGLDispatch::*vectorUpload;
    PFNGLPROGRAMUNIFORMMATRIX4FVPROC PGLDispatch::*matrixUpload;
};

const PUniformShape& uniformShape(GLenum glType); // kind Other for types without a setter
const PUniformShape& vertexInputShape();


} // namespace Vudad::PRendering::PCg

struct _CGparameter
{
    CGprogram program;
    std::string name;
    const Vudad::PRendering::PCg::PUniformShape* shape;
    GLint location;
    GLint elements;            // array length; 1 for a single value
    GLint unit = -1;           // samplers
    GLenum clientArray = 0;    // a built-in vertex input fed by its conventional array
    GLuint texture = 0;        // samplers: set by cgGLSetTextureParameter
    std::vector<float> values; // uniforms: what GL gets at the next upload
    bool dirty = false;
};

struct _CGprogram
{
    CGcontext context = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    GLuint glProgram = 0;
    bool loaded = false;
    std::vector<std::string> options;
    std::vector<const char*> optionPointers; // null-terminated view of options
    std::vector<std::unique_ptr<_CGparameter>> parameters;
};

struct _CGcontext
{
    CGenum settingMode = CG_IMMEDIATE_PARAMETER_SETTING;
    std::vector<CGprogram> programs;
};

namespace Vudad::PRendering::PCg {

void queueError(CGerror error);
bool liveProgram(CGprogram program); // a handle of a program not yet destroyed
void registerProgram(CGprogram program); // live, and owned by its context
void uploadParameter(_CGparameter& parameter);
// The stage bit of a profile (GL_VERTEX_SHADER_BIT or GL_FRAGMENT_SHADER_BIT); 0 when unknown.
GLbitfield profileStage(CGprofile profile);
GLenum profileShaderType(CGprofile profile);
void releasePipeline(); // when the last context goes

} // namespace Vudad::PRendering::PCg
