#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/shader_base.h"

// The geometry and compute programs of this build.
namespace Vudad::PRendering {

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

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderGeometryProgram)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PShaderComputeProgram)
