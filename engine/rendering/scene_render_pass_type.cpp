#include "engine/rendering/scene_render_pass_type.h"

#include <initializer_list>

namespace Vudad::PRendering {

// Constant records, so class default images built before the list exists can point at them.
constinit PSceneRenderPassType g_sceneRenderPassTypeOpaque{"Opaque", false};
constinit PSceneRenderPassType g_sceneRenderPassTypeNull{"NULL", false};

void registerEngineSceneRenderPassTypes()
{
    for (PSceneRenderPassType* type : {&g_sceneRenderPassTypeOpaque, &g_sceneRenderPassTypeNull})
        PSceneRenderPassType::registerEntry(type);
}

static_assert(sizeof(PSceneRenderPassType) == 24);

} // namespace Vudad::PRendering

VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PSceneRenderPassType,
                                 PNamedSemanticDescriptorForDynamicType, "PSceneRenderPassType")
