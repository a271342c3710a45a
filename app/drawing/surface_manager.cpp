/*
 * Keeps a fixed set of slots holding textures that can be drawn into, and draws textured quads one
 * by one with its own unit-quad meshes. AcquireSurface fills a slot, ReleaseSurface starts its
 * countdown, and Tick empties it unless an acquire of the same size takes it back first. SetTarget
 * pushes a slot's binding on the application's target stack with the manager itself as camera, and
 * ResetTarget pops it. These two and DrawTexturedQuad flush the waiting sprites first, so that
 * sprites reach the target and the place in the order they were meant for.
 */
#include "app/drawing/surface_manager.h"

#include <cmath>

#include "app/application.h"
#include "app/drawing/sprite_manager.h"
#include "engine/core/log.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/texture_format.h"

using namespace Vudad;
using namespace Vudad::PRendering;
using Vudad::PGeometry::PMeshSegment;

namespace shell {

namespace {

constexpr int32_t kTriangleStrip = 3;

// The unit quad every segment draws: position and texture coordinate of each corner.
constexpr float kUnitQuad[4][4] = {{-0.5f, 0.5f, 0.0f, 1.0f},
                                   {-0.5f, -0.5f, 0.0f, 0.0f},
                                   {0.5f, 0.5f, 1.0f, 1.0f},
                                   {0.5f, -0.5f, 1.0f, 0.0f}};
// As a strip, four indices give both triangles, 0-1-2 and 1-2-3, which share the diagonal from
// bottom-left to top-right.
constexpr uint16_t kUnitQuadIndices[4] = {0, 1, 2, 3};

} // namespace

// Prepares only the camera, the segment layouts and the sampler's settings; the buffers follow in
// prepareSegment and the sampler's creation in DrawTexturedQuad. The height and aspect set here
// last until the first SetTarget, which replaces both.
SurfaceManager::SurfaceManager(Application& application)
    : m_application(application), m_segmentBuffersRequested(kSegmentCount, 0),
      m_mesh(m_cluster)
{
    setNearPlane(1.0f);
    setFarPlane(400.0f);
    m_aspect = 1.3333334f;
    updateProjectionMatrix();
    m_height = 480.0f;
    updateProjectionMatrix();
    m_localToWorldMatrix = &m_transform;
    m_segments = createInCluster<PMeshSegment>(m_cluster, kSegmentCount);
    for (uint32_t i = 0; m_segments && i < kSegmentCount; ++i) {
        PMeshSegment& segment = m_segments[i];
        segment.m_primitiveType = kTriangleStrip;
        if (segment.m_vertexData.resize(1) != Result::Ok)
            continue;
        PGeometry::PDataBlockGL& block = segment.m_vertexData.m_els[0];
        // One block of four vertices, 16 bytes each, with two streams: position at offset 0 and
        // texture coordinate at offset 8, the same layout as a row of kUnitQuad.
        block.setup(sizeof(kUnitQuad[0]), 4, 2);
        const char* names[2] = {"Vertex", "ST"};
        for (uint32_t s = 0; s < block.m_streams.getCount(); ++s) {
            PGeometry::PVertexStream& stream = block.m_streams.m_els[s];
            stream.m_offset = 8 * s;
            stream.m_type = 1; // float2
            stream.m_streamSet = 0;
            stream.m_renderDataType = PGeometry::findBuiltInRenderDataType(names[s]);
        }
        segment.m_indexData.m_elementCount = 4;
        segment.m_indexData.m_maximumIndex = 3;
    }
    m_sampler = createInCluster<PSamplerState>(m_cluster);
    if (m_sampler)
        setNearestClampedSampling(*m_sampler);
}

SurfaceManager::~SurfaceManager()
{
    for (SurfaceSlot& slot : m_slots) {
        if (!slot.m_free)
            slot.m_countdown = 2;
    }
    Tick();
    // A binding points to its target and a target was built on its texture, so they go in that
    // order, before the cluster deletes the textures.
    for (SurfaceSlot& slot : m_slots) {
        slot.m_binding.reset();
        slot.m_target.reset();
    }
    m_cluster.deleteAllInstances();
}

// Null for an index out of range or a free slot. A released slot still counts as used until Tick
// frees it, so its texture and size can be read during the countdown.
const SurfaceSlot* SurfaceManager::GetSurfaceSlot(int32_t index) const
{
    return index >= 0 && index < kSlotCount && !m_slots[index].m_free ? &m_slots[index] : nullptr;
}

PTexture2D* SurfaceManager::GetSurfaceTexture(int32_t index) const
{
    const SurfaceSlot* slot = GetSurfaceSlot(index);
    return slot ? slot->m_texture : nullptr;
}

int32_t SurfaceManager::GetSurfaceWidth(int32_t index) const
{
    const PTexture2D* texture = GetSurfaceTexture(index);
    return texture ? static_cast<int32_t>(texture->m_width) : 0;
}

int32_t SurfaceManager::GetSurfaceHeight(int32_t index) const
{
    const PTexture2D* texture = GetSurfaceTexture(index);
    return texture ? static_cast<int32_t>(texture->m_height) : 0;
}

void SurfaceManager::GetSurfaceSize(int32_t index, int32_t& width, int32_t& height)
{
    width = GetSurfaceWidth(index);
    height = GetSurfaceHeight(index);
}

int32_t SurfaceManager::MaxSurfaceSide()
{
    return g_glMaxTextureSize;
}

// Returns a cleared slot or -1. It tries a released surface of the same size first, then the
// lowest free slot, then a free slot after one early Tick. The size check also stops what
// truncation makes of odd numbers: 0.9 arrives as 0 and NaN as a negative number.
int32_t SurfaceManager::AcquireSurface(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > g_glMaxTextureSize || height > g_glMaxTextureSize) {
        printMessage(MessageError, "No surface of %ix%i: each side must lie between 1 and %i\n", width, height,
                     g_glMaxTextureSize);
        return -1;
    }
    for (int32_t index = 0; index < kSlotCount; ++index) {
        SurfaceSlot& slot = m_slots[index];
        if (!slot.m_free && slot.m_countdown > 0 && slot.m_texture &&
            slot.m_texture->m_width == static_cast<uint32_t>(width) &&
            slot.m_texture->m_height == static_cast<uint32_t>(height)) {
            // Stopping the countdown takes the slot back into use; otherwise a later Tick would
            // free the surface under its new owner.
            slot.m_countdown = 0;
            printMessage(MessageInfo, "Reusing surface %i (%ix%i)\n", index, width, height);
            ClearSurface(index);
            return index;
        }
    }
    const auto lowestFree = [&] {
        for (int32_t index = 0; index < kSlotCount; ++index) {
            if (m_slots[index].m_free)
                return index;
        }
        return -1;
    };
    int32_t index = lowestFree();
    if (index < 0) {
        // An extra Tick frees the surfaces whose countdown stands at 1. Those released since the
        // last Tick only drop from 2 to 1, so the search can still fail.
        Tick();
        index = lowestFree();
    }
    if (index < 0) {
        printMessage(MessageError, "No surface of %ix%i: all %i are in use\n", width, height, kSlotCount);
        return -1;
    }
    SurfaceSlot& slot = m_slots[index];
    auto* texture = createInCluster<PTexture2D>(m_cluster);
    if (!texture)
        return -1;
    texture->setDimensionsAndFormat(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    findTextureFormat("RGBA8"), 0);
    // The flag must go before the mip level is updated, so that the level is worked out for a
    // texture without a full mip chain.
    texture->m_textureFlags &= ~TextureFlags::FullMipChain;
    texture->updateMaxMipLevel();
    // The slot is marked used only once its texture exists, so a failed creation leaves it free,
    // and before ClearSurface, which skips free slots.
    slot.m_free = 0;
    slot.m_countdown = 0;
    slot.m_texture = texture;
    slot.m_target = std::make_unique<PRenderTarget>(*texture);
    slot.m_binding = std::make_unique<PRenderTargetBinding>(slot.m_target.get(), 0);
    ClearSurface(index);
    return index;
}

// Frees nothing yet: the surface outlives the next Tick and goes at the one after, unless
// AcquireSurface reuses it. Releasing again sets the countdown back to 2.
void SurfaceManager::ReleaseSurface(int32_t index)
{
    if (index >= 0 && index < kSlotCount && !m_slots[index].m_free)
        m_slots[index].m_countdown = 2;
}

void SurfaceManager::freeSlot(SurfaceSlot& slot)
{
    slot.m_binding.reset();
    slot.m_target.reset();
    if (slot.m_texture)
        m_cluster.deleteObject(slot.m_texture);
    slot.m_texture = nullptr;
    slot.m_free = 1;
    slot.m_countdown = 0;
}

void SurfaceManager::Tick()
{
    for (SurfaceSlot& slot : m_slots) {
        if (slot.m_countdown <= 0)
            continue;
        // The test reads the value before the decrement: a count of 2 becomes 1 and the surface
        // stays, a count of 1 becomes 0 and it is freed.
        if (slot.m_countdown-- == 1 && !slot.m_free)
            freeSlot(slot);
    }
}

// Goes through the application's target stack directly and not through SetTarget, so it leaves
// m_currentSurface alone and also works while another surface is the target. The camera on top is
// passed along unchanged.
void SurfaceManager::ClearSurface(int32_t index)
{
    const SurfaceSlot* slot = GetSurfaceSlot(index);
    if (!slot)
        return;
    m_application.PushRenderTarget(slot->m_binding.get(), m_application.GetTopRenderTargetCamera(), 0, 0,
                                   static_cast<int32_t>(slot->m_texture->m_width),
                                   static_cast<int32_t>(slot->m_texture->m_height));
    m_application.ClearRenderTarget();
    m_application.ApplyRenderTarget();
    m_application.PopRenderTarget();
}

void SurfaceManager::SetTarget(int32_t index)
{
    const SurfaceSlot* slot = GetSurfaceSlot(index);
    if (m_currentSurface >= 0 || !slot)
        return;
    if (SpriteManager* sprites = m_application.GetSpriteManager())
        sprites->Flush();
    const float width = static_cast<float>(slot->m_texture->m_width);
    const float height = static_cast<float>(slot->m_texture->m_height);
    // Height and aspect follow the surface: 320 x 200 gives a height of 100 and an aspect of 1.6.
    // The projection is computed again after each change.
    m_height = height / 2.0f;
    updateProjectionMatrix();
    m_aspect = width / height;
    updateProjectionMatrix();
    // The camera sits over the middle of the surface, with y upwards and the origin at the
    // top-left corner: for 320 x 200 it stands at (160, -100).
    PMatrix4x3 transform(Vectormath::Scalar::Aos::Matrix4::identity());
    transform.setTranslation(Vectormath::Scalar::Aos::Vector3(width / 2.0f, -height / 2.0f, 0.0f));
    m_transform.setMatrix4x3(transform);
    updateViewMatrices();
    m_application.PushRenderTarget(slot->m_binding.get(), this, 0, 0, static_cast<int32_t>(width),
                                   static_cast<int32_t>(height));
    m_currentSurface = index;
}

void SurfaceManager::ResetTarget()
{
    if (m_currentSurface < 0)
        return;
    // The flush must come before the pop, or the sprites waiting for the surface would be drawn
    // into the target beneath it.
    if (SpriteManager* sprites = m_application.GetSpriteManager())
        sprites->Flush();
    m_application.PopRenderTarget();
    m_currentSurface = -1;
}

// Takes the surface off the target stack but remembers it, so that TakeCarriedTarget can set it
// again later. Without a current surface nothing is changed.
void SurfaceManager::CarryTargetOver()
{
    if (m_currentSurface < 0)
        return;
    const int32_t carried = m_currentSurface;
    ResetTarget();
    m_carriedSurface = carried;
}

void SurfaceManager::TakeCarriedTarget()
{
    const int32_t carried = m_carriedSurface;
    // Cleared before use, so a surface is carried over once only. If its slot was freed in
    // between, SetTarget ignores it and drawing stays on the target in place.
    m_carriedSurface = -1;
    if (carried >= 0)
        SetTarget(carried);
}

// Creates and fills a segment's buffers on its first draw only; the contents never change, so
// later draws reuse them. The data pointers lead to constants of static storage and stay valid
// after the call.
void SurfaceManager::prepareSegment(uint32_t index)
{
    if (m_segmentBuffersRequested[index])
        return;
    PRenderer& renderer = m_application.getRenderer();
    PMeshSegment& segment = m_segments[index];
    void* vertices = const_cast<float*>(&kUnitQuad[0][0]);
    void* indices = const_cast<uint16_t*>(kUnitQuadIndices);
    renderer.createVertexBuffer(&segment.m_vertexData.m_els[0]);
    renderer.createIndexBuffer(&segment.m_indexData);
    renderer.updateVertexBuffer(&segment.m_vertexData.m_els[0], &vertices, sizeof(kUnitQuad));
    renderer.updateIndexBuffer(&segment.m_indexData, &indices, sizeof(kUnitQuadIndices));
    m_segmentBuffersRequested[index] = 1;
}

// Runs at the first draw; the flag is set whatever the load gives, so the material is asked for
// once.
void SurfaceManager::LoadMaterial()
{
    if (m_materialLoaded)
        return;
    m_mesh.loadMaterial(m_application.GetClusterManager(), "Shaders/Surface.cgfx");
    m_materialLoaded = true;
}

// Draws at once instead of batching: sprites queued earlier are flushed first to stay beneath in
// drawing order, then the target is applied, the material's parameters are set and one segment is
// drawn.
void SurfaceManager::DrawTexturedQuad(const TexturedQuad& quad)
{
    SpriteManager* sprites = m_application.GetSpriteManager();
    if (sprites)
        sprites->Flush();
    m_application.EnsureRenderTargetApplied();
    if (!m_segments || m_segments[0].m_vertexData.getCount() == 0)
        return;
    LoadMaterial();
    PMaterial* material = m_mesh.material();
    if (const PShaderParameterDefinition* sampler = findMaterialParameter(material, "TextureSampler")) {
        // The sampler state is created at the first draw that needs it and left alone once frozen.
        if (m_sampler && !m_sampler->isFrozen())
            m_sampler->create();
        setMaterialTexture(material, sampler, quad.m_texture, m_sampler);
    }
    // The quad comes with its top-left corner, but the unit quad is centred on 0, so the centre is
    // passed: x 10, y -20 and size 100 x 50 give (60, -45, 100, 50).
    const float posSize[4] = {quad.m_x + quad.m_width / 2.0f, quad.m_y - quad.m_height / 2.0f, quad.m_width,
                              quad.m_height};
    const float coordinates[4] = {quad.m_u, quad.m_v, quad.m_du, quad.m_dv};
    // Taking the top of the sprites' depth stack puts the quad at the same depth as sprites begun
    // now.
    const float depth = sprites ? sprites->GetDepth() : SpriteManager::kDefaultDepth;
    const struct
    {
        const char* m_name;
        const void* m_value;
        uint32_t m_size;
    } values[] = {{"BlendColor", quad.m_color, 4 * sizeof(float)},
                  {"PosSize", posSize, sizeof(posSize)},
                  {"TextureCoordinates", coordinates, sizeof(coordinates)},
                  {"Depth", &depth, sizeof(depth)}};
    for (const auto& value : values)
        setMaterialParameter(material, findMaterialParameter(material, value.m_name), value.m_value, value.m_size);

    // Past the last segment the frame uses its segments again: the render thread draws in the
    // order recorded, and every segment holds the same quad.
    if (m_drawIndex == kSegmentCount && !m_segmentWrapLogged) {
        printMessage(MessageWarning, "SurfaceManager: more than %u textured quads in a frame; segments are reused\n",
                     kSegmentCount);
        m_segmentWrapLogged = true;
    }
    // The counter runs on past the end and the remainder picks the segment, so the draw after the
    // last segment starts again at 0.
    const uint32_t index = m_drawIndex++ % kSegmentCount;
    prepareSegment(index);
    m_mesh.draw(m_application.getRenderer(), m_segments[index]);
}

} // namespace shell
