#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Blocks of shader parameter values.
namespace Vudad::PRendering {

class alignas(4) PParameterBufferBase : public PBase
{
};

class PParameterBuffer : public PParameterBufferBase
{
};

class PSceneWideParameterBuffer : public PParameterBufferBase
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PParameterBufferBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PParameterBuffer)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PSceneWideParameterBuffer)
