#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "app/drawing/shell_drawing.h"
#include "engine/core/cluster.h"
#include "engine/platform/result.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/stream_ring_gl.h"
#include "gml/instance_record.h"

struct SpriteRecord;
class GMKDataManager;

namespace Vudad::PRendering {
class VRAMAllocator;
}

namespace Vudad::PSprite {
class PSpriteAnimationInfo;
class PSubTextureInfo;
} // namespace Vudad::PSprite

namespace shell {

struct AtlasRecord;
class AtlasManager;
class ClusterManager;
class SurfaceManager;

// One sprite in use: its table record and where its frames lie in its atlas. A record without
// atlas (index -1, no texture) draws nothing.
struct LoadedSprite
{
    int32_t m_refCount = 1; // the table's own reference
    int32_t m_spriteIndex = -1;
    const SpriteRecord* m_record = nullptr;
    const Vudad::PSprite::PSubTextureInfo* m_firstFrame = nullptr;
    const Vudad::PSprite::PSpriteAnimationInfo* m_animation = nullptr; // null: a plain sub-texture
    Vudad::PRendering::PTexture2D* m_texture = nullptr;
    AtlasRecord* m_atlas = nullptr;
};

// A textured quad being built or waiting in the batch. Corners in the order top-left,
// bottom-left, top-right, bottom-right; y is the engine's (upwards).
struct SpriteQuad
{
    float m_colors[4][4];
    float m_originX;
    float m_originY;
    float m_x;
    float m_y;
    float m_sine;
    float m_cosine;
    float m_u;
    float m_v;
    float m_du;
    float m_dv;
    float m_width;
    float m_height;
    float m_depth;
    float m_angle; // radians
};

// A flushed vertex: position, texture coordinate, colour (24 bytes).
// The colour as four normalised bytes: what a channel of an 8-bit target keeps of a float colour
// anyway, and a third less for the rasteriser to read per vertex.
struct SpriteVertex
{
    float m_position[3];
    float m_st[2];
    uint8_t m_color[4];
};
static_assert(sizeof(SpriteVertex) == 24);

// The four vertices of a quad, top-left, bottom-left, top-right, bottom-right. Each colour channel
// is clamped to 0..1 and rounded to the nearest of 256 steps, as GL rounds a float into an 8-bit
// channel.
void buildQuadVertices(const SpriteQuad& quad, SpriteVertex vertices[4]);

// What the sprite manager draws with, installed by the application: the renderer, the per-frame
// vertex memory, the clusters and tables, and the render-target step before a draw.
struct SpriteManagerContext
{
    Vudad::PRendering::PRenderer* m_renderer = nullptr;
    Vudad::PRendering::VRAMAllocator* m_vram = nullptr;
    AtlasManager* m_atlases = nullptr;
    const GMKDataManager* m_tables = nullptr;
    SurfaceManager* m_surfaces = nullptr;
    ClusterManager* m_clusters = nullptr; // for the material of "Shaders/Sprite.cgfx"
    void (*m_ensureTargetApplied)() = nullptr;
    void (*m_requestQuit)() = nullptr;
};

// Every textured quad of the game: the sprites of the sprite table made drawable from their
// atlases, and one batch of quads sent to the renderer as one indexed mesh whenever the texture
// changes, other drawing starts, or the frame ends. Main thread (made by the loading thread).
//
// Where the GL device offers it, a batch's vertices are written straight into a stream ring and
// drawn with one static buffer of 32-bit quad indices; a full batch then only stages its quads,
// and the batches of one texture staged back to back go out in one draw (up to a whole frame's
// region of the ring) at the next flush. Without it each batch is uploaded through the renderer.
class SpriteManager : public gml::ISpriteManager
{
public:
    static constexpr int32_t kStaticSlots = 844;
    static constexpr int32_t kSlotCount = 876;
    static constexpr uint32_t kQuadCapacity = 2048;
    static constexpr uint32_t kSegmentCount = 4096;
    static constexpr float kDefaultDepth = -4.0f;
    static constexpr uint32_t kQuadPatternLimit = 16384;  // the reach of 16-bit indices
    // A frame's vertices on the ring: at most 21,845 quads, a frame of 20,000 in one draw; the
    // regions start at 2,730 quads and grow as frames fill them.
    static constexpr uint32_t kRingRegionBytes = 1u << 21;
    static constexpr uint32_t kFirstRingRegionBytes = 1u << 18;
    // A staged draw lies in one region, so no draw takes more quads than a region holds.
    static constexpr uint32_t kQuadsPerDraw = kRingRegionBytes / (4 * sizeof(SpriteVertex));

    explicit SpriteManager(const SpriteManagerContext& context);
    ~SpriteManager() override;
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // The sprite, made on first use of a static slot; with addRef one more reference. Null for a
    // slot outside 0..875 (a negative index, a sprite the tables lack), an empty dynamic slot, or
    // a sprite whose atlas cannot be loaded (the game is asked to quit, with a line naming both).
    LoadedSprite* GetSprite(int32_t sprite, bool addRef) override;
    // One reference less; at 0 a static sprite is freed (its atlas used once less), a dynamic one
    // queued for removal.
    void ReleaseSprite(int32_t sprite) override;
    int32_t SpriteIndexOf(const LoadedSprite* sprite) override { return sprite ? sprite->m_spriteIndex : -1; }
    // The animation's frames, 1 for a plain sub-texture, 0 without frames.
    int32_t FrameCountOf(const LoadedSprite* sprite) override;
    void DrawSpriteExt(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale,
                       double yscale, double rot, const gml::GMLColor& col, double alpha) override;
    // Frees every loaded sprite that only the table holds.
    void ReleaseUnreferenced();
    // Finds the first frame (and the animation, when there is one) of the sprite named name in
    // the atlas cluster; false when it has none.
    static bool FindSpriteFrames(const Vudad::PCluster& atlas, const char* name, LoadedSprite& sprite);

    // Quad building: a starter, the setters, the caller's size, then CommitQuad. A starter that
    // draws nothing (no sprite, no texture) returns null and the quad is not to be committed.
    SpriteQuad* BeginSpriteQuad(const LoadedSprite* sprite);
    SpriteQuad* BeginBackgroundQuad(int32_t background);
    SpriteQuad* BeginSurfaceQuad(int32_t surface);
    void SetQuadPosition(float x, float y);
    void SetQuadFrame(const LoadedSprite* sprite, int32_t imageIndex);
    void SetQuadBackgroundPart(int32_t background, float left, float top, float width, float height);
    // Angle in degrees, counter-clockwise, by the sine table; an angle that is not finite counts as 0.
    void SetQuadRotation(double degrees);
    void SetQuadColor(float red, float green, float blue, float alpha);
    // Colours in the order top-left, bottom-left, top-right, bottom-right.
    void SetQuadCorners(const float colors[4][4]);
    SpriteQuad& CurrentQuad() { return m_quads[m_quadCount]; }
    void CommitQuad();

    // Draws the waiting quads (with those staged before them) as one mesh; nothing when none wait.
    void Flush();
    // At the start of each frame: the other half of the segments, no texture bound.
    void SwapFrame();
    void QueueAllDynamicForRemoval();
    void RemovePendingDynamic();

    float GetDepth() const { return m_depthStack.back(); }
    // The quad list's indices of the first quads quads: for quad k, 4k, 4k+1, 4k+2, 4k+2, 4k+1,
    // 4k+3 (at most kQuadPatternLimit quads).
    const uint16_t* GetQuadIndices(uint32_t quads);
    uint32_t GetQuadCount() const { return m_quadCount; }
    uint32_t GetFlushIndex() const { return m_flushIndex; }
    const SpriteQuad& GetQuad(uint32_t index) const { return m_quads[index]; }
    Vudad::PRendering::PTexture2D* GetCurrentTexture() const { return m_currentTexture; }
    Vudad::PGeometry::PMeshSegment* GetSegment(uint32_t index) const;
    Vudad::PRendering::PSamplerState* GetSamplerState();

private:
    int32_t slotOf(int32_t sprite) const;
    LoadedSprite* makeSprite(int32_t sprite, int32_t slot);
    // One reference less on a filled slot; at 0 a static sprite goes, a dynamic one is queued.
    void releaseSlot(int32_t slot);
    void removeDynamic(int32_t index);
    // Flushes when the texture changes, then binds it; the quad at the count with origin 0 and
    // no rotation, at the depth-stack top.
    SpriteQuad* beginQuad(Vudad::PRendering::PTexture2D* texture);
    void growIndexPattern(uint32_t quads);
    // The segment of the next flush of this frame (its vertex layout made on first use), counting
    // the flush; null when the segment cannot be laid out.
    Vudad::PGeometry::PMeshSegment* takeSegment(uint32_t* index);
    // The ring and the quad indices, made once when the GL device offers them; whether they are.
    bool ringReady();
    // The waiting quads onto the ring behind those staged, or uploaded on their own when the
    // frame's region is full.
    void stageBatch();
    void drawStaged();
    // The waiting quads uploaded through the renderer and drawn.
    void uploadBatch();
    // Which buffers a segment's blocks name: none yet, their own, or the ring and quad indices.
    enum class SegmentBuffers : uint8_t
    {
        None,
        Own,
        Ring
    };
    void useSegmentBuffers(uint32_t index, SegmentBuffers kind);

    SpriteManagerContext m_context;
    std::array<LoadedSprite*, kSlotCount> m_sprites{};
    std::deque<float> m_depthStack;
    Vudad::PCluster m_cluster;
    std::map<int32_t, Vudad::PRendering::PTexture2D*> m_dynamicTextures;
    std::vector<int32_t> m_pendingRemoval;
    std::unique_ptr<SpriteQuad[]> m_quads;
    uint32_t m_quadCount = 0;
    Vudad::PGeometry::PMeshSegment* m_segments = nullptr; // kSegmentCount, in m_cluster
    std::vector<SegmentBuffers> m_segmentBuffers;
    uint32_t m_frameHalfBase = 0;
    uint32_t m_flushIndex = 0;
    bool m_segmentWrapLogged = false;
    ShellMesh m_mesh; // in m_cluster
    const Vudad::PRendering::PShaderParameterDefinition* m_textureParameter = nullptr;
    Vudad::PRendering::PSamplerState* m_sampler = nullptr; // in m_cluster
    Vudad::PRendering::PTexture2D* m_currentTexture = nullptr;
    std::vector<uint16_t> m_indexPattern;
    enum class RingState : uint8_t
    {
        Untried,
        Ready,
        Unavailable
    } m_ringState = RingState::Untried;
    Vudad::PRendering::PStreamRingGL m_ring{kFirstRingRegionBytes, kRingRegionBytes};
    Vudad::PGeometry::PIndexDataBlockGL m_quadIndices; // kQuadsPerDraw quads' 32-bit indices, on the device
    // Quads staged on the ring and not yet drawn: how many, where they start, and the segment
    // that draws them.
    uint32_t m_stagedQuads = 0;
    uint32_t m_stagedOffset = 0;
    uint32_t m_stagedSegment = 0;
};

} // namespace shell
