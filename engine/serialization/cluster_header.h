#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

#include <cstdint>

namespace Vudad::PSerialization::PBinary {

constexpr uint32_t kClusterMarker = 0x56554441; // the bytes "ADUV" in a little-endian file
constexpr uint32_t kClusterHeaderSize = 84;
constexpr uint32_t kInstanceListHeaderSize = 36;

// The words every cluster header starts with.
class PClusterHeaderBase : public PBase
{
public:
    uint32_t m_vudadMarker = kClusterMarker;
    uint32_t m_size = kClusterHeaderSize; // bytes of the header as stored
    uint32_t m_packedNamespaceSize = 0;
    uint32_t m_platformID = 0;
    uint32_t m_instanceListCount = 0;
    uint32_t m_arrayFixupSize = 0;
    uint32_t m_arrayFixupCount = 0;
    uint32_t m_pointerFixupSize = 0;
    uint32_t m_pointerFixupCount = 0;
    uint32_t m_pointerArrayFixupSize = 0;
    uint32_t m_pointerArrayFixupCount = 0;
    uint32_t m_pointersInArraysCount = 0;
    uint32_t m_userFixupCount = 0;
    uint32_t m_userFixupDataSize = 0;
    uint32_t m_totalDataSize = 0;
    uint32_t m_headerClassInstanceCount = 0;
    uint32_t m_headerClassChildCount = 0;
    uint32_t m_physicsEngineID = 0;
};

// The sizes of the GPU data that follows the fix-up tables.
class PClusterHeaderGL : public PClusterHeaderBase
{
public:
    uint32_t m_indexBufferSize = 0;
    uint32_t m_vertexBufferSize = 0;
    uint32_t m_maxTextureBufferSize = 0; // the largest texture upload
};

// The header of this build's cluster files.
class PClusterHeader : public PClusterHeaderGL
{
};

static_assert(sizeof(PClusterHeaderBase) == 72 && sizeof(PClusterHeader) == kClusterHeaderSize);

namespace PInternal {

// Describes one stored instance list.
class PInstanceListHeader : public PBase
{
public:
    uint32_t m_classID = 0; // 1 + the class's index in the packed namespace
    uint32_t m_count = 0;
    uint32_t m_size = 0; // m_objectsSize + m_arraysSize
    uint32_t m_objectsSize = 0;
    uint32_t m_arraysSize = 0;
    uint32_t m_pointersInArraysCount = 0;
    uint32_t m_arrayFixupCount = 0;
    uint32_t m_pointerFixupCount = 0;
    uint32_t m_pointerArrayFixupCount = 0;
};

static_assert(sizeof(PInstanceListHeader) == kInstanceListHeaderSize);

} // namespace PInternal

} // namespace Vudad::PSerialization::PBinary

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSerialization::PBinary::PClusterHeaderBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSerialization::PBinary::PClusterHeaderGL)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSerialization::PBinary::PClusterHeader)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSerialization::PBinary::PInternal::PInstanceListHeader)
