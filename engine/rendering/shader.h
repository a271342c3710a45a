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
};

class PShaderFragmentProgram : public PShaderFragmentProgramGL
{
};

class PShaderGeometryProgram : public PShaderProgramBase
{
};

class PShaderComputeProgram : public PShaderProgramBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPass)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderVertexProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderFragmentProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderGeometryProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderComputeProgram)
