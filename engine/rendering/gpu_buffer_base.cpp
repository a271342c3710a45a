/*
 * Lists the size, count and flag fields of the two buffer base classes for reflection;
 * m_currentBufferIndex is not listed, so reflection does not expose it.
 */
#include "engine/rendering/gpu_buffer_base.h"

#include "engine/core/reflection.h"

VUDAD_CLASS_BEGIN(Vudad::PRendering::PConstantBufferBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_size, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PStructuredBufferBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_elementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_elementSize, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_flags, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()
