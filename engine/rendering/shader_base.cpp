#include "engine/core/reflection.h"
#include "engine/rendering/shader_base.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShader, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassStateBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_importantState, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderProgramBase, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderProgramParamsAndStreams, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_streamDefinitions, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_parameterDefinitions, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderStreamDefinition, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderParameterDefinition, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
