#pragma once

#include <cstdint>
#include <vector>

#include "app/drawing/shell_drawing.h"
#include "engine/core/cluster.h"

namespace Vudad::PRendering {
class PSceneRenderPassType;
class VRAMAllocator;
} // namespace Vudad::PRendering

namespace shell {

class SpriteManager;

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

// A shape's vertex: position (engine coordinates, y upwards) and colour (28 bytes).
struct ShapeVertex
{
    float m_position[3];
    ShapeColor m_color;
};
static_assert(sizeof(ShapeVertex) == 28);

// What shapes are drawn with, installed by the application.
struct ShapeDrawingContext
{
    Vudad::PRendering::PRenderer* m_renderer = nullptr;
    SpriteManager* m_sprites = nullptr; // flushed first, so what was queued earlier lies below
    Vudad::PRendering::VRAMAllocator* m_vram = nullptr;
    ClusterManager* m_clusters = nullptr; // "Shaders/Quad.cgfx", "Shaders/Circle.cgfx"
    void (*m_ensureTargetApplied)() = nullptr;
};

// GML's current drawing colour and alpha, its untextured lines, rectangles and triangles (each
// drawn at once as its own small mesh, in the order of the calls among the sprites), and the
// blend of what is drawn next. Made by the loading thread; main thread afterwards.
class ShapeDrawingManager
{
public:
    static constexpr uint32_t kLineHalf = 128;    // lines and rectangles a frame holds before its pool grows
    static constexpr uint32_t kTriangleHalf = 32; // triangles likewise
    static constexpr uint32_t kShapeBytes = 112;  // per-frame memory of one shape, triangles included
    static constexpr uint32_t kCircleSegments = 24;

    explicit ShapeDrawingManager(const ShapeDrawingContext& context = {});
    ~ShapeDrawingManager();
    ShapeDrawingManager(const ShapeDrawingManager&) = delete;
    ShapeDrawingManager& operator=(const ShapeDrawingManager&) = delete;

    // The colour stays until changed, across frames; white and opaque at first.
    void SetColor(float red, float green, float blue);
    void SetAlpha(float alpha);
    const ShapeColor& GetColor() const { return m_color; }

    // GML coordinates (y downwards). A line's width lies on one side of it: from (10, 10) to
    // (20, 10) with width 1 covers rows 9 to 10. A line whose ends coincide draws nothing.
    void DrawLine(float x1, float y1, float x2, float y2, float width, const ShapeColor& color1,
                  const ShapeColor& color2);
    // Top-left corner and size, in the current colour; an empty one covers no pixel.
    void FillRectangle(float x, float y, float width, float height);
    void FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3);

    // What the sprite batch holds is drawn with the blend it was queued under; everything drawn
    // afterwards (sprites, shapes, text, surfaces) blends normally, additively (source x alpha
    // added) or subtractively (source x alpha taken from the destination).
    void SelectBlendNormal();
    void SelectBlendAdditive();
    void SelectBlendSubtractive();

    // At the start of each frame: the other half of each pool, whose segments the render thread
    // has finished with, while it may still read the last frame's.
    void ResetFrame();

    // Pools: 0 lines and rectangles, 1 triangles. The segment at index of the half (0 or 1), null
    // past the half's size.
    enum Pool : uint32_t
    {
        kLinePool,
        kTrianglePool
    };
    const Vudad::PGeometry::PMeshSegment* GetSegment(Pool pool, uint32_t half, uint32_t index) const;
    uint32_t GetHalfSize(Pool pool, uint32_t half) const;
    uint32_t GetCurrentHalf(Pool pool) const { return m_pools[pool].m_half; }
    uint32_t GetDrawIndex(Pool pool) const { return m_pools[pool].m_drawIndex; }
    const Vudad::PGeometry::PMeshSegment* GetCircleSegment() const { return m_circleSegment; }

private:
    struct PoolSegment
    {
        Vudad::PGeometry::PMeshSegment* m_segment = nullptr;
        bool m_bufferRequested = false;
    };
    // Two halves of segments used in alternate frames; a half grows when a frame draws more
    // shapes than it holds, by new segments, so none the frame has used moves.
    struct ShapePool
    {
        ShapePool(Vudad::PCluster& cluster, uint32_t halfSize, uint32_t vertices, const char* name);
        ShellMesh m_mesh;
        std::vector<PoolSegment> m_halves[2];
        uint32_t m_halfSize;
        uint32_t m_vertices; // 4: a quad strip; 3: a triangle
        const char* m_name;
        uint32_t m_half = 0;
        uint32_t m_drawIndex = 0;
        bool m_growthLogged = false;
    };

    void selectBlend(Vudad::PRendering::PSceneRenderPassType* type);
    void buildCircle();
    void growHalf(ShapePool& pool);
    // Draws the vertices (the pool's count) as the next segment of the pool.
    void drawShape(ShapePool& pool, const ShapeVertex* vertices);

    ShapeDrawingContext m_context;
    ShapeColor m_color;
    Vudad::PRendering::PSceneRenderPassType* m_blendNormal = nullptr;
    Vudad::PRendering::PSceneRenderPassType* m_blendAdditive = nullptr;
    Vudad::PRendering::PSceneRenderPassType* m_blendSubtractive = nullptr;
    Vudad::PCluster m_cluster;

    // The circle: a fan on the unit disc, its centre's colour mask 0 and its rim's 1. Built, its
    // parameters found, and drawn by nothing.
    ShellMesh m_circle;
    Vudad::PGeometry::PMeshSegment* m_circleSegment = nullptr; // in m_cluster
    float m_circleVertices[(kCircleSegments + 2) * 4] = {};
    const Vudad::PRendering::PShaderParameterDefinition* m_posSizeParameter = nullptr;
    const Vudad::PRendering::PShaderParameterDefinition* m_color1Parameter = nullptr;
    const Vudad::PRendering::PShaderParameterDefinition* m_color2Parameter = nullptr;

    ShapePool m_pools[2];
};

} // namespace shell
