/*
 * Holds the drawing colour and alpha and switches the renderer's blend. The three pass types are
 * looked up by name once, in the constructor; each Select method hands its own to selectBlend,
 * which flushes the sprites and then sets the type on the renderer.
 */
#include "app/shape_drawing_manager.h"

#include "app/sprite_manager.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/scene_render_pass_type.h"

using Vudad::PRendering::PSceneRenderPassType;

ShapeDrawingManager::ShapeDrawingManager(const ShapeDrawingContext& context)
    : m_context(context), m_blendNormal(PSceneRenderPassType::find("ZT_BlendNormal")),
      m_blendAdditive(PSceneRenderPassType::find("ZT_BlendAdditive")),
      m_blendSubtractive(PSceneRenderPassType::find("ZT_BlendSubtractive"))
{
}

void ShapeDrawingManager::SetColor(float red, float green, float blue)
{
    // Alpha is left as it is.
    m_color.m_red = red;
    m_color.m_green = green;
    m_color.m_blue = blue;
}

void ShapeDrawingManager::SetAlpha(float alpha)
{
    m_color.m_alpha = alpha;
}

void ShapeDrawingManager::SelectBlendNormal()
{
    selectBlend(m_blendNormal);
}

void ShapeDrawingManager::SelectBlendAdditive()
{
    selectBlend(m_blendAdditive);
}

void ShapeDrawingManager::SelectBlendSubtractive()
{
    selectBlend(m_blendSubtractive);
}

void ShapeDrawingManager::selectBlend(PSceneRenderPassType* type)
{
    // Either pointer may be null, as in a default context; that step is then left out.
    if (m_context.m_sprites)
        m_context.m_sprites->Flush();
    if (m_context.m_renderer)
        m_context.m_renderer->m_currentSceneRenderPassType = type;
}
