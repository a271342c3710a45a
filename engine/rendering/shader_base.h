#pragma once

#include "engine/core/base.h"
#include "engine/core/array.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"

#include <cstdint>

// The platform-independent parts of shaders, their passes, programs and parameters.
namespace Vudad::PRendering {

class alignas(4) PShader : public PBase
{
};

class alignas(4) PShaderPassBase : public PBase
{
};

// The render-state groups a pass sets, one bit each (the back end names the groups).
class alignas(4) PShaderPassStateBase : public PBase
{
public:
    uint32_t m_importantState = 0;
};

class alignas(4) PShaderStreamDefinition : public PBase
{
};

class alignas(4) PShaderParameterDefinition : public PBase
{
};

// What a program is compiled from. The code text is the caller's and must outlive the record;
// the entry name and the compile options are owned (unless borrowed from loaded data).
class PShaderSource : public PBase
{
public:
    explicit PShaderSource(PString& code) : m_code(&code) {}

    PString* m_code;
    PString m_entry;
    PArray<PString> m_compileOptions; // after the profile's own compiler arguments
    uint32_t m_profile = 0;           // a Cg profile number; 0 or CG_PROFILE_UNKNOWN: the stage's default
};

class alignas(4) PShaderProgramBase : public PBase
{
};

class PShaderProgramParamsAndStreams : public PBase
{
public:
    PArray<PShaderStreamDefinition> m_streamDefinitions;
    PArray<PShaderParameterDefinition> m_parameterDefinitions;
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShader)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderPassStateBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderSource)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderProgramBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderProgramParamsAndStreams)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderStreamDefinition)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderParameterDefinition)
