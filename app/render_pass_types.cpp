/*
 * Holds the game's render pass types in a static table and hands the engine their addresses, so
 * the entries must outlive the engine's use of them.
 */
#include "app/render_pass_types.h"

#include "engine/rendering/scene_render_pass_type.h"

namespace shell {

namespace {

using Vudad::PRendering::PSceneRenderPassType;

// constinit fills the table before dynamic initialisation starts, so static objects elsewhere may
// already register it from their constructors.
constinit PSceneRenderPassType g_gamePassTypes[kGameRenderPassTypeCount] = {
    {"ZT_OpaquePassCowMask", false},
    {"ZT_OpaquePassNormal", false},
    {"ZT_BlendNormalDepth", false},
    {"ZT_BlendAdditiveDepth", false},
    {"ZT_BlendSubtractiveDepth", false},
    {"ZT_BlendNormal", false},
    {"ZT_BlendAdditive", false},
    {"ZT_BlendSubtractive", false},
    {"ZT_CowMaskBlendNormalDepth", false},
    {"ZT_CowMaskBlendAdditiveDepth", false},
    {"ZT_CowMaskBlendSubtractiveDepth", false},
    {"ZT_CowMaskBlendNormal", false},
    {"ZT_CowMaskBlendAdditive", false},
    {"ZT_CowMaskBlendSubtractive", false},
};

} // namespace

void registerGameRenderPassTypes()
{
    for (PSceneRenderPassType& type : g_gamePassTypes)
        PSceneRenderPassType::registerEntry(&type);
}

} // namespace shell
