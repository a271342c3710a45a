#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Meshes whose vertex data is rebuilt while they are drawn.
namespace Vudad::PGeometry {

class alignas(4) PDynamicDataBlock : public PBase
{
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
