#include "engine/core/reflection.h"
#include "engine/extras/dynamic_mesh.h"

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDynamicDataBlock, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_stride, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_elementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_streams, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_data, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDynamicMesh, Vudad::PBase, Abstract)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDynamicMesh::PDynamicSegmentDesc, Vudad::PBase, Concrete)
VUDAD_CLASS_END()
