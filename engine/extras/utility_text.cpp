/*
 * Defines the text renderer's pass types as static objects, registers them, and lets the module
 * look them up by enumerator.
 */
#include "engine/extras/utility_text.h"

#include "engine/extras/bitmap_font.h"
#include "engine/rendering/scene_render_pass_type.h"

namespace Vudad::PText {

namespace {

using PRendering::PSceneRenderPassType;

// The order must match PTextPassType, whose values index this table through the module's pointers.
constinit PSceneRenderPassType g_textPassTypes[kTextPassTypeCount] = {
    {"RenderText_AlphaBlend", false},          {"RenderText_AlphaTest", false},
    {"RenderText_HardEdges", false},           {"RenderText_SoftEdges", false},
    {"RenderText_SoftEdgesAndOutline", false}, {"RenderText_SoftEdgesAndShadow", false},
    {"RenderText_SoftEdgesAndGlow", false},
};

} // namespace

// Passes the addresses of the static entries, the same objects that getPassType returns.
void registerTextRenderPassTypes()
{
    for (PSceneRenderPassType& type : g_textPassTypes)
        PSceneRenderPassType::registerEntry(&type);
}

// Only takes addresses of static objects, so it does not depend on the pass types having been
// registered.
PUtilityText::PUtilityText() : PUtility("Text", 255)
{
    for (uint32_t i = 0; i < kTextPassTypeCount; ++i)
        m_passTypes[i] = &g_textPassTypes[i];
}

PResult PUtilityText::initialize()
{
    runClassRegistrations({getClassDescriptor<PBitmapFont>(), getClassDescriptor<PBitmapFontCharInfo>()});
    return Result::Ok;
}

} // namespace Vudad::PText
