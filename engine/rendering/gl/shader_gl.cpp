/*
 * Registers the OpenGL shader programs, their parameter tables and this build's vertex and
 * fragment program types with reflection. A program lists its binding, its source and its table of
 * streams and parameters; that table in turn lists the stream names and the parameter definitions.
 * The two build types add no members of their own, so their entries are empty and name the OpenGL
 * classes as bases.
 */
#include "engine/core/reflection.h"
#include "engine/rendering/construct_on_default_string.h"
#include "engine/rendering/gl/shader_gl.h"

// The program constructors need a string to refer to, so the class entries are marked
// WithoutDefaultConstructor and construction is provided for by this macro instead.
VUDAD_CONSTRUCT_ON_DEFAULT_STRING(Vudad::PRendering::PShaderVertexProgramGL)
VUDAD_CONSTRUCT_ON_DEFAULT_STRING(Vudad::PRendering::PShaderFragmentProgramGL)

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterDefinitionGL, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_arrayElementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_name, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderProgramParamsAndStreamsGL, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_streamDefinitions, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterDefinitions, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderVertexProgramGL,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_binding, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_source, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_paramsAndStreams, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderFragmentProgramGL,
                  Vudad::PRendering::PShaderProgramBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_binding, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_source, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_paramsAndStreams, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CONSTRUCT_ON_DEFAULT_STRING(Vudad::PRendering::PShaderVertexProgram)
VUDAD_CONSTRUCT_ON_DEFAULT_STRING(Vudad::PRendering::PShaderFragmentProgram)

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderVertexProgram,
                  Vudad::PRendering::PShaderVertexProgramGL, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderFragmentProgram,
                  Vudad::PRendering::PShaderFragmentProgramGL, WithoutDefaultConstructor)
VUDAD_CLASS_END()
