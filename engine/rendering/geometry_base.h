#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/platform/result.h"
#include "engine/rendering/render_data_type.h"

// The platform-independent parts of vertex data, index data and mesh segments.
namespace Vudad::PGeometry {

// One stream of an interleaved vertex: where it lies in the vertex and what it carries.
// A new stream has no type (52, which the size table counts as 0 bytes) and set 255, so
// code that builds streams gives both before use.
class PVertexStream : public PBase
{
public:
    static constexpr uint8_t kNoType = 52;
    static constexpr uint8_t kNoStreamSet = 255;

    uint32_t m_offset = 0; // bytes from the start of the vertex
    PRenderDataType* m_renderDataType = nullptr;
    uint8_t m_type = kNoType; // element data type id
    uint8_t m_streamSet = kNoStreamSet; // tells apart streams of one render data type
};

// The layout of one buffer of interleaved vertices. The back end adds the buffers themselves.
class PDataBlockBase : public PBase
{
public:
    // Map-state values; dynamic geometry marks its blocks with the third.
    static constexpr uint8_t kMapIdle = 0;
    static constexpr uint8_t kMapWriting = 2;
    static constexpr uint8_t kMapDynamic = 4;

    // Resizes the stream list (kept streams keep their contents) and then sets stride and count
    // whatever the resize gave: Result::Ok, or Result::OutOfMemory when the new list cannot be
    // allocated.
    PResult setup(uint32_t stride, uint32_t elementCount, uint32_t streamCount);
    // Uses the caller's streams without ever freeing them; Result::InvalidArgument for a negative count.
    PResult setStreams(PVertexStream* streams, int32_t count);

    uint32_t m_stride = 0;
    uint32_t m_elementCount = 0;
    PArray<PVertexStream, 4> m_streams;
    uint32_t m_currentBufferIndex = 0; // the back-end copy that holds the latest data
    uint8_t m_mapState = kMapIdle;
    uint8_t m_memoryType = 0; // recorded only
};

// The layout of a block of vertex indices: m_type names the width of an index.
class PIndexDataBlockBase : public PBase
{
public:
    static constexpr uint8_t kDefaultIndexType = 52; // 16-bit indices, as every other value
    static constexpr uint8_t kIndexType32 = 8;
    static constexpr uint8_t kIndexType8 = 16;

    uint32_t m_minimumIndex = 0; // the range of vertices the indices use
    uint32_t m_maximumIndex = 0;
    uint32_t m_elementCount = 0; // indices
    uint8_t m_type = kDefaultIndexType;
    uint8_t m_memoryType = 0;
    uint8_t m_mapState = PDataBlockBase::kMapIdle;
    uint32_t m_currentBufferIndex = 0;
};

// One bone of a segment's palette: its matrix in the hierarchy and in the skeleton.
class PSkinBoneRemap : public PBase
{
public:
    uint16_t m_hierarchyMatrixIndex;
    uint16_t m_skeletonMatrixIndex;
};

class PMeshSegmentBase : public PBase
{
public:
    static constexpr int32_t kNoPrimitive = 6; // a segment is given its primitive before it is drawn

    uint32_t m_materialIndex = 0;
    int32_t m_matrixIndex = -1; // -1: the instance's own local-to-world matrix
    PArray<PSkinBoneRemap, 2> m_skinBones;
    int32_t m_primitiveType = kNoPrimitive;
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PVertexStream)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDataBlockBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PIndexDataBlockBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PSkinBoneRemap)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PMeshSegmentBase)
