/*
 * Keeps a fixed-capacity set of sprite records in a CPU array and uploads them to a GL instance
 * block. Callers hold ids, not slots: one map leads from id to slot, the other back, and live
 * records stay packed in the slots below the current count. Free ids form a linked list through
 * the id map, which removeAllSprites builds and addSprite and removeSprite take from and give to.
 * Adding, removing and editing need map() first; unmap() then copies the records, optionally
 * sorted by depth, updates the mesh instance's bounds and ends the editing.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/cluster.h"
#include "engine/core/reflection.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/sampler_state_base.h"

namespace Vudad::PSprite {

namespace {

// What the setters, removeSprite and the upload answer while the collection is not mapped.
constexpr PResult kNotMapped = Result::UnknownError;
// Marks an entry of the reverse map whose slot holds no sprite; isInCollection relies on it
// matching no id below the maximum count.
constexpr uint32_t kNoSprite = 0xFFFFFFFF;
constexpr uint32_t kRecordSize = sizeof(PSpriteAttributes);

const PSpriteAttributes kDefaultRecord{};

} // namespace

// Copies the bytes from m_posX to the end of the object out of the default record, so whatever
// lies before m_posX is left alone. Members to be reset must therefore be declared from m_posX
// onwards and stay copyable byte by byte.
void PSpriteAttributes::resetMembers()
{
    std::memcpy(&m_posX, &kDefaultRecord.m_posX, sizeof(PSpriteAttributes) - offsetof(PSpriteAttributes, m_posX));
}

// A qsort callback giving ascending depth: depths 1 and 2 compare as -1, so the smaller one is
// uploaded first. Equal depths give 0, and qsort promises no order among those.
int compareSpriteDepth(const void* a, const void* b)
{
    const float first = static_cast<const PSpriteAttributes*>(a)->m_depth;
    const float second = static_cast<const PSpriteAttributes*>(b)->m_depth;
    if (first < second)
        return -1;
    return first > second ? 1 : 0;
}

PSpriteCollection::PSpriteCollection(const PSpriteCollection& other) : m_samplerState(other.m_samplerState)
{
    // The sampler object is the source's to delete; the copy makes its own when created.
    m_samplerState.m_samplerObject = 0;
    // Cleared together with the object name, so the copied state does not claim a sampler object
    // that it lacks.
    m_samplerState.m_flags &= ~uint32_t{PRendering::SamplerFlags::Created};
    copyEditableMembers(other);
}

// Unlike the copy constructor, assignment leaves this collection's sampler state as it was.
PSpriteCollection& PSpriteCollection::operator=(const PSpriteCollection& other)
{
    if (this != &other)
        copyEditableMembers(other);
    return *this;
}

// Shared by the copy constructor and assignment. The cluster, the mesh instance and the secondary
// object are left out, so a copy does not take over the scene objects that the source's destructor
// removes.
void PSpriteCollection::copyEditableMembers(const PSpriteCollection& other)
{
    m_sort = other.m_sort;
    m_mesh = other.m_mesh;
    m_quadMaterialSet = other.m_quadMaterialSet;
    m_maxSpriteCount = other.m_maxSpriteCount;
    m_currentSpriteCount = other.m_currentSpriteCount;
    m_instanceSegment = other.m_instanceSegment;
    m_textureAtlas = other.m_textureAtlas;
    m_material = other.m_material;
    m_nextAvailableSpriteID = other.m_nextAvailableSpriteID;
    m_indexMap = other.m_indexMap;
    m_reverseIndexMap = other.m_reverseIndexMap;
    // Has to come before m_sprites is set, because that pointer must refer to the array this
    // object holds after the copy.
    m_spriteStorage = other.m_spriteStorage;
    // A mapped copy edits its own records.
    m_sprites = other.m_sprites ? m_spriteStorage.m_els : nullptr;
}

// Takes the two scene objects out of the cluster that holds them; either may be null, and without
// a cluster there is nothing to remove.
PSpriteCollection::~PSpriteCollection()
{
    if (m_cluster) {
        if (m_meshInstance)
            m_cluster->removeObject(m_meshInstance);
        if (m_secondaryObject)
            m_cluster->removeObject(m_secondaryObject);
    }
}

// Checks that both maps and the storage reach the maximum count, since these are separate arrays
// whose sizes need not agree with that member. Callers can then index with any id or slot below
// the maximum.
bool PSpriteCollection::arraysHoldEveryId() const
{
    const uint32_t n = m_maxSpriteCount;
    return m_indexMap.getCount() >= n && m_reverseIndexMap.getCount() >= n && m_spriteStorage.getCount() >= n;
}

// The common gate for edits: returns the record behind an id, or null with the reason in result,
// which is written on every path. An unmapped collection is reported before a bad id. The pointer
// names a slot, so it goes stale once removeSprite moves records.
PSpriteAttributes* PSpriteCollection::liveRecord(uint32_t id, PResult& result)
{
    result = Result::InvalidArgument;
    if (!m_sprites) {
        result = kNotMapped;
        return nullptr;
    }
    if (!isInCollection(id))
        return nullptr;
    result = Result::Ok;
    return &m_sprites[m_indexMap.m_els[id]];
}

// Works whether or not the collection is mapped. Example with three sprites, ids 0 to 2: after
// removing 0 and then 1, the count is 1 and id 1's entry is the link 0, which is below the count.
// Slot 0 names id 2, however, so id 1 is rightly refused.
bool PSpriteCollection::isInCollection(uint32_t id) const
{
    if (id >= m_maxSpriteCount || !arraysHoldEveryId())
        return false;
    // A free id's entry is a free-list link that may well lie below the count: the slot must
    // name the id back.
    const uint32_t slot = m_indexMap.m_els[id];
    // The count is tested first, so a link equal to the maximum count, as found at the end of the
    // free list, never indexes the reverse map.
    return slot < m_currentSpriteCount && m_reverseIndexMap.m_els[slot] == id;
}

template <typename Write> PResult PSpriteCollection::writeRecord(uint32_t id, Write write)
{
    // Left unset here because liveRecord assigns it before returning; write runs only for a live
    // record.
    PResult result;
    if (PSpriteAttributes* record = liveRecord(id, result))
        write(*record);
    return result;
}

// Pixels to fractions of the atlas texture.
template <typename Write> PResult PSpriteCollection::writeInTexels(uint32_t id, uint32_t x, uint32_t y, Write write)
{
    PResult result;
    PSpriteAttributes* record = liveRecord(id, result);
    if (!record)
        return result;
    // Tested after the record, so an unmapped collection or a bad id is reported first. The zero
    // checks keep the division below from producing infinities or NaN.
    if (!m_textureAtlas || m_textureAtlas->m_width == 0 || m_textureAtlas->m_height == 0)
        return Result::InvalidArgument;
    // With an atlas 256 wide and 128 high, x = 64 and y = 32 both become 0.25.
    write(*record, float(x) / float(m_textureAtlas->m_width), float(y) / float(m_textureAtlas->m_height));
    return Result::Ok;
}

PResult PSpriteCollection::setPosition(uint32_t id, float x, float y)
{
    return writeRecord(id, [&](PSpriteAttributes& record) {
        record.m_posX = x;
        record.m_posY = y;
    });
}

// Takes radians, as std::sin and std::cos do. Sine, cosine and angle are stored together and must
// stay in step, so change the angle through here rather than by writing one member.
PResult PSpriteCollection::setRotation(uint32_t id, float angle)
{
    return writeRecord(id, [&](PSpriteAttributes& record) {
        record.m_sinPhi = std::sin(angle);
        record.m_cosPhi = std::cos(angle);
        record.m_phi = angle;
    });
}

// These are full extents, centred on the position: unmap() reaches half of each to either side
// when it computes the box.
PResult PSpriteCollection::setSpriteSize(uint32_t id, float width, float height)
{
    return writeRecord(id, [&](PSpriteAttributes& record) {
        record.m_spriteSizeX = width;
        record.m_spriteSizeY = height;
    });
}

// Depth serves both as the sort key of the upload and as the z extent of the bounds.
PResult PSpriteCollection::setDepth(uint32_t id, float depth)
{
    return writeRecord(id, [&](PSpriteAttributes& record) { record.m_depth = depth; });
}

PResult PSpriteCollection::setSpriteTextureSize(uint32_t id, uint32_t width, uint32_t height)
{
    return writeInTexels(id, width, height, [](PSpriteAttributes& record, float x, float y) {
        record.m_textureSizeX = x;
        record.m_textureSizeY = y;
    });
}

PResult PSpriteCollection::setSpriteTextureOrigin(uint32_t id, uint32_t u, uint32_t v)
{
    return writeInTexels(id, u, v, [](PSpriteAttributes& record, float x, float y) {
        record.m_uOrigin = x;
        record.m_vOrigin = y;
    });
}

// Takes fractions of the atlas directly, so unlike setSpriteTextureSize it needs no atlas to be
// set.
PResult PSpriteCollection::setSpriteTextureSizeNormalized(uint32_t id, float width, float height)
{
    return writeRecord(id, [&](PSpriteAttributes& record) {
        record.m_textureSizeX = width;
        record.m_textureSizeY = height;
    });
}

PResult PSpriteCollection::setSpriteTextureOriginNormalized(uint32_t id, float u, float v)
{
    return writeRecord(id, [&](PSpriteAttributes& record) {
        record.m_uOrigin = u;
        record.m_vOrigin = v;
    });
}

// Replaces the whole record, sine and cosine included; they are not recomputed from the angle, so
// the caller must pass matching values.
PResult PSpriteCollection::setSpriteAttributes(uint32_t id, PSpriteAttributes& attributes)
{
    return writeRecord(id, [&](PSpriteAttributes& record) { std::memcpy(&record, &attributes, kRecordSize); });
}

// The instance records live in the segment's first vertex block; null when the segment has none,
// which callers answer with InvalidArgument.
PGeometry::PDataBlockGL* PSpriteCollection::instanceBlock()
{
    return m_instanceSegment.m_vertexData.getCount() ? &m_instanceSegment.m_vertexData.m_els[0] : nullptr;
}

// Rebuilds the instance block with the given number of buffers. The block is destroyed and created
// again even when the count is unchanged, and the first failing step ends the call with its code.
PResult PSpriteCollection::setBufferCount(uint32_t count)
{
    PGeometry::PDataBlockGL* block = instanceBlock();
    if (!block)
        return Result::InvalidArgument;
    if (block->isCreated())
        if (PResult result = block->destroy())
            return result;
    // Zero is raised to one, so the block keeps at least one buffer.
    count = std::max(count, 1u);
    if (count != block->getBufferCount()) {
        if (PResult result = block->setBufferCount(count))
            return result;
        // The old index might lie past the end of a smaller set of buffers.
        block->m_currentBufferIndex = 0;
    }
    return block->create();
}

// Uploads the live records and ends the editing. Without a mapping it does nothing and succeeds.
// Each early failure returns before m_sprites is cleared, so the collection stays mapped and the
// call can be repeated.
PResult PSpriteCollection::unmap()
{
    if (!m_sprites)
        return Result::Ok;
    const uint32_t count = m_currentSpriteCount;
    PGeometry::PDataBlockGL* block = instanceBlock();
    // The block must hold the live records, not the maximum count; checking before the mapping
    // keeps the copy inside the buffer.
    if (!block || block->m_dataSize < count * kRecordSize)
        return Result::InvalidArgument;
    PGeometry::PBufferMapping mapping;
    if (PResult result = block->mapNextBuffer(&mapping))
        return result;
    std::memcpy(mapping.m_data, m_sprites, count * kRecordSize);
    // Only the upload is ordered; ids keep naming their records.
    if (m_sort)
        std::qsort(mapping.m_data, count, kRecordSize, compareSpriteDepth);
    if (PResult result = block->unmapNextBuffer())
        return result;

    // With no sprites the loop would leave the inverted start values, so the previous bounds are
    // kept instead.
    if (count > 0) {
        constexpr float kFar = std::numeric_limits<float>::max();
        float minimum[3] = {kFar, kFar, kFar};
        float maximum[3] = {-kFar, -kFar, -kFar};
        // The rotation is left out: the box is the unrotated sprites'.
        for (uint32_t i = 0; i < count; ++i) {
            const PSpriteAttributes& record = m_sprites[i];
            // A sprite at x = 10 with width 4 spans 8 to 12; depth has no thickness, so low and
            // high share it.
            const float low[3] = {record.m_posX - record.m_spriteSizeX * 0.5f,
                                  record.m_posY - record.m_spriteSizeY * 0.5f, record.m_depth};
            const float high[3] = {record.m_posX + record.m_spriteSizeX * 0.5f,
                                   record.m_posY + record.m_spriteSizeY * 0.5f, record.m_depth};
            for (int axis = 0; axis < 3; ++axis) {
                minimum[axis] = std::min(minimum[axis], low[axis]);
                maximum[axis] = std::max(maximum[axis], high[axis]);
            }
        }
        if (m_meshInstance && m_meshInstance->m_bounds)
            m_meshInstance->m_bounds->setFromCorners(minimum, maximum);
    }
    // Reached only after a successful upload, so the element count matches what the buffer now
    // holds.
    m_sprites = nullptr;
    block->m_elementCount = count;
    return Result::Ok;
}

// Exposes the stored records for editing without copying or clearing them, so edits build on what
// was there before. Mapping twice changes nothing.
PResult PSpriteCollection::map()
{
    if (!m_sprites)
        m_sprites = m_spriteStorage.m_els;
    return Result::Ok;
}

// Empties the collection and rebuilds the free list; no mapping is needed. For three sprites the
// links become 1, 2 and 3, so ids are handed out as 0, 1, 2, and the final link 3 equals the
// maximum, which addSprite refuses. Old records stay in storage until addSprite resets their slot.
PResult PSpriteCollection::removeAllSprites()
{
    m_nextAvailableSpriteID = 0;
    m_currentSpriteCount = 0;
    const uint32_t n = std::min({m_maxSpriteCount, m_indexMap.getCount(), m_reverseIndexMap.getCount()});
    for (uint32_t i = 0; i < n; ++i) {
        m_indexMap.m_els[i] = i + 1;
        m_reverseIndexMap.m_els[i] = kNoSprite;
    }
    return Result::Ok;
}

// Fills the gap with the last record so that live slots stay packed. With ids 0 and 1 in slots 0
// and 1, removing id 0 moves id 1's record to slot 0, and id 0 heads the free list. Other ids stay
// valid, but slot order changes.
PResult PSpriteCollection::removeSprite(uint32_t id)
{
    PResult result;
    PSpriteAttributes* record = liveRecord(id, result);
    if (!record)
        return result;
    const uint32_t slot = uint32_t(record - m_sprites);
    const uint32_t last = m_currentSpriteCount - 1;
    std::memcpy(record, &m_sprites[last], kRecordSize);
    const uint32_t lastId = m_reverseIndexMap.m_els[last];
    m_indexMap.m_els[lastId] = slot;
    // Must follow the write for lastId: when the removed sprite is itself the last, both writes
    // hit the same entry and the free-list link has to win.
    m_indexMap.m_els[id] = m_nextAvailableSpriteID;
    // Written in this order, so removing the sprite of the last slot leaves its entry -1.
    m_reverseIndexMap.m_els[slot] = lastId;
    m_reverseIndexMap.m_els[last] = kNoSprite;
    m_currentSpriteCount = last;
    m_nextAvailableSpriteID = id;
    return Result::Ok;
}

// Returns the new sprite's id, or a negative code: -1 when the collection is full, unmapped or its
// arrays are too short, -2 when the next id would not fit the signed result. The most recently
// freed id is reused first.
int32_t PSpriteCollection::addSprite()
{
    if (m_nextAvailableSpriteID >= 0x80000000u)
        return -2;
    const uint32_t id = m_nextAvailableSpriteID;
    if (m_currentSpriteCount >= m_maxSpriteCount || !m_sprites || !arraysHoldEveryId() || id >= m_maxSpriteCount)
        return -1;
    const uint32_t slot = m_currentSpriteCount;
    // Reads the link to the next free id before the following line overwrites that entry with the
    // slot.
    m_nextAvailableSpriteID = m_indexMap.m_els[id];
    m_indexMap.m_els[id] = slot;
    m_reverseIndexMap.m_els[slot] = id;
    m_currentSpriteCount = slot + 1;
    // The slot may still hold a removed sprite's values, so it starts again from the defaults.
    m_sprites[slot].resetMembers();
    return int32_t(id);
}

} // namespace Vudad::PSprite

// Exposes the record's members and the collection's methods by name. Methods answering a PResult
// use VUDAD_RESULT_METHOD, while those returning a value, such as addSprite with its id, use
// VUDAD_METHOD. The reverse map and the storage behind m_sprites are not listed.
VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteAttributes, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_posX, 0)
    VUDAD_MEMBER(m_posY, 0)
    VUDAD_MEMBER(m_sinPhi, 0)
    VUDAD_MEMBER(m_cosPhi, 0)
    VUDAD_MEMBER(m_uOrigin, 0)
    VUDAD_MEMBER(m_vOrigin, 0)
    VUDAD_MEMBER(m_textureSizeX, 0)
    VUDAD_MEMBER(m_textureSizeY, 0)
    VUDAD_MEMBER(m_spriteSizeX, 0)
    VUDAD_MEMBER(m_spriteSizeY, 0)
    VUDAD_MEMBER(m_depth, 0)
    VUDAD_MEMBER(m_phi, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PSprite::PSpriteCollection, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_quadMaterialSet, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_maxSpriteCount, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_currentSpriteCount, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_instanceSegment, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_textureAtlas, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_sprites, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_material, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_indexMap, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_nextAvailableSpriteID, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_mesh, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_sort, Vudad::MemberFlags::Attribute08)
    VUDAD_RESULT_METHOD("setPosition", &Class::setPosition)
    VUDAD_RESULT_METHOD("setRotation", &Class::setRotation)
    VUDAD_RESULT_METHOD("setSpriteSize", &Class::setSpriteSize)
    VUDAD_RESULT_METHOD("setDepth", &Class::setDepth)
    VUDAD_RESULT_METHOD("setSpriteTextureSize", &Class::setSpriteTextureSize)
    VUDAD_RESULT_METHOD("setSpriteTextureOrigin", &Class::setSpriteTextureOrigin)
    VUDAD_RESULT_METHOD("setSpriteTextureSizeNormalized", &Class::setSpriteTextureSizeNormalized)
    VUDAD_RESULT_METHOD("setSpriteTextureOriginNormalized", &Class::setSpriteTextureOriginNormalized)
    VUDAD_RESULT_METHOD("setSpriteAttributes", &Class::setSpriteAttributes)
    VUDAD_METHOD("getMaxSpriteCount", &Class::getMaxSpriteCount)
    VUDAD_METHOD("getCurrentSpriteCount", &Class::getCurrentSpriteCount)
    VUDAD_RESULT_METHOD("setBufferCount", &Class::setBufferCount)
    VUDAD_RESULT_METHOD("unmap", &Class::unmap)
    VUDAD_RESULT_METHOD("map", &Class::map)
    VUDAD_RESULT_METHOD("removeAllSprites", &Class::removeAllSprites)
    VUDAD_RESULT_METHOD("removeSprite", &Class::removeSprite)
    VUDAD_METHOD("isInCollection", &Class::isInCollection)
    VUDAD_METHOD("addSprite", &Class::addSprite)
VUDAD_CLASS_END()
