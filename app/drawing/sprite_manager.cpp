#include "app/drawing/sprite_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/cluster_manager.h"
#include "app/drawing/atlas_manager.h"
#include "app/drawing/drawing_builtins.h"
#include "app/drawing/surface_manager.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/core/render_context_lock.h"
#include "engine/extras/mesh.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/render_device.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/vram_allocator.h"
#include "gml/maths.h"

using namespace Vudad;
using Vudad::PGeometry::PMeshSegment;
using Vudad::PRendering::PTexture2D;

namespace shell {

namespace {

constexpr uint32_t kPrimitiveTriangles = 2;

uint8_t colourByte(float channel)
{
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

void buildQuadVertices(const SpriteQuad& quad, SpriteVertex vertices[4])
{
    const float left = -quad.m_originX;
    const float right = quad.m_width - quad.m_originX;
    const float top = quad.m_originY;
    const float bottom = quad.m_originY - quad.m_height;
    const float corners[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
    const float st[4][2] = {{quad.m_u, quad.m_v + quad.m_dv},
                            {quad.m_u, quad.m_v},
                            {quad.m_u + quad.m_du, quad.m_v + quad.m_dv},
                            {quad.m_u + quad.m_du, quad.m_v}};
    for (int corner = 0; corner < 4; ++corner) {
        const float lx = corners[corner][0];
        const float ly = corners[corner][1];
        SpriteVertex& vertex = vertices[corner];
        vertex.m_position[0] = quad.m_x + lx * quad.m_cosine - ly * quad.m_sine;
        vertex.m_position[1] = quad.m_y + lx * quad.m_sine + ly * quad.m_cosine;
        vertex.m_position[2] = quad.m_depth;
        vertex.m_st[0] = st[corner][0];
        vertex.m_st[1] = st[corner][1];
        for (int channel = 0; channel < 4; ++channel)
            vertex.m_color[channel] = colourByte(quad.m_colors[corner][channel]);
    }
}

SpriteManager::SpriteManager(const SpriteManagerContext& context)
    : m_context(context), m_quads(std::make_unique<SpriteQuad[]>(kQuadCapacity)),
      m_segmentBuffers(kSegmentCount, SegmentBuffers::None), m_mesh(m_cluster)
{
    m_depthStack.push_back(kDefaultDepth);
    m_segments = createInCluster<PMeshSegment>(m_cluster, kSegmentCount);
    m_mesh.loadMaterial(m_context.m_clusters, "Shaders/Sprite.cgfx");
    m_textureParameter = findMaterialParameter(m_mesh.material(), "TextureSampler");
    const float zero[16] = {};
    setMaterialParameter(m_mesh.material(), findMaterialParameter(m_mesh.material(), "InvertCowColors"), zero,
                         sizeof(zero));
    m_sampler = createInCluster<PRendering::PSamplerState>(m_cluster);
    if (m_sampler)
        setNearestClampedSampling(*m_sampler);
}

SpriteManager::~SpriteManager()
{
    for (LoadedSprite*& sprite : m_sprites) {
        delete sprite;
        sprite = nullptr;
    }
    m_cluster.deleteAllInstances();
    if (m_ringState == RingState::Ready) {
        // Draws already recorded still read the ring and the indices.
        m_context.m_renderer->finish();
        PRenderContextLock lock;
        m_ring.destroy();
        m_quadIndices.deleteBuffers();
    }
}

PMeshSegment* SpriteManager::GetSegment(uint32_t index) const
{
    return m_segments && index < kSegmentCount ? &m_segments[index] : nullptr;
}

// The GL sampler object is made with the first texture bound, so the manager and its batches
// exist without a GL device.
PRendering::PSamplerState* SpriteManager::GetSamplerState()
{
    if (m_sampler && !m_sampler->isFrozen())
        m_sampler->create();
    return m_sampler;
}

int32_t SpriteManager::slotOf(int32_t sprite) const
{
    if (sprite >= kStaticSlots)
        return sprite;
    return m_context.m_tables ? m_context.m_tables->GetSpriteSlot(sprite) : -1;
}

LoadedSprite* SpriteManager::GetSprite(int32_t sprite, bool addRef)
{
    const int32_t slot = slotOf(sprite);
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    LoadedSprite* loaded = m_sprites[slot];
    if (!loaded) {
        if (sprite >= kStaticSlots)
            return nullptr; // dynamic sprites are only found
        loaded = makeSprite(sprite, slot);
        if (!loaded)
            return nullptr;
    }
    if (addRef)
        ++loaded->m_refCount;
    return loaded;
}

LoadedSprite* SpriteManager::makeSprite(int32_t sprite, int32_t slot)
{
    auto* loaded = new LoadedSprite;
    m_sprites[slot] = loaded;
    const int32_t atlasIndex = m_context.m_atlases ? m_context.m_atlases->GetSpriteAtlas(sprite) : -1;
    if (atlasIndex < 0)
        return loaded;
    AtlasRecord* atlas = m_context.m_atlases->GetAtlas(atlasIndex, true);
    const SpriteRecord* record = m_context.m_tables->GetSprite(sprite);
    const std::string name = record ? std::string(record->name, strnlen(record->name, sizeof(record->name))) : "";
    if (!atlas || !atlas->m_cluster) {
        printMessage(MessageError, "Sprite %d (%s) cannot be made: its atlas %s is not loaded\n", sprite,
                     name.c_str(), atlas ? atlas->m_name : "(none)");
        if (m_context.m_requestQuit)
            m_context.m_requestQuit();
        delete loaded;
        m_sprites[slot] = nullptr;
        return nullptr;
    }
    ++atlas->m_useCount;
    if (record)
        FindSpriteFrames(*atlas->m_cluster, name.c_str(), *loaded);
    loaded->m_spriteIndex = sprite;
    loaded->m_record = record;
    loaded->m_texture = atlas->m_texture;
    loaded->m_atlas = atlas;
    return loaded;
}

// Short names are sub-texture names without their leading "." and "/", without a folder ending
// in "Sprites" and without the frame number after the last "_": "/Sprites/Door_0" is "Door".
bool SpriteManager::FindSpriteFrames(const PCluster& atlas, const char* name, LoadedSprite& sprite)
{
    using namespace Vudad::PSprite;
    const std::string wanted = std::string("Sprites/") + name;
    for (PClusterObjectIterator it(atlas, getClassDescriptor<PSpriteAnimationInfo>()); it.getObject(); it.next()) {
        auto* animation = static_cast<PSpriteAnimationInfo*>(it.getObject());
        const char* text = animation->m_name.c_str();
        if (!text)
            continue;
        if (*text == '/')
            ++text;
        if (wanted != text)
            continue;
        const PTextureAtlasInfo* info = animation->m_textureAtlasInfo;
        if (info && animation->getSubTextureCount() > 0 &&
            animation->m_subTextureIDs.m_els[0] < info->m_subTextures.getCount()) {
            sprite.m_firstFrame = &info->m_subTextures.m_els[animation->m_subTextureIDs.m_els[0]];
            sprite.m_animation = animation;
            return true;
        }
        break;
    }
    PClusterObjectIterator first(atlas, getClassDescriptor<PTextureAtlasInfo>());
    const auto* info = static_cast<const PTextureAtlasInfo*>(first.getObject());
    if (!info)
        return false;
    for (uint32_t i = 0; i < info->m_subTextures.getCount(); ++i) {
        const char* text = info->m_subTextures.m_els[i].m_name.c_str();
        std::string_view shortName = text ? text : "";
        while (!shortName.empty() && (shortName.front() == '.' || shortName.front() == '/'))
            shortName.remove_prefix(1);
        const size_t folder = shortName.find("Sprites");
        if (folder != std::string_view::npos)
            shortName.remove_prefix(std::min(shortName.size(), folder + 8));
        const size_t number = shortName.rfind('_');
        if (number != std::string_view::npos)
            shortName = shortName.substr(0, number);
        if (shortName == name) {
            sprite.m_firstFrame = &info->m_subTextures.m_els[i];
            return true;
        }
    }
    return false;
}

void SpriteManager::ReleaseSprite(int32_t sprite)
{
    const int32_t slot = slotOf(sprite);
    if (slot >= 0 && slot < kSlotCount && m_sprites[slot])
        releaseSlot(slot);
}

void SpriteManager::releaseSlot(int32_t slot)
{
    LoadedSprite* sprite = m_sprites[slot];
    if (--sprite->m_refCount > 0)
        return;
    if (slot >= kStaticSlots) {
        if (std::find(m_pendingRemoval.begin(), m_pendingRemoval.end(), slot) == m_pendingRemoval.end())
            m_pendingRemoval.push_back(slot);
        return;
    }
    if (sprite->m_atlas && sprite->m_atlas->m_useCount > 0)
        --sprite->m_atlas->m_useCount;
    delete sprite;
    m_sprites[slot] = nullptr;
}

int32_t SpriteManager::FrameCountOf(const LoadedSprite* sprite)
{
    if (!sprite || !sprite->m_firstFrame)
        return 0;
    return sprite->m_animation ? static_cast<int32_t>(sprite->m_animation->getSubTextureCount()) : 1;
}

void SpriteManager::DrawSpriteExt(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale,
                                  double yscale, double rot, const gml::GMLColor& col, double alpha)
{
    draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, rot, col, alpha);
}

void SpriteManager::ReleaseUnreferenced()
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (m_sprites[slot] && m_sprites[slot]->m_refCount == 1)
            releaseSlot(slot);
    }
}

void SpriteManager::QueueAllDynamicForRemoval()
{
    m_pendingRemoval.clear();
    for (int32_t slot = kStaticSlots; slot < kSlotCount; ++slot) {
        if (m_sprites[slot])
            m_pendingRemoval.push_back(slot);
    }
}

void SpriteManager::RemovePendingDynamic()
{
    for (int32_t index : m_pendingRemoval)
        removeDynamic(index);
    m_pendingRemoval.clear();
}

void SpriteManager::removeDynamic(int32_t index)
{
    if (!m_sprites[index])
        return;
    printMessage(MessageInfo, "Removing dynamic sprite %i\n", index);
    const auto texture = m_dynamicTextures.find(index);
    if (texture != m_dynamicTextures.end()) {
        m_cluster.deleteObject(texture->second);
        m_dynamicTextures.erase(texture);
    }
    delete m_sprites[index];
    m_sprites[index] = nullptr;
}

SpriteQuad* SpriteManager::beginQuad(PTexture2D* texture)
{
    // A full batch goes out first: the next quad starts a new one. On the ring it is only staged,
    // so that the next batch of the same texture joins its draw.
    if (m_quadCount >= kQuadCapacity) {
        if (ringReady())
            stageBatch();
        else
            Flush();
    }
    if (texture != m_currentTexture) {
        Flush();
        if (m_textureParameter)
            setMaterialTexture(m_mesh.material(), m_textureParameter, texture, GetSamplerState());
        m_currentTexture = texture;
    }
    SpriteQuad& quad = m_quads[m_quadCount];
    quad.m_originX = 0.0f;
    quad.m_originY = 0.0f;
    quad.m_sine = 0.0f;
    quad.m_cosine = 1.0f;
    quad.m_angle = 0.0f;
    quad.m_depth = m_depthStack.back();
    return &quad;
}

SpriteQuad* SpriteManager::BeginSpriteQuad(const LoadedSprite* sprite)
{
    if (!sprite || !sprite->m_texture)
        return nullptr; // an empty record draws nothing
    SpriteQuad* quad = beginQuad(sprite->m_texture);
    if (sprite->m_record) {
        quad->m_originX = static_cast<float>(sprite->m_record->xOrigin);
        quad->m_originY = static_cast<float>(sprite->m_record->yOrigin);
    }
    return quad;
}

SpriteQuad* SpriteManager::BeginBackgroundQuad(int32_t background)
{
    if (!m_context.m_tables || !m_context.m_tables->BackgroundExists(background) || !m_context.m_atlases)
        return nullptr;
    const BackgroundRegion* region = m_context.m_atlases->GetBackgroundRegion(background, true);
    if (!region || region->m_atlasIndex < 0 || !region->m_atlas || !region->m_atlas->m_texture)
        return nullptr;
    SpriteQuad* quad = beginQuad(region->m_atlas->m_texture);
    quad->m_u = region->m_u;
    quad->m_v = region->m_v;
    quad->m_du = region->m_du;
    quad->m_dv = region->m_dv;
    return quad;
}

SpriteQuad* SpriteManager::BeginSurfaceQuad(int32_t surface)
{
    const SurfaceSlot* slot = m_context.m_surfaces ? m_context.m_surfaces->GetSurfaceSlot(surface) : nullptr;
    if (!slot || !slot->m_texture)
        return nullptr; // a free slot has no texture to draw
    SpriteQuad* quad = beginQuad(slot->m_texture);
    quad->m_u = 0.0f;
    quad->m_v = 0.0f;
    quad->m_du = 1.0f;
    quad->m_dv = 1.0f;
    return quad;
}

void SpriteManager::SetQuadPosition(float x, float y)
{
    SpriteQuad& quad = CurrentQuad();
    quad.m_x = x;
    quad.m_y = -y;
}

void SpriteManager::SetQuadFrame(const LoadedSprite* sprite, int32_t imageIndex)
{
    if (!sprite || !sprite->m_firstFrame)
        return;
    const PSprite::PSubTextureInfo* frame = sprite->m_firstFrame;
    if (const PSprite::PSpriteAnimationInfo* animation = sprite->m_animation) {
        const uint32_t count = animation->getSubTextureCount();
        const PSprite::PTextureAtlasInfo* info = animation->m_textureAtlasInfo;
        if (count > 0 && info) {
            const uint32_t magnitude = imageIndex < 0 ? 0u - uint32_t(imageIndex) : uint32_t(imageIndex);
            const uint32_t id = animation->m_subTextureIDs.m_els[magnitude % count];
            // A frame past the atlas's rectangles draws the first frame.
            if (id < info->m_subTextures.getCount())
                frame = &info->m_subTextures.m_els[id];
        }
    }
    SpriteQuad& quad = CurrentQuad();
    quad.m_u = frame->m_uOrigin;
    quad.m_v = frame->m_vOrigin;
    quad.m_du = frame->m_textureSizeX;
    quad.m_dv = frame->m_textureSizeY;
}

void SpriteManager::SetQuadBackgroundPart(int32_t background, float left, float top, float width, float height)
{
    const BackgroundRegion* region =
        m_context.m_atlases ? m_context.m_atlases->GetBackgroundRegion(background, true) : nullptr;
    if (!region)
        return;
    SpriteQuad& quad = CurrentQuad();
    quad.m_u = region->m_u + left * region->m_uPerPixel;
    // v counts up from the background's bottom row (atlases are stored bottom row first, as a
    // quad's top takes v + dv), while top counts down from its top row.
    quad.m_v = region->m_v + region->m_dv - (top + height) * region->m_vPerPixel;
    quad.m_du = width * region->m_uPerPixel;
    quad.m_dv = height * region->m_vPerPixel;
}

// The angle is reduced and turned into radians in single precision, then quantised to the sine
// table's 4096ths of a turn; the cosine's index is truncated after the quarter turn is added.
void SpriteManager::SetQuadRotation(double degrees)
{
    // The table index of an angle that is not finite would be no integer.
    if (!std::isfinite(degrees))
        degrees = 0.0;
    const float reduced = static_cast<float>(std::fmod(degrees, 360.0));
    const float radians = static_cast<float>(reduced * 0.01745329238474369);
    const double turns = radians * 4096.0 * 0.15915494309189535;
    SpriteQuad& quad = CurrentQuad();
    quad.m_angle = radians;
    quad.m_sine = static_cast<float>(gml::SineLookupTable::sine(static_cast<int32_t>(std::trunc(turns))));
    quad.m_cosine = static_cast<float>(gml::SineLookupTable::sine(static_cast<int32_t>(std::trunc(turns + 1024.0))));
}

void SpriteManager::SetQuadColor(float red, float green, float blue, float alpha)
{
    for (float* colour : CurrentQuad().m_colors) {
        colour[0] = red;
        colour[1] = green;
        colour[2] = blue;
        colour[3] = alpha;
    }
}

void SpriteManager::SetQuadCorners(const float colors[4][4])
{
    std::memcpy(CurrentQuad().m_colors, colors, sizeof(CurrentQuad().m_colors));
}

void SpriteManager::CommitQuad()
{
    VUDAD_ASSERT(m_quadCount < kQuadCapacity);
    m_quads[m_quadCount].m_depth = m_depthStack.back();
    ++m_quadCount;
}

namespace {

// The six indices of quads first..end-1, for quad k 4k, 4k+1, 4k+2, 4k+2, 4k+1, 4k+3, into out.
template <typename Index> void writeQuadIndices(uint32_t first, uint32_t end, Index* out)
{
    for (uint32_t k = first; k < end; ++k) {
        const Index corner = static_cast<Index>(4 * k);
        const Index pattern[6] = {corner, Index(corner + 1), Index(corner + 2),
                                  Index(corner + 2), Index(corner + 1), Index(corner + 3)};
        std::memcpy(out + size_t(k - first) * 6, pattern, sizeof(pattern));
    }
}

} // namespace

void SpriteManager::growIndexPattern(uint32_t quads)
{
    const uint32_t have = static_cast<uint32_t>(m_indexPattern.size() / 6);
    if (quads <= have)
        return;
    m_indexPattern.resize(size_t(quads) * 6);
    writeQuadIndices(have, quads, &m_indexPattern[size_t(have) * 6]);
}

const uint16_t* SpriteManager::GetQuadIndices(uint32_t quads)
{
    VUDAD_ASSERT(quads <= kQuadPatternLimit);
    growIndexPattern(quads);
    return m_indexPattern.data();
}

PMeshSegment* SpriteManager::takeSegment(uint32_t* index)
{
    // Past the last segment of the half the frame reuses its own from the first: the render
    // thread runs uploads and draws in the order recorded, so a reused segment is never read
    // with data of a later flush.
    if (m_flushIndex == kQuadCapacity && !m_segmentWrapLogged) {
        printMessage(MessageWarning, "SpriteManager: more than %u flushes in a frame; segments are reused\n",
                     kQuadCapacity);
        m_segmentWrapLogged = true;
    }
    *index = m_frameHalfBase + m_flushIndex % kQuadCapacity;
    ++m_flushIndex;
    PMeshSegment& segment = m_segments[*index];
    // A segment gets its vertex layout when first used: making all of them at once would keep the
    // loading thread a long while.
    if (segment.m_vertexData.getCount() == 0) {
        segment.m_primitiveType = kPrimitiveTriangles;
        if (segment.m_vertexData.resize(1) != Result::Ok)
            return nullptr;
        describeVertexStreams(segment.m_vertexData.m_els[0], sizeof(SpriteVertex),
                              {{"Vertex", kVertexFloat3, 0}, {"ST", kVertexFloat2, 12}, {"Color", kVertexUByte4, 20}});
    }
    return &segment;
}

// Only with a GL device whose extensions are loaded: a renderer that merely records (tests) keeps
// uploading, and so does a device without persistent buffers.
bool SpriteManager::ringReady()
{
    if (m_ringState != RingState::Untried)
        return m_ringState == RingState::Ready;
    m_ringState = RingState::Unavailable;
    if (!m_segments || !m_context.m_renderer || !PRendering::getRenderDeviceHooks() ||
        !PRendering::g_glExtensionsLoaded)
        return false;
    PRenderContextLock lock;
    if (m_ring.create() != Result::Ok)
        return false;
    m_quadIndices.m_type = PGeometry::PIndexDataBlockGL::kIndexType32;
    m_quadIndices.m_dataSize = kQuadsPerDraw * 6 * sizeof(uint32_t);
    PGeometry::PBufferMapping mapping;
    if (m_quadIndices.createBuffers() != Result::Ok || m_quadIndices.mapBuffer(0, &mapping) != Result::Ok) {
        m_quadIndices.deleteBuffers();
        m_ring.destroy();
        return false;
    }
    writeQuadIndices(0, kQuadsPerDraw, reinterpret_cast<uint32_t*>(mapping.m_data));
    m_quadIndices.unmapBuffer(0);
    m_ring.nextFrame(*m_context.m_renderer);
    m_ringState = RingState::Ready;
    return true;
}

// A segment's blocks name the ring and the quad indices, or buffers of their own that the render
// thread makes. A segment moves between the two only when a frame's region ran full; its own
// buffers then go first (the segment's last draw, a frame half ago, has executed by then).
void SpriteManager::useSegmentBuffers(uint32_t index, SegmentBuffers kind)
{
    SegmentBuffers& current = m_segmentBuffers[index];
    if (current == kind)
        return;
    PMeshSegment& segment = m_segments[index];
    PGeometry::PDataBlockGL& vertexBlock = segment.m_vertexData.m_els[0];
    PGeometry::PIndexDataBlockGL& indexBlock = segment.m_indexData;
    if (current == SegmentBuffers::Own) {
        vertexBlock.destroy();
        indexBlock.destroy();
    } else if (current == SegmentBuffers::Ring) {
        vertexBlock.m_createdFlags = 0;
        vertexBlock.buffer(0).m_glName = 0;
        vertexBlock.bufferOffset() = 0;
        indexBlock.m_createdFlags = 0;
        indexBlock.buffer(0).m_glName = 0;
    }
    if (kind == SegmentBuffers::Own) {
        indexBlock.m_type = PGeometry::PIndexDataBlockGL::kDefaultIndexType;
        m_context.m_renderer->createVertexBuffer(&vertexBlock);
        m_context.m_renderer->createIndexBuffer(&indexBlock);
    } else {
        indexBlock.m_type = m_quadIndices.m_type;
        indexBlock.shareBuffer(m_quadIndices.buffer(0).m_glName, 0);
    }
    current = kind;
}

void SpriteManager::stageBatch()
{
    const uint32_t quads = m_quadCount;
    if (quads == 0)
        return;
    if (m_stagedQuads + quads > kQuadsPerDraw)
        drawStaged();
    uint32_t offset = 0;
    const uint32_t bytes = quads * 4 * sizeof(SpriteVertex);
    auto* vertices = reinterpret_cast<SpriteVertex*>(m_ring.allocate(bytes, &offset));
    // A full region grows with the quads staged in it carried over, so they still go out in one draw.
    if (!vertices && m_ring.grow(*m_context.m_renderer, bytes, m_stagedOffset,
                                 m_stagedQuads * 4 * sizeof(SpriteVertex), &m_stagedOffset))
        vertices = reinterpret_cast<SpriteVertex*>(m_ring.allocate(bytes, &offset));
    if (!vertices) {
        drawStaged();
        uploadBatch();
        return;
    }
    // A batch left waiting over a frame's start lies in another region: it is drawn on its own.
    if (m_stagedQuads > 0 && offset != m_stagedOffset + m_stagedQuads * 4 * sizeof(SpriteVertex))
        drawStaged();
    m_quadCount = 0;
    if (m_context.m_ensureTargetApplied)
        m_context.m_ensureTargetApplied();
    if (m_stagedQuads == 0) {
        if (!takeSegment(&m_stagedSegment))
            return;
        m_stagedOffset = offset;
    } else {
        ++m_flushIndex; // a logical flush of its own, drawn with the staged ones
    }
    for (uint32_t k = 0; k < quads; ++k)
        buildQuadVertices(m_quads[k], vertices + 4 * k);
    m_stagedQuads += quads;
}

void SpriteManager::drawStaged()
{
    const uint32_t quads = m_stagedQuads;
    if (quads == 0)
        return;
    m_stagedQuads = 0;
    if (m_context.m_ensureTargetApplied)
        m_context.m_ensureTargetApplied();
    useSegmentBuffers(m_stagedSegment, SegmentBuffers::Ring);
    PMeshSegment& segment = m_segments[m_stagedSegment];
    PGeometry::PDataBlockGL& vertexBlock = segment.m_vertexData.m_els[0];
    // The render thread reads the place and counts when it runs the draw. The segment's last draw,
    // a frame half ago, has normally run; else it is handed over (frames that were not presented
    // may still hold it in the open batch, and so does a frame past its last segment) and waited for.
    if (PRendering::readBusyCount(*vertexBlock.busyCountOf(0)) > 0) {
        m_context.m_renderer->submit();
        vertexBlock.waitUntilIdle();
    }
    vertexBlock.shareBuffer(m_ring.glName(), m_stagedOffset);
    vertexBlock.m_elementCount = quads * 4;
    PGeometry::PIndexDataBlockGL& indexBlock = segment.m_indexData;
    indexBlock.m_elementCount = quads * 6;
    indexBlock.m_minimumIndex = 0;
    indexBlock.m_maximumIndex = quads * 4 - 1;
    m_mesh.draw(*m_context.m_renderer, segment);
}

void SpriteManager::uploadBatch()
{
    const uint32_t quads = m_quadCount;
    m_quadCount = 0;
    if (m_context.m_ensureTargetApplied)
        m_context.m_ensureTargetApplied();
    if (!m_segments || !m_context.m_renderer || !m_context.m_vram)
        return;
    uint32_t index = 0;
    PMeshSegment* segment = takeSegment(&index);
    if (!segment)
        return;
    PGeometry::PDataBlockGL& vertexBlock = segment->m_vertexData.m_els[0];
    PGeometry::PIndexDataBlockGL& indexBlock = segment->m_indexData;
    const uint32_t vertexBytes = quads * 4 * sizeof(SpriteVertex);
    const uint32_t indexBytes = quads * 6 * sizeof(uint16_t);
    void* vertices = m_context.m_vram->allocate(vertexBytes);
    void* indices = vertices ? m_context.m_vram->allocate(indexBytes) : nullptr;
    if (!indices)
        return; // the allocator has logged; the batch is dropped
    vertexBlock.m_elementCount = quads * 4;
    indexBlock.m_elementCount = quads * 6;
    indexBlock.m_minimumIndex = 0;
    indexBlock.m_maximumIndex = quads * 4 - 1;
    auto* out = static_cast<SpriteVertex*>(vertices);
    for (uint32_t k = 0; k < quads; ++k)
        buildQuadVertices(m_quads[k], out + 4 * k);
    growIndexPattern(quads);
    std::memcpy(indices, m_indexPattern.data(), indexBytes);

    PRendering::PRenderer& renderer = *m_context.m_renderer;
    useSegmentBuffers(index, SegmentBuffers::Own);
    renderer.updateVertexBuffer(&vertexBlock, &vertices, vertexBytes);
    renderer.updateIndexBuffer(&indexBlock, &indices, indexBytes);
    m_mesh.draw(renderer, *segment);
}

void SpriteManager::Flush()
{
    if (m_quadCount == 0 && m_stagedQuads == 0)
        return;
    if (ringReady()) {
        stageBatch();
        drawStaged();
    } else {
        uploadBatch();
    }
}

void SpriteManager::SwapFrame()
{
    if (m_ringState == RingState::Ready)
        m_ring.nextFrame(*m_context.m_renderer);
    m_frameHalfBase = kQuadCapacity - m_frameHalfBase;
    m_flushIndex = 0;
    m_currentTexture = nullptr;
}

} // namespace shell
