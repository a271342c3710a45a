#include "engine/core/reflection.h"
#include "engine/extras/entity.h"

VUDAD_CLASS_BEGIN(Vudad::PComponent, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_entity, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_next, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_componentType, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PEntity, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PInstancesComponent, Vudad::PComponent, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PNameComponent, Vudad::PComponent, WithoutDefaultConstructor)
VUDAD_CLASS_END()
