#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/shader_base.h"

// Shader passes, pass state, programs and parameter definitions on OpenGL and Cg.
namespace Vudad::PRendering {

class PShaderPassGL : public PShaderPassBase
{
};

class alignas(2) PStencilSideStateGL : public PBase
{
};

class PShaderPassStateGL : public PShaderPassStateBase
{
};

class alignas(4) PShaderParameterDefinitionGL : public PBase
{
};

class alignas(4) PShaderProgramParamsAndStreamsGL : public PBase
{
};

class PShaderVertexProgramGL : public PShaderProgramBase
{
};

class PShaderFragmentProgramGL : public PShaderProgramBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PStencilSideStateGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassStateGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterDefinitionGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderProgramParamsAndStreamsGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderVertexProgramGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderFragmentProgramGL)
