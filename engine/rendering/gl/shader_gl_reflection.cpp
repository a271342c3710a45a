/*
 * Registers the OpenGL shader pass, program and parameter-table classes with reflection by name,
 * base and kind, without listing members. The two program classes are marked as lacking a default
 * constructor, since theirs takes a string.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/gl/shader_gl.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassGL, Vudad::PRendering::PShaderPassBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterDefinitionGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderProgramParamsAndStreamsGL, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderVertexProgramGL,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderFragmentProgramGL,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()
