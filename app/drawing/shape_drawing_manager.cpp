/*
 * Turns lines, rectangles and triangles in GML coordinates into small coloured meshes and draws
 * each at once, after flushing the queued sprites so that the calls keep their order. The public
 * draws negate y, take the sprites' depth and pass their corners to drawShape, which uses the next
 * segment of the pool's current half. ResetFrame has to run once a frame to swap the halves and
 * restart the index. Blend changes set the renderer's current pass type, which drawShape reads to
 * decide whether it can skip blending.
 */
#include "app/drawing/shape_drawing_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/drawing/sprite_manager.h"
#include "engine/core/log.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/vram_allocator.h"
#include "gml/maths.h"

using namespace Vudad;
using Vudad::PGeometry::PMeshSegment;
using Vudad::PRendering::PSceneRenderPassType;

namespace shell {

namespace {

constexpr int32_t kTriangleStrip = 3;
constexpr int32_t kTriangleFan = 4;
// The centre, 24 rim points and the first rim point again: 26.
constexpr uint32_t kCircleVertices = ShapeDrawingManager::kCircleSegments + 2;

// A segment's one vertex block; its layout is given on first use, since making every segment's
// at construction would keep the loading thread a long while.
PResult layOutSegment(PMeshSegment& segment, int32_t primitive, uint32_t stride,
                      std::initializer_list<VertexStreamLayout> streams)
{
    // The block exists only after the resize, so the streams are described last. A PResult that
    // tests true is a failure and is handed back as it is.
    segment.m_primitiveType = primitive;
    if (PResult result = segment.m_vertexData.resize(1))
        return result;
    return describeVertexStreams(segment.m_vertexData.m_els[0], stride, streams);
}

} // namespace

// One allocation serves both halves: with halfSize 128, half 0 takes segments 0 to 127 and half 1
// takes 128 to 255. If it fails, both halves stay empty and the first draw tries again through
// growHalf.
ShapeDrawingManager::ShapePool::ShapePool(PCluster& cluster, uint32_t halfSize, uint32_t vertices, const char* name)
    : m_mesh(cluster), m_halfSize(halfSize), m_vertices(vertices), m_name(name)
{
    PMeshSegment* segments = createInCluster<PMeshSegment>(cluster, 2 * halfSize);
    for (uint32_t half = 0; half < 2 && segments; ++half) {
        m_halves[half].resize(halfSize);
        for (uint32_t i = 0; i < halfSize; ++i)
            m_halves[half][i].m_segment = &segments[half * halfSize + i];
    }
}

// m_cluster has to stay declared before m_circle and m_pools, whose constructors use it. The pass
// types are looked up once and kept, so drawShape can compare pointers.
ShapeDrawingManager::ShapeDrawingManager(const ShapeDrawingContext& context)
    : m_context(context), m_blendNormal(PSceneRenderPassType::find("ZT_BlendNormal")),
      m_blendAdditive(PSceneRenderPassType::find("ZT_BlendAdditive")),
      m_blendSubtractive(PSceneRenderPassType::find("ZT_BlendSubtractive")), m_circle(m_cluster),
      m_pools{{m_cluster, kLineHalf, 4, "lines and rectangles"}, {m_cluster, kTriangleHalf, 3, "triangles"}}
{
    buildCircle();
    for (ShapePool& pool : m_pools)
        pool.m_mesh.loadMaterial(m_context.m_clusters, "Shaders/Quad.cgfx");
}

// The meshes borrow their segments, which go with the cluster after them.
ShapeDrawingManager::~ShapeDrawingManager() = default;

// A failure returns early and leaves the circle's three parameters null; the pools do not depend
// on it.
void ShapeDrawingManager::buildCircle()
{
    m_circleSegment = createInCluster<PMeshSegment>(m_cluster);
    if (!m_circleSegment ||
        layOutSegment(*m_circleSegment, kTriangleFan, 16,
                      {{"Vertex", kVertexFloat2, 0}, {"ZT_ColorMask", kVertexFloat2, 8}}) != Result::Ok)
        return;
    // The centre, then the rim once round and back to its first point.
    float* vertex = m_circleVertices + 4;
    // Multiplying before dividing spreads the steps evenly over the table: i = 6 of 24 lands on a
    // quarter of kSize. The fourth float of a rim vertex and the whole centre vertex keep the
    // zeros of the member's initialiser.
    for (uint32_t i = 0; i <= kCircleSegments; ++i, vertex += 4) {
        const int32_t index = int32_t(i * gml::SineLookupTable::kSize / kCircleSegments);
        vertex[0] = float(gml::SineLookupTable::cosine(index));
        vertex[1] = float(gml::SineLookupTable::sine(index));
        vertex[2] = 1.0f;
    }
    m_circleSegment->m_vertexData.m_els[0].m_elementCount = kCircleVertices;
    m_circle.loadMaterial(m_context.m_clusters, "Shaders/Circle.cgfx");
    m_posSizeParameter = findMaterialParameter(m_circle.material(), "PosSize");
    m_color1Parameter = findMaterialParameter(m_circle.material(), "Color1");
    m_color2Parameter = findMaterialParameter(m_circle.material(), "Color2");
}

// Leaves alpha alone, as SetAlpha leaves the colour, so the two can be set in either order.
void ShapeDrawingManager::SetColor(float red, float green, float blue)
{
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
    // Flushed before the type changes, or sprites queued under the old blend would be drawn with
    // the new one.
    if (m_context.m_sprites)
        m_context.m_sprites->Flush();
    if (m_context.m_renderer)
        m_context.m_renderer->m_currentSceneRenderPassType = type;
}

// Call it before the frame's first shape. The slots keep their layout and their buffer flag, so a
// half that comes round again only has new vertices uploaded.
void ShapeDrawingManager::ResetFrame()
{
    for (ShapePool& pool : m_pools) {
        pool.m_drawIndex = 0;
        pool.m_half = 1 - pool.m_half;
    }
}

// Only index is checked against the size; half is used directly and has to be 0 or 1.
const PMeshSegment* ShapeDrawingManager::GetSegment(Pool pool, uint32_t half, uint32_t index) const
{
    const std::vector<PoolSegment>& segments = m_pools[pool].m_halves[half];
    return index < segments.size() ? segments[index].m_segment : nullptr;
}

uint32_t ShapeDrawingManager::GetHalfSize(Pool pool, uint32_t half) const
{
    return uint32_t(m_pools[pool].m_halves[half].size());
}

// Adds halfSize segments to the current half alone, so a line half goes from 128 to 256 to 384
// while the other keeps its size. push_back may move the PoolSegment entries, but these only point
// to the mesh segments, which stay where they are in the cluster. On failure the size is
// unchanged, which drawShape detects. The warning appears once per pool.
void ShapeDrawingManager::growHalf(ShapePool& pool)
{
    std::vector<PoolSegment>& segments = pool.m_halves[pool.m_half];
    PMeshSegment* added = createInCluster<PMeshSegment>(m_cluster, pool.m_halfSize);
    if (!added)
        return;
    if (!pool.m_growthLogged) {
        printMessage(MessageWarning, "ShapeDrawingManager: more than %u %s in a frame; the pool grows\n",
                     pool.m_halfSize, pool.m_name);
        pool.m_growthLogged = true;
    }
    for (uint32_t i = 0; i < pool.m_halfSize; ++i)
        segments.push_back({&added[i], false});
}

void ShapeDrawingManager::drawShape(ShapePool& pool, const ShapeVertex* vertices)
{
    // The flush and the target hook come first, even when a missing renderer or allocator then
    // drops the shape.
    if (m_context.m_sprites)
        m_context.m_sprites->Flush();
    if (m_context.m_ensureTargetApplied)
        m_context.m_ensureTargetApplied();
    if (!m_context.m_renderer || !m_context.m_vram)
        return;
    std::vector<PoolSegment>& segments = pool.m_halves[pool.m_half];
    if (pool.m_drawIndex == segments.size())
        growHalf(pool);
    if (pool.m_drawIndex >= segments.size())
        return; // no segment could be made: the shape is dropped
    // Taken after any growth, since growing can invalidate references to elements. The index
    // advances before the steps that can fail, so a dropped shape still uses up its slot for this
    // frame.
    PoolSegment& slot = segments[pool.m_drawIndex++];
    PMeshSegment& segment = *slot.m_segment;
    // No vertex block yet means the segment has not been laid out. The colour starts at byte 12,
    // after three position floats.
    if (segment.m_vertexData.getCount() == 0 &&
        layOutSegment(segment, kTriangleStrip, sizeof(ShapeVertex),
                      {{"Vertex", kVertexFloat3, 0}, {"Color", kVertexFloat4, 12}}) != Result::Ok)
        return;
    PGeometry::PDataBlockGL& block = segment.m_vertexData.m_els[0];
    // A fixed size for both pools: a quad fills it with 4 x 28 = 112 bytes, a triangle uses 84.
    void* memory = m_context.m_vram->allocate(kShapeBytes);
    if (!memory)
        return; // the allocator has logged
    const uint32_t bytes = pool.m_vertices * uint32_t(sizeof(ShapeVertex));
    std::memcpy(memory, vertices, bytes);
    block.m_elementCount = pool.m_vertices;
    PRendering::PRenderer& renderer = *m_context.m_renderer;
    // The buffer is created once per slot and kept over later frames; the contents are updated at
    // each draw.
    if (!slot.m_bufferRequested) {
        renderer.createVertexBuffer(&block);
        slot.m_bufferRequested = true;
    }
    renderer.updateVertexBuffer(&block, &memory, bytes);
    // Blended normally, a shape whose every corner is opaque keeps nothing of what lies under it
    // and leaves alpha 1: the same pixels as a draw without blending, which a software
    // rasterizer makes in far less time over a large rectangle (menus fill the screen so).
    const bool opaque = renderer.m_currentSceneRenderPassType == m_blendNormal &&
                        std::all_of(vertices, vertices + pool.m_vertices,
                                    [](const ShapeVertex& vertex) { return vertex.m_color.m_alpha >= 1.0f; });
    if (!opaque) {
        pool.m_mesh.draw(renderer, segment);
        return;
    }
    // Swapped for this one draw and then restored, since later draws use the current type and the
    // next opaque test compares it with m_blendNormal.
    renderer.m_currentSceneRenderPassType = &PRendering::g_sceneRenderPassTypeOpaque;
    pool.m_mesh.draw(renderer, segment);
    renderer.m_currentSceneRenderPassType = m_blendNormal;
}

// The width is laid perpendicular to the line on one side: its left, walking from the first end
// to the second in engine coordinates.
void ShapeDrawingManager::DrawLine(float x1, float y1, float x2, float y2, float width, const ShapeColor& color1,
                                   const ShapeColor& color2)
{
    y1 = -y1;
    y2 = -y2;
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Written as a negation so that a NaN length returns too, before the divisions below.
    if (!(length > 0.0f))
        return; // no direction to lay the width across
    // The unit normal times the width. From (10, 10) to (20, 10) with width 1, y is -10 and length
    // 10, so nx = 0 and ny = 1: the second edge lies at engine y -9, which is GML row 9.
    const float nx = width * (y1 - y2) / length;
    const float ny = width * (x2 - x1) / length;
    const float z = m_context.m_sprites ? m_context.m_sprites->GetDepth() : SpriteManager::kDefaultDepth;
    const ShapeVertex vertices[4] = {{{x1, y1, z}, color1},
                                     {{x2, y2, z}, color2},
                                     {{x1 + nx, y1 + ny, z}, color1},
                                     {{x2 + nx, y2 + ny, z}, color2}};
    drawShape(m_pools[kLinePool], vertices);
}

void ShapeDrawingManager::FillRectangle(float x, float y, float width, float height)
{
    const float z = m_context.m_sprites ? m_context.m_sprites->GetDepth() : SpriteManager::kDefaultDepth;
    // Strip order, left then right on each edge, so the two triangles share a diagonal; going
    // round the rectangle instead would cross them. At (10, 20) with size 30 x 5 the edges lie at
    // engine y -20 and -25.
    const ShapeVertex vertices[4] = {{{x, -y, z}, m_color},
                                     {{x + width, -y, z}, m_color},
                                     {{x, -y - height, z}, m_color},
                                     {{x + width, -y - height, z}, m_color}};
    drawShape(m_pools[kLinePool], vertices);
}

void ShapeDrawingManager::FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float z = m_context.m_sprites ? m_context.m_sprites->GetDepth() : SpriteManager::kDefaultDepth;
    // drawShape copies as many vertices as the pool states, so the array's length has to match the
    // pool's 3. A strip of three vertices is one triangle.
    const ShapeVertex vertices[3] = {{{x1, -y1, z}, m_color}, {{x2, -y2, z}, m_color}, {{x3, -y3, z}, m_color}};
    drawShape(m_pools[kTrianglePool], vertices);
}

} // namespace shell
