#include "engine/core/reflection.h"
#include "engine/rendering/mesh_instance.h"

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
