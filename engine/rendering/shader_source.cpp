/*
 * Describes shader source text to reflection, along with its entry, compile options and profile.
 */
#include "engine/rendering/construct_on_default_string.h"
#include "engine/rendering/shader_base.h"

// Accompanies the descriptor below, which declares the class WithoutDefaultConstructor.
VUDAD_CONSTRUCT_ON_DEFAULT_STRING(Vudad::PRendering::PShaderSource)

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderSource, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_code, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_entry, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_compileOptions, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_profile, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
