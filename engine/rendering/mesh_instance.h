#pragma once

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"

// Drawable instances of meshes and what the renderer keeps per drawn segment.
namespace Vudad::PRendering {

class alignas(4) PMeshInstance : public PBase
{
};

class alignas(4) PMeshInstanceAttachPoint : public PBase
{
};

class alignas(4) PMeshInstanceBounds : public PBase
{
};

class alignas(4) PMeshInstanceSegmentStreamBinding : public PBase
{
};

class alignas(4) PMeshSegmentContext : public PBase
{
};

class PMeshInstanceSegmentContext : public PMeshSegmentContext
{
};

class PDynamicMeshInstance : public PBase
{
public:
    virtual ~PDynamicMeshInstance() = default;
};

class PModifierNetworkDynamicMeshInstance : public PDynamicMeshInstance
{
};

} // namespace Vudad::PRendering

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceAttachPoint)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceBounds)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceSegmentStreamBinding)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshSegmentContext)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PMeshInstanceSegmentContext)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PDynamicMeshInstance)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PRendering::PModifierNetworkDynamicMeshInstance)
