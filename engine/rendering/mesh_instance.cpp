#include "engine/rendering/mesh_instance.h"

#include "engine/core/reflection.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/dynamic_geometry_interface.h"

namespace Vudad::PRendering {

namespace {

PDynamicGeometryInterface g_dynamicGeometry = {};

} // namespace

void setDynamicGeometryInterface(const PDynamicGeometryInterface& operations)
{
    g_dynamicGeometry = operations;
}

const PDynamicGeometryInterface& getDynamicGeometryInterface()
{
    VUDAD_ASSERT_MSG(g_dynamicGeometry.processSegment, "the dynamic geometry is handed over before the engine starts");
    return g_dynamicGeometry;
}

uint32_t PModifierNetworkDynamicMeshInstance::getJobSize(const PSegmentRenderContext& context)
{
    return getDynamicGeometryInterface().getSegmentJobSize(*this, context);
}

PResult PModifierNetworkDynamicMeshInstance::initialiseJob(void* job, const PSegmentRenderContext& context)
{
    return getDynamicGeometryInterface().initialiseSegmentJob(*this, job, context);
}

} // namespace Vudad::PRendering

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstance, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceAttachPoint, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceBounds, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceSegmentStreamBinding, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshSegmentContext, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceSegmentContext,
                  Vudad::PRendering::PMeshSegmentContext, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PDynamicMeshInstance, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PModifierNetworkDynamicMeshInstance,
                  Vudad::PRendering::PDynamicMeshInstance, WithoutDefaultConstructor)
VUDAD_CLASS_END()
