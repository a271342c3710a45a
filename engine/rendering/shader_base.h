#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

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

class alignas(4) PShaderSource : public PBase
{
};

class alignas(4) PShaderProgramBase : public PBase
{
};

class alignas(4) PShaderProgramParamsAndStreams : public PBase
{
};

class alignas(4) PShaderStreamDefinition : public PBase
{
};

class alignas(4) PShaderParameterDefinition : public PBase
{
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
