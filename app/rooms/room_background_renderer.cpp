/*
 * Turns one background entry of a room record into a textured quad and keeps its position, scroll
 * and visibility current from frame to frame. Init makes the mesh, segment and sampler and must
 * come first; Setup then binds an entry. Show, reached from Setup or from a visibility change in
 * Update, borrows an atlas region and has buildQuad upload the vertices, and Draw hands the values
 * left by all of these to the material. Two members tie the steps together: m_held records what
 * was borrowed from the atlas, m_built whether there is a quad to draw, and Hide resets both.
 */
#include "app/rooms/room_background_renderer.h"

#include <algorithm>
#include <cstring>

#include "app/drawing/atlas_manager.h"
#include "assets/asset_records.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/vram_allocator.h"
#include "gml/globals.h"

using namespace Vudad;

namespace shell {

namespace {

constexpr int32_t kTriangleStrip = 3;
// Four vertices of 16 bytes, two floats of position and two of texture coordinates, make 64 bytes.
// The stream layout described in Init and the array in buildQuad must agree with this.
constexpr uint32_t kQuadBytes = 4 * 16;

} // namespace

RoomBackgroundRenderer::RoomBackgroundRenderer() = default;

// The mesh borrows its segment from the cluster, which empties itself after it.
RoomBackgroundRenderer::~RoomBackgroundRenderer() = default;

// A repeated call keeps the mesh, segment and sampler already made, but loads the material and
// looks its parameters up again, because the parameter pointers come from the material just
// loaded.
void RoomBackgroundRenderer::Init(const RoomBackgroundContext& context)
{
    m_context = context;
    if (!m_mesh)
        m_mesh = std::make_unique<ShellMesh>(m_cluster);
    m_mesh->loadMaterial(m_context.m_clusters, "Shaders/Background.cgfx");
    PRendering::PMaterial* material = m_mesh->material();
    m_uvOffsetParameter = findMaterialParameter(material, "UVOffset");
    m_xyOffsetParameter = findMaterialParameter(material, "XYOffset");
    m_uvBoundsParameter = findMaterialParameter(material, "UVBounds");
    m_tilingParameter = findMaterialParameter(material, "Tiling");
    m_textureParameter = findMaterialParameter(material, "TextureSampler");
    if (!m_segment) {
        m_segment = createInCluster<PGeometry::PMeshSegment>(m_cluster);
        if (m_segment) {
            m_segment->m_primitiveType = kTriangleStrip;
            if (m_segment->m_vertexData.resize(1) == Result::Ok)
                describeVertexStreams(m_segment->m_vertexData.m_els[0], 16,
                                      {{"Vertex", kVertexFloat2, 0}, {"ST", kVertexFloat2, 8}});
        }
    }
    if (!m_sampler) {
        m_sampler = createInCluster<PRendering::PSamplerState>(m_cluster);
        if (m_sampler) {
            // Nearest filtering picks single texels without blending neighbours, and repeat on S
            // and T lets coordinates beyond 1 wrap, which a tiled or scrolled quad can reach.
            m_sampler->setMinFilter(PRendering::PSamplerStateBase::FilterNearest);
            m_sampler->setMagFilter(PRendering::PSamplerStateBase::FilterNearest);
            m_sampler->setWrapS(PRendering::PSamplerStateBase::WrapRepeat);
            m_sampler->setWrapT(PRendering::PSamplerStateBase::WrapRepeat);
            m_sampler->setWrapR(PRendering::PSamplerStateBase::WrapClampToEdge);
            m_sampler->setMaxLevel(0);
        }
    }
}

// Whatever the slot showed in the room before holds atlas uses and a quad of that room's
// entry: both go before the new entry is taken, and a background visible at the start is shown
// at once, so the room's first frame draws it.
void RoomBackgroundRenderer::Setup(const RoomRecord* record, int32_t slot)
{
    Hide();
    // The unsigned cast lets one comparison refuse negative slots too: -1 becomes 4294967295. With
    // m_slot at -1 and no entry, Update reads no globals and Draw returns early.
    if (!record || uint32_t(slot) >= RoomRecord::kMaxBackgrounds) {
        m_visible = 0;
        m_entry = nullptr;
        m_uOffset = 0.0f;
        m_vOffset = 0.0f;
        m_slot = -1;
        return;
    }
    m_entry = &record->backgrounds[slot];
    m_slot = slot;
    m_roomWidth = record->head.width;
    m_roomHeight = record->head.height;
    // The starting visibility comes from the record; from the next Update on, the slot's global
    // decides.
    m_visible = m_entry->visible > 0;
    if (m_entry->background != -1 && m_context.m_atlases)
        m_context.m_atlases->ReleaseUnusedAtlases();
    if (m_visible)
        Show();
}

void RoomBackgroundRenderer::Update()
{
    if (m_slot >= 0) {
        // The old value is kept so that Show and Hide run on a change and not each frame, which
        // would rebuild the quad and cycle the atlas uses.
        const uint8_t was = m_visible;
        m_visible = gml::BuiltinGlobals::background_visible.element(uint32_t(m_slot)).is_true();
        m_x = float(gml::BuiltinGlobals::background_x.element(uint32_t(m_slot)).to_real());
        // GML's y grows downwards and the quad's grows upwards, hence the sign.
        m_y = -float(gml::BuiltinGlobals::background_y.element(uint32_t(m_slot)).to_real());
        if (m_visible && !was)
            Show();
        else if (!m_visible && was)
            Hide();
    }
    // Speeds are pixels a frame; the region's size in pixels is known once it has been shown.
    if (!m_entry)
        return;
    // Keeps an offset within one image span either way, so it does not grow without limit. With a
    // span of 0.5, a width of 256 pixels and an hspeed of 2, each frame adds -0.00390625; frame
    // 128 reaches -0.5, and frame 129 passes it and wraps to -0.00390625.
    const auto scroll = [](float& offset, float step, float span) {
        offset += step;
        if (offset > span)
            offset -= span;
        else if (offset < -span)
            offset += span;
    };
    const float uSpan = m_uMax - m_uMin;
    const float vSpan = m_vMax - m_vMin;
    if (m_entry->hspeed != 0 && m_pixelWidth > 0.0f)
        scroll(m_uOffset, -uSpan / m_pixelWidth * float(m_entry->hspeed), uSpan);
    // In the quad v rises with y, which runs against GML's, so a positive vspeed adds to v where a
    // positive hspeed takes from u.
    if (m_entry->vspeed != 0 && m_pixelHeight > 0.0f)
        scroll(m_vOffset, vSpan / m_pixelHeight * float(m_entry->vspeed), vSpan);
}

void RoomBackgroundRenderer::Show()
{
    if (!m_entry)
        return;
    // An entry without a background clears the flag again, so while the global stays true Update
    // comes back here each frame and nothing is taken.
    if (m_entry->background == -1) {
        m_visible = 0;
        return;
    }
    Hide(); // a second Show never takes uses twice
    AtlasManager* atlases = m_context.m_atlases;
    const BackgroundRegion* region = atlases ? atlases->GetBackgroundRegion(m_entry->background, true) : nullptr;
    // Without a region nothing is held and m_built stays false, so Draw skips the slot even though
    // m_visible may still be set.
    if (!region || !region->m_atlas)
        return;
    AtlasRecord& atlas = *region->m_atlas;
    // m_held must count exactly the increments made on the atlas, because Hide subtracts that
    // number.
    m_held = {region->m_atlasIndex, 1};
    ++atlas.m_useCount;
    m_uMin = region->m_u;
    m_vMin = region->m_v;
    m_uMax = region->m_u + region->m_du;
    m_vMax = region->m_v + region->m_dv;
    if (m_entry->stretch != 0)
        return;
    m_held.m_count = 2;
    ++atlas.m_useCount;
    setMaterialTexture(GetMaterial(), m_textureParameter, atlas.m_texture, m_sampler);
    m_pixelWidth = float(region->m_width);
    m_pixelHeight = float(region->m_height);
    const float width = m_entry->htiled ? float(m_roomWidth) : m_pixelWidth;
    const float height = m_entry->vtiled ? float(m_roomHeight) : m_pixelHeight;
    // Extends the coordinates in proportion to the quad, so the image repeats at its own size. A
    // 256-pixel image at u 0.25 to 0.5 in a 640-pixel room gives 0.25 + 0.25 * 640 / 256 = 0.875,
    // which is two and a half copies.
    const float uEnd = m_pixelWidth > 0.0f ? m_uMin + (m_uMax - m_uMin) * width / m_pixelWidth : m_uMax;
    const float vEnd = m_pixelHeight > 0.0f ? m_vMin + (m_vMax - m_vMin) * height / m_pixelHeight : m_vMax;
    buildQuad(width, height, uEnd, vEnd);
}

// Lays the vertices out in strip order, left pair then right pair, with y from -height to 0.
// m_quad is filled even when the upload cannot take place.
void RoomBackgroundRenderer::buildQuad(float width, float height, float uEnd, float vEnd)
{
    const float quad[16] = {0.0f,  -height, m_uMin, m_vMin, 0.0f,  0.0f, m_uMin, vEnd,
                            width, -height, uEnd,   m_vMin, width, 0.0f, uEnd,   vEnd};
    std::memcpy(m_quad, quad, sizeof(quad));
    if (!m_segment || !m_context.m_renderer || !m_context.m_vram)
        return;
    void* memory = m_context.m_vram->allocate(kQuadBytes);
    if (!memory)
        return; // the allocator has logged
    std::memcpy(memory, quad, kQuadBytes);
    PGeometry::PDataBlockGL& block = m_segment->m_vertexData.m_els[0];
    block.m_elementCount = 4;
    // The buffer is created for the first quad; later quads have the same size and just update it.
    if (!m_bufferRequested) {
        m_context.m_renderer->createVertexBuffer(&block);
        m_bufferRequested = true;
    }
    m_context.m_renderer->updateVertexBuffer(&block, &memory, kQuadBytes);
    // Set last, so each early return above leaves the slot undrawn.
    m_built = true;
}

// The uses are given back to the atlas that lent them, whatever the entry is now; a use count
// already at 0 (its atlas released meanwhile) stays there.
void RoomBackgroundRenderer::Hide()
{
    m_built = false;
    if (m_held.m_count == 0)
        return;
    AtlasManager* atlases = m_context.m_atlases;
    if (AtlasRecord* atlas = atlases ? atlases->GetAtlas(m_held.m_atlas, false) : nullptr)
        atlas->m_useCount = std::max(0, atlas->m_useCount - m_held.m_count);
    // Cleared so that a second Hide gives nothing back; the count was lowered before the release
    // below, which can then find the atlas unused.
    m_held = {};
    if (atlases)
        atlases->ReleaseUnusedAtlases();
}

void RoomBackgroundRenderer::Draw(PRendering::PRenderer& renderer)
{
    if (!m_visible || !m_entry || m_entry->background == -1 || !m_built || !m_mesh || !m_segment)
        return;
    if (m_context.m_ensureTargetApplied)
        m_context.m_ensureTargetApplied();
    PRendering::PMaterial* material = GetMaterial();
    const float uvOffset[2] = {m_uOffset, m_vOffset};
    // These bounds are those of a single image in the atlas, whereas the quad's own coordinates
    // run past them on a tiled axis longer than the image.
    const float uvBounds[4] = {m_uMin, m_vMin, m_uMax, m_vMax};
    const float xyOffset[2] = {m_x, m_y};
    const float tiling[2] = {m_entry->htiled ? 1.0f : 0.0f, m_entry->vtiled ? 1.0f : 0.0f};
    setMaterialParameter(material, m_uvOffsetParameter, uvOffset, sizeof(uvOffset));
    setMaterialParameter(material, m_uvBoundsParameter, uvBounds, sizeof(uvBounds));
    setMaterialParameter(material, m_xyOffsetParameter, xyOffset, sizeof(xyOffset));
    setMaterialParameter(material, m_tilingParameter, tiling, sizeof(tiling));
    m_mesh->draw(renderer, *m_segment);
}

} // namespace shell
