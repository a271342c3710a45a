/*
 * Registers the cluster header classes and the instance list header with the reflection system, so
 * their words can be reached through class descriptors. Each registration names its parent and
 * lists just the members that class declares itself; the header chain runs from PClusterHeader
 * through the GL and base classes to PBase.
 */
#include "engine/core/reflection.h"
#include "engine/serialization/cluster_header.h"

using Vudad::MemberFlags::Attribute08;

// The entries do not follow the declaration order: m_platformID is the fourth word of the class
// but the second to last entry here. The static_assert in cluster_header.h covers sizes alone, so
// a word added to the class also needs an entry in this list.
VUDAD_CLASS_BEGIN(Vudad::PSerialization::PBinary::PClusterHeaderBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_vudadMarker, Attribute08)
    VUDAD_MEMBER(m_size, Attribute08)
    VUDAD_MEMBER(m_instanceListCount, Attribute08)
    VUDAD_MEMBER(m_packedNamespaceSize, Attribute08)
    VUDAD_MEMBER(m_arrayFixupSize, Attribute08)
    VUDAD_MEMBER(m_arrayFixupCount, Attribute08)
    VUDAD_MEMBER(m_pointerFixupSize, Attribute08)
    VUDAD_MEMBER(m_pointerFixupCount, Attribute08)
    VUDAD_MEMBER(m_pointerArrayFixupSize, Attribute08)
    VUDAD_MEMBER(m_pointerArrayFixupCount, Attribute08)
    VUDAD_MEMBER(m_pointersInArraysCount, Attribute08)
    VUDAD_MEMBER(m_userFixupCount, Attribute08)
    VUDAD_MEMBER(m_userFixupDataSize, Attribute08)
    VUDAD_MEMBER(m_totalDataSize, Attribute08)
    VUDAD_MEMBER(m_headerClassInstanceCount, Attribute08)
    VUDAD_MEMBER(m_headerClassChildCount, Attribute08)
    VUDAD_MEMBER(m_platformID, Attribute08)
    VUDAD_MEMBER(m_physicsEngineID, Attribute08)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSerialization::PBinary::PClusterHeaderGL,
                  Vudad::PSerialization::PBinary::PClusterHeaderBase,
                  Concrete)
    VUDAD_MEMBER(m_indexBufferSize, 0)
    VUDAD_MEMBER(m_vertexBufferSize, 0)
    VUDAD_MEMBER(m_maxTextureBufferSize, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSerialization::PBinary::PClusterHeader,
                  Vudad::PSerialization::PBinary::PClusterHeaderGL,
                  Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSerialization::PBinary::PInternal::PInstanceListHeader, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_classID, Attribute08)
    VUDAD_MEMBER(m_count, Attribute08)
    VUDAD_MEMBER(m_size, Attribute08)
    VUDAD_MEMBER(m_objectsSize, Attribute08)
    VUDAD_MEMBER(m_arraysSize, Attribute08)
    VUDAD_MEMBER(m_pointersInArraysCount, Attribute08)
    VUDAD_MEMBER(m_arrayFixupCount, Attribute08)
    VUDAD_MEMBER(m_pointerFixupCount, Attribute08)
    VUDAD_MEMBER(m_pointerArrayFixupCount, Attribute08)
VUDAD_CLASS_END()
