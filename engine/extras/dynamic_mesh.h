#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/rendering/geometry_base.h"

// Meshes whose vertex data is rebuilt while they are drawn.
namespace Vudad::PGeometry {

// Interleaved vertex data held in memory: stride, element count, the streams and the bytes.
class PDynamicDataBlock : public PBase
{
public:
    uint32_t m_stride = 0;
    uint32_t m_elementCount = 0;
    PArray<PVertexStream, 4> m_streams;
    PArray<uint8_t, 1> m_data;
};

class PDynamicMesh : public PBase
{
public:
    virtual ~PDynamicMesh() = default;
    class alignas(4) PDynamicSegmentDesc : public PBase
    {
    };
};

} // namespace Vudad::PGeometry

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDynamicDataBlock)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDynamicMesh)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PGeometry::PDynamicMesh::PDynamicSegmentDesc)
