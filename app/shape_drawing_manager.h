#pragma once

#include <cstdint>

class SpriteManager;

namespace Vudad::PRendering {
class PRenderer;
class PSceneRenderPassType;
} // namespace Vudad::PRendering

// A drawing colour: red, green, blue and alpha, each 0 to 1. Laid out as the four floats of a
// shader's colour value.
struct ShapeColor
{
    float m_red = 1.0f;
    float m_green = 1.0f;
    float m_blue = 1.0f;
    float m_alpha = 1.0f;
};
static_assert(sizeof(ShapeColor) == 16);

// What shapes are drawn with, installed by the application.
struct ShapeDrawingContext
{
    Vudad::PRendering::PRenderer* m_renderer = nullptr;
    SpriteManager* m_sprites = nullptr; // flushed before a blend change, so its batch keeps its blend
};

// GML's current drawing colour and alpha, and the blend of what is drawn next. Made by the
// loading thread; main thread afterwards.
class ShapeDrawingManager
{
public:
    explicit ShapeDrawingManager(const ShapeDrawingContext& context = {});
    ShapeDrawingManager(const ShapeDrawingManager&) = delete;
    ShapeDrawingManager& operator=(const ShapeDrawingManager&) = delete;

    // The colour stays until changed, across frames; white and opaque at first.
    void SetColor(float red, float green, float blue);
    void SetAlpha(float alpha);
    const ShapeColor& GetColor() const { return m_color; }

    // What the sprite batch holds is drawn with the blend it was queued under; everything drawn
    // afterwards (sprites, shapes, text, surfaces) blends normally, additively (source x alpha
    // added) or subtractively (source x alpha taken from the destination).
    void SelectBlendNormal();
    void SelectBlendAdditive();
    void SelectBlendSubtractive();

    void ResetFrame() {}

private:
    void selectBlend(Vudad::PRendering::PSceneRenderPassType* type);

    ShapeDrawingContext m_context;
    ShapeColor m_color;
    Vudad::PRendering::PSceneRenderPassType* m_blendNormal = nullptr;
    Vudad::PRendering::PSceneRenderPassType* m_blendAdditive = nullptr;
    Vudad::PRendering::PSceneRenderPassType* m_blendSubtractive = nullptr;
};
