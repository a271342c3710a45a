/*
 * Registers the geometry and compute program classes with reflection. Their constructors need a
 * string, so both are marked as lacking a default constructor and get the default-string
 * construction instead.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/construct_on_default_string.h"
#include "engine/rendering/shader.h"

VUDAD_CONSTRUCT_ON_DEFAULT_STRING(Vudad::PRendering::PShaderGeometryProgram)
VUDAD_CONSTRUCT_ON_DEFAULT_STRING(Vudad::PRendering::PShaderComputeProgram)

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderGeometryProgram,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderComputeProgram,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()
