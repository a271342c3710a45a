#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/gl/shader_gl.h"

// The shader passes and programs of this build.
namespace Vudad::PRendering {

class PShaderPass : public PShaderPassGL
{
};

class PShaderVertexProgram : public PShaderVertexProgramGL
{
public:
    explicit PShaderVertexProgram(PString& code) : PShaderVertexProgramGL(code) {}
};

class PShaderFragmentProgram : public PShaderFragmentProgramGL
{
public:
    explicit PShaderFragmentProgram(PString& code) : PShaderFragmentProgramGL(code) {}
};

// This back end builds no geometry or compute programs: the text is not kept.
class PShaderGeometryProgram : public PShaderProgramBase
{
public:
    explicit PShaderGeometryProgram(PString&) {}
};

class PShaderComputeProgram : public PShaderProgramBase
{
public:
    explicit PShaderComputeProgram(PString&) {}
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPass)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderVertexProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderFragmentProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderGeometryProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderComputeProgram)
