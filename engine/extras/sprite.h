#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/extras/mesh.h"
#include "engine/platform/result.h"
#include "engine/rendering/gl/sampler_state_gl.h"

namespace Vudad {
class PCluster;
class PWorldMatrix;
} // namespace Vudad

namespace Vudad::PRendering {
class PMaterial;
class PMeshInstance;
class PTexture2D;
} // namespace Vudad::PRendering

// Sprite descriptions (texture atlases and animations over them) and sprite collections.
namespace Vudad::PSprite {

// In each description class the first word is no member: construction leaves it, copies carry
// it, nothing reads it.

// A rectangle of an atlas texture in fractions of its width (u, X) and height (v, Y).
class PSubTextureInfo : public PBase
{
public:
    uint32_t m_reserved;
    PString m_name;
    float m_uOrigin = 0.0f;
    float m_vOrigin = 0.0f;
    float m_textureSizeX = 1.0f;
    float m_textureSizeY = 1.0f;
};

// One texture and the rectangles cut from it. The texture belongs to its cluster.
class PTextureAtlasInfo : public PBase
{
public:
    uint32_t m_reserved;
    PRendering::PTexture2D* m_texture = nullptr;
    PArray<PSubTextureInfo, 4> m_subTextures;
};

// A named animation: its frames in order, as indices into its atlas's rectangles.
class PSpriteAnimationInfo : public PBase
{
public:
    // Appends the id (not checked against the atlas; repeats allowed): the list grows by exactly
    // one. 0, or 13 with the list unchanged.
    PResult addSubTextureID(uint32_t id);
    // A null text gives an empty name; a failed copy keeps the old name.
    void setName(const char* text);
    uint32_t getSubTextureCount() const { return m_subTextureIDs.getCount(); }

    uint32_t m_reserved;
    PString m_name;
    PTextureAtlasInfo* m_textureAtlasInfo = nullptr;
    PArray<uint32_t, 4> m_subTextureIDs;
};

// One sprite as the collection keeps it and uploads it: 52 bytes, the first not a member.
class PSpriteAttributes : public PBase
{
public:
    // Every member back to its default; the first word stays.
    void resetMembers();

    uint32_t m_reserved;
    float m_posX = 0.0f; // centre
    float m_posY = 0.0f;
    float m_sinPhi = 0.0f;
    float m_cosPhi = 1.0f;
    float m_uOrigin = 0.0f; // texture rectangle, fractions of the texture
    float m_vOrigin = 0.0f;
    float m_textureSizeX = 1.0f;
    float m_textureSizeY = 1.0f;
    float m_spriteSizeX = 100.0f;
    float m_spriteSizeY = 100.0f;
    float m_depth = -10.0f; // the upload's sort key
    float m_phi = 0.0f;     // radians
};
static_assert(sizeof(PSpriteAttributes) == 52);

// Sprite depth order: -1 when a's depth is less than b's, 1 when greater, 0 otherwise (equal,
// or either NaN). Over two PSpriteAttributes records, in the form qsort takes.
int compareSpriteDepth(const void* a, const void* b);

// Up to m_maxSpriteCount (N) sprites handed to the GPU as one block of per-instance records: the
// first vertex block of m_instanceSegment. Sprites are named by stable ids 0 to N - 1; the live
// records fill slots 0 to C - 1 of m_spriteStorage, m_indexMap takes an id to its slot and
// m_reverseIndexMap a slot to its id. Free ids form a list threaded through m_indexMap from
// m_nextAvailableSpriteID, the latest freed first. Editing happens between map and unmap.
//
// Setting a collection up is its owner's work: N entries in each of the three arrays, the free
// list (removeAllSprites), an instance block with room for N records, the atlas texture. Every
// operation checks what it relies on and refuses rather than reach past it.
class PSpriteCollection : public PBase
{
public:
    PSpriteCollection() = default;
    // Every member, the arrays into new storage; the copy takes neither the mesh instance nor
    // the second object (nor their cluster), which the source alone removes, nor the sampler's
    // GL object, which the source alone deletes.
    PSpriteCollection(const PSpriteCollection& other);
    // As the copy; the target keeps its own mesh instance, second object, cluster and sampler.
    PSpriteCollection& operator=(const PSpriteCollection& other);
    // Removes the mesh instance and then the second object from the cluster.
    ~PSpriteCollection();

    // The setters: 9 while not mapped; 5 for an id that is not live (see isInCollection);
    // else 0. The pixel setters also give 5 without an atlas texture or for one
    // of zero size.
    PResult setPosition(uint32_t id, float x, float y);
    PResult setRotation(uint32_t id, float angle);
    PResult setSpriteSize(uint32_t id, float width, float height);
    PResult setDepth(uint32_t id, float depth);
    PResult setSpriteTextureSize(uint32_t id, uint32_t width, uint32_t height);
    PResult setSpriteTextureOrigin(uint32_t id, uint32_t u, uint32_t v);
    PResult setSpriteTextureSizeNormalized(uint32_t id, float width, float height);
    PResult setSpriteTextureOriginNormalized(uint32_t id, float u, float v);
    PResult setSpriteAttributes(uint32_t id, PSpriteAttributes& attributes);
    uint32_t getMaxSpriteCount() const { return m_maxSpriteCount; }
    uint32_t getCurrentSpriteCount() const { return m_currentSpriteCount; }
    // Re-creates the instance block's GPU buffers with count (at least 1) buffers, also for the
    // same count. The block's first failure unchanged; 5 without an instance block.
    PResult setBufferCount(uint32_t count);
    // Copies the C live records into the instance block's next buffer (sorted by depth when
    // m_sort is set; the CPU records keep their order), widens the mesh instance's bounds over
    // them (C > 0) and ends editing. 0 while not mapped. 5 without an instance block or with one
    // under C records: nothing written, still mapped; the block's failures likewise.
    PResult unmap();
    // Starts editing; a second map keeps the first. Always 0.
    PResult map();
    // Every id free (0, 1, ..., N - 1), C = 0; the records stay. Always 0.
    PResult removeAllSprites();
    // Moves the last record into the hole. 9 while not mapped, 5 for an id that is not live.
    PResult removeSprite(uint32_t id);
    // True only for a live id: below N, its slot below C and that slot naming it back.
    bool isInCollection(uint32_t id) const;
    // A new sprite with the default record: its id; -2 when the free-list head is 0x80000000
    // or more; -1 while full or not mapped, or when an array holds fewer than N entries.
    int32_t addSprite();

    PRendering::PMeshInstance* m_meshInstance = nullptr;
    bool m_sort = false;
    PCluster* m_cluster = nullptr;
    PGeometry::PMesh* m_mesh = nullptr;
    PBase* m_secondaryObject = nullptr; // another object of m_cluster
    PGeometry::PMaterialSet m_quadMaterialSet;
    uint32_t m_maxSpriteCount = 0;
    uint32_t m_currentSpriteCount = 0;
    PGeometry::PMeshSegment m_instanceSegment;
    PRendering::PTexture2D* m_textureAtlas = nullptr;
    PRendering::PSamplerState m_samplerState;
    PSpriteAttributes* m_sprites = nullptr; // m_spriteStorage's first record while mapped
    PRendering::PMaterial* m_material = nullptr;
    uint32_t m_nextAvailableSpriteID = 0;
    PArray<uint32_t, 4> m_indexMap;
    PArray<uint32_t, 4> m_reverseIndexMap;
    PArray<PSpriteAttributes, 4> m_spriteStorage;

private:
    bool arraysHoldEveryId() const;
    // The record of a live id, or null with the setters' refusal in result.
    PSpriteAttributes* liveRecord(uint32_t id, PResult& result);
    template <typename Write> PResult writeRecord(uint32_t id, Write write);
    template <typename Write> PResult writeInTexels(uint32_t id, uint32_t x, uint32_t y, Write write);
    PGeometry::PDataBlockGL* instanceBlock();
    void copyEditableMembers(const PSpriteCollection& other);
};

// An animation played on a collection at a placement. Nothing reads it.
class PSpriteAnimationInfoInstance : public PBase
{
public:
    PWorldMatrix* m_localToWorldMatrix = nullptr;
    PSpriteCollection* m_spriteCollection = nullptr;
    PSpriteAnimationInfo* m_spriteAnimInfo = nullptr;
    int32_t m_frame = -1;
    uint32_t m_spriteID = 0;
    float m_frameTime = 0.033f;
    double m_elapsedTime = 0.0;
    bool m_flipX = false;
    bool m_flipY = false;
};

} // namespace Vudad::PSprite

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteAttributes)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteCollection)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSubTextureInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PTextureAtlasInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteAnimationInfo)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PSprite::PSpriteAnimationInfoInstance)
