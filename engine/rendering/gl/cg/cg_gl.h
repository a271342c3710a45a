#pragma once

// The OpenGL half of the Cg runtime stand-in.

#include "engine/rendering/gl/cg/cg.h"

typedef enum
{
    CG_GL_VERTEX = 8,
    CG_GL_FRAGMENT = 9,
} CGGLenum;

void cgGLSetDebugMode(CGbool debug);
CGbool cgGLIsProfileSupported(CGprofile profile);
CGprofile cgGLGetLatestProfile(CGGLenum type);
void cgGLEnableProfile(CGprofile profile);
void cgGLDisableProfile(CGprofile profile);

void cgGLLoadProgram(CGprogram program);
void cgGLBindProgram(CGprogram program);
void cgGLUnbindProgram(CGprofile profile);

void cgGLSetParameter1f(CGparameter parameter, float x);
void cgGLSetParameter2fv(CGparameter parameter, const float* v);
void cgGLSetParameter3fv(CGparameter parameter, const float* v);
void cgGLSetParameter4fv(CGparameter parameter, const float* v);
// nelements 0: every element from offset on.
void cgGLSetParameterArray1f(CGparameter parameter, long offset, long nelements, const float* v);
void cgGLSetParameterArray2f(CGparameter parameter, long offset, long nelements, const float* v);
void cgGLSetParameterArray3f(CGparameter parameter, long offset, long nelements, const float* v);
void cgGLSetParameterArray4f(CGparameter parameter, long offset, long nelements, const float* v);
// Column-major; the parameter's declared shape decides how many floats are read.
void cgGLSetMatrixParameterfc(CGparameter parameter, const float* matrix);
void cgGLSetMatrixParameterArrayfc(CGparameter parameter, long offset, long nelements, const float* matrices);

// Samplers sit on fixed texture units: fragment samplers from unit 0, vertex samplers from 16.
void cgGLSetTextureParameter(CGparameter parameter, GLuint texture);
GLenum cgGLGetTextureEnum(CGparameter parameter); // GL_TEXTURE0 + unit
void cgGLEnableTextureParameter(CGparameter parameter);
void cgGLDisableTextureParameter(CGparameter parameter);

// Vertex inputs are generic attributes (resource CG_ATTR0 + location); the built-ins gl_Normal
// and gl_SecondaryColor are CG_NORMAL0 (three components) and CG_COLOR1 on their conventional
// arrays. Setting four floats on a generic input gives it its current value.
void cgGLSetParameterPointer(CGparameter parameter, GLint fsize, GLenum type, GLsizei stride,
                             const GLvoid* pointer);
void cgGLEnableClientState(CGparameter parameter);
void cgGLDisableClientState(CGparameter parameter);
