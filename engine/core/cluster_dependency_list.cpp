#include "engine/core/cluster_dependency_list.h"

#include "engine/core/reflection.h"

// The member's type is the "PSharray<PString>" descriptor, built and registered on first use.
VUDAD_CLASS_BEGIN(Vudad::PClusterDependencyList, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_dependencyList, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()
