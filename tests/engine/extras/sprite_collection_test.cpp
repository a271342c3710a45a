/*
 * Exercises PSpriteCollection, which keeps live sprite records packed at the front of its storage
 * while their ids stay stable. m_indexMap leads from an id to its slot and m_reverseIndexMap leads
 * back; the entries of free ids in m_indexMap form a chain that starts at m_nextAvailableSpriteID.
 * The tests follow both maps through adding and removing, then cover the refusals, the setters,
 * depth comparison and copying. Edits need a mapped collection, so the fixture sizes the arrays,
 * frees the ids and maps, in that order.
 */
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/extras/sprite.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "extras_test_support.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <new>

using namespace Vudad;
using namespace Vudad::PSprite;

namespace {

// What the setters and removeSprite return while m_sprites is null. It differs from
// InvalidArgument, so a test can tell an unmapped collection from a bad id.
constexpr PResult kNotMapped = Result::UnknownError;

class SpriteCollection : public extras_test::StartedEngine
{
protected:
    // N entries in each array, every id free, mapped.
    void setUp(uint32_t n)
    {
        // The capacity and the arrays come first, because removeAllSprites chains the free ids
        // through them and map points m_sprites at the storage.
        collection.m_maxSpriteCount = n;
        ASSERT_EQ(collection.m_indexMap.resize(n), Result::Ok);
        ASSERT_EQ(collection.m_reverseIndexMap.resize(n), Result::Ok);
        ASSERT_EQ(collection.m_spriteStorage.resize(n), Result::Ok);
        ASSERT_EQ(collection.removeAllSprites(), Result::Ok);
        ASSERT_EQ(collection.map(), Result::Ok);
    }
    // Holds only for a collection without earlier removals, where ids come out as 0, 1, 2 and so
    // on. After a removal, freed ids come back first.
    void addIds(uint32_t count)
    {
        for (uint32_t id = 0; id < count; ++id)
            ASSERT_EQ(collection.addSprite(), int32_t(id));
    }
    // These three read the arrays directly and unchecked, so a test can also look at slots past
    // the live count.
    PSpriteAttributes& slot(uint32_t index) { return collection.m_spriteStorage.m_els[index]; }
    uint32_t indexOf(uint32_t id) { return collection.m_indexMap.m_els[id]; }
    uint32_t idIn(uint32_t index) { return collection.m_reverseIndexMap.m_els[index]; }

    PSpriteCollection collection;
};

// Every setter of an id, for the refusals they share.
std::vector<PResult> everySetter(PSpriteCollection& collection, uint32_t id)
{
    // A braced list runs from left to right, so removeSprite comes last and cannot take the id
    // away from the setters before it. Callers compare against ten results, a number that has to
    // follow this list.
    PSpriteAttributes attributes{};
    return {collection.setPosition(id, 1, 2),
            collection.setRotation(id, 1),
            collection.setSpriteSize(id, 1, 2),
            collection.setDepth(id, 1),
            collection.setSpriteTextureSize(id, 1, 2),
            collection.setSpriteTextureOrigin(id, 1, 2),
            collection.setSpriteTextureSizeNormalized(id, 1, 2),
            collection.setSpriteTextureOriginNormalized(id, 1, 2),
            collection.setSpriteAttributes(id, attributes),
            collection.removeSprite(id)};
}

} // namespace

TEST_F(SpriteCollection, ANewCollectionIsEmptyAndUnmapped)
{
    // Without setUp, these are the values the constructor leaves.
    EXPECT_EQ(collection.getMaxSpriteCount(), 0u);
    EXPECT_EQ(collection.getCurrentSpriteCount(), 0u);
    EXPECT_EQ(collection.m_sprites, nullptr);
    EXPECT_FALSE(collection.m_sort);
    EXPECT_EQ(collection.m_nextAvailableSpriteID, 0u);
    EXPECT_EQ(collection.m_instanceSegment.m_matrixIndex, -1);
    EXPECT_EQ(collection.m_instanceSegment.m_primitiveType, 6);
    EXPECT_EQ(collection.m_quadMaterialSet.m_materials.getCount(), 0u);
}

TEST_F(SpriteCollection, IdsAreHandedOutInOrderUntilFull)
{
    setUp(4);
    addIds(4);
    EXPECT_EQ(collection.addSprite(), -1);
    EXPECT_EQ(collection.getCurrentSpriteCount(), 4u);
    // With every id handed out, the chain ends at the capacity, which is no valid id.
    EXPECT_EQ(collection.m_nextAvailableSpriteID, 4u);
    // Ids are returned as int32_t, where this one would turn negative. It gets its own code, -2,
    // even though the collection is also full.
    collection.m_nextAvailableSpriteID = 0x80000000u;
    EXPECT_EQ(collection.addSprite(), -2);
}

TEST_F(SpriteCollection, RemovingMovesTheLastRecordIntoTheHole)
{
    setUp(4);
    addIds(4);
    ASSERT_EQ(collection.setPosition(3, 30, 31), Result::Ok);
    ASSERT_EQ(collection.setPosition(2, 20, 21), Result::Ok);
    // Slot 3 held the last record, that of id 3. It moves to slot 1, both maps follow, and slot 3
    // is marked empty with 0xFFFFFFFF.
    ASSERT_EQ(collection.removeSprite(1), Result::Ok);
    EXPECT_EQ(slot(1).m_posX, 30.0f);
    EXPECT_EQ(indexOf(3), 1u);
    EXPECT_EQ(idIn(1), 3u);
    EXPECT_EQ(idIn(3), 0xFFFFFFFFu);
    EXPECT_EQ(collection.getCurrentSpriteCount(), 3u);
    EXPECT_FALSE(collection.isInCollection(1));
    EXPECT_TRUE(collection.isInCollection(3));

    // A leftover value in the vacated slot shows that addSprite resets the record to its defaults.
    slot(3).m_posX = 99.0f;
    // The freed id 1 is handed out again but lands in slot 3, the first past the three live
    // records. An id and its slot need not be equal.
    EXPECT_EQ(collection.addSprite(), 1);
    EXPECT_EQ(indexOf(1), 3u);
    EXPECT_EQ(slot(3).m_posX, 0.0f);
    EXPECT_EQ(slot(3).m_depth, -10.0f);
    EXPECT_EQ(slot(3).m_spriteSizeY, 100.0f);
    EXPECT_EQ(collection.addSprite(), -1);
}

TEST_F(SpriteCollection, RemovingTheLastSlotTouchesNoOtherRecord)
{
    setUp(4);
    addIds(3);
    ASSERT_EQ(collection.setDepth(0, 5), Result::Ok);
    ASSERT_EQ(collection.setDepth(1, 6), Result::Ok);
    // Id 2 is in the last used slot, so there is nothing to move and ids 0 and 1 keep their slots.
    ASSERT_EQ(collection.removeSprite(2), Result::Ok);
    EXPECT_EQ(idIn(2), 0xFFFFFFFFu);
    EXPECT_EQ(idIn(0), 0u);
    EXPECT_EQ(idIn(1), 1u);
    EXPECT_EQ(slot(0).m_depth, 5.0f);
    EXPECT_EQ(slot(1).m_depth, 6.0f);
    EXPECT_EQ(collection.m_nextAvailableSpriteID, 2u);
    EXPECT_EQ(collection.getCurrentSpriteCount(), 2u);
}

TEST_F(SpriteCollection, RemovedAndOutOfRangeIdsAreNeverInTheCollection)
{
    setUp(4);
    addIds(4);
    ASSERT_EQ(collection.removeSprite(0), Result::Ok);
    ASSERT_EQ(collection.removeSprite(1), Result::Ok);
    // id 1's entry links to id 0, whose number lies below the count.
    EXPECT_EQ(indexOf(1), 0u);
    // Comparing the entry with the count alone would accept id 1, as 0 is below 2. The reverse map
    // tells them apart: slot 0 now holds id 3, which moved there when id 0 was removed.
    EXPECT_FALSE(collection.isInCollection(1));
    EXPECT_FALSE(collection.isInCollection(0));
    EXPECT_TRUE(collection.isInCollection(2));
    EXPECT_TRUE(collection.isInCollection(3));
    EXPECT_FALSE(collection.isInCollection(4));
    // The same value marks an empty slot in the reverse map, so it must not pass as an id.
    EXPECT_FALSE(collection.isInCollection(0xFFFFFFFFu));
    // A freed id, the first id past the capacity, and one far beyond it.
    for (uint32_t id : {1u, 4u, 1000u})
        EXPECT_EQ(everySetter(collection, id), std::vector<PResult>(10, Result::InvalidArgument)) << id;
}

TEST_F(SpriteCollection, NothingIsEditedWhileUnmapped)
{
    setUp(4);
    addIds(2);
    // Cleared by hand, so the records stay in m_spriteStorage. Id 0 is live and two ids are free,
    // which leaves the missing mapping as the reason for each refusal.
    collection.m_sprites = nullptr;
    const PSpriteAttributes before = slot(0);
    EXPECT_EQ(collection.addSprite(), -1);
    EXPECT_EQ(everySetter(collection, 0), std::vector<PResult>(10, kNotMapped));
    EXPECT_EQ(std::memcmp(&slot(0), &before, sizeof before), 0);
    EXPECT_EQ(collection.getCurrentSpriteCount(), 2u);
    // Unmapping a collection that is already unmapped succeeds.
    EXPECT_EQ(collection.unmap(), Result::Ok);

    ASSERT_EQ(collection.map(), Result::Ok);
    EXPECT_EQ(collection.m_sprites, collection.m_spriteStorage.m_els);
    // A fresh mapping would point at slot 0, so this pointer surviving shows that a second map
    // call changes nothing.
    collection.m_sprites = &slot(1);
    ASSERT_EQ(collection.map(), Result::Ok);
    EXPECT_EQ(collection.m_sprites, &slot(1));
}

// Nothing sizes the arrays: an operation reaching past one refuses instead.
TEST_F(SpriteCollection, ArraysShorterThanTheCapacityAreRefused)
{
    setUp(4);
    addIds(2);
    // Id 0 and its slot still lie inside the shortened array. The calls are refused all the same,
    // so the lengths are judged against the capacity of 4 and not against the id.
    ASSERT_EQ(collection.m_reverseIndexMap.resize(3), Result::Ok);
    EXPECT_EQ(collection.addSprite(), -1);
    EXPECT_EQ(everySetter(collection, 0), std::vector<PResult>(10, Result::InvalidArgument));
    EXPECT_FALSE(collection.isInCollection(0));
    EXPECT_EQ(collection.getCurrentSpriteCount(), 2u);
    EXPECT_EQ(collection.removeAllSprites(), Result::Ok);
}

TEST_F(SpriteCollection, SettersWriteTheRecordOfTheirId)
{
    setUp(2);
    addIds(2);
    // The angle is in radians and is stored together with its sine and cosine, so all three have
    // to change in one call.
    ASSERT_EQ(collection.setRotation(1, 0.0f), Result::Ok);
    EXPECT_EQ(slot(1).m_sinPhi, 0.0f);
    EXPECT_EQ(slot(1).m_cosPhi, 1.0f);
    EXPECT_EQ(slot(1).m_phi, 0.0f);
    ASSERT_EQ(collection.setRotation(1, 0.5f), Result::Ok);
    EXPECT_EQ(slot(1).m_sinPhi, std::sin(0.5f));
    EXPECT_EQ(slot(1).m_phi, 0.5f);
    ASSERT_EQ(collection.setSpriteTextureOriginNormalized(0, 0.125f, 0.5f), Result::Ok);
    ASSERT_EQ(collection.setSpriteTextureSizeNormalized(0, 0.25f, 0.75f), Result::Ok);
    EXPECT_EQ(slot(0).m_uOrigin, 0.125f);
    EXPECT_EQ(slot(0).m_textureSizeY, 0.75f);
    PSpriteAttributes attributes{};
    // The whole record is replaced, m_reserved included, which is why the check compares raw
    // bytes.
    attributes.m_reserved = 7;
    attributes.m_depth = 3.0f;
    ASSERT_EQ(collection.setSpriteAttributes(0, attributes), Result::Ok);
    EXPECT_EQ(std::memcmp(&slot(0), &attributes, sizeof attributes), 0);
}

TEST_F(SpriteCollection, PixelSettersScaleByTheAtlasTexture)
{
    setUp(2);
    addIds(1);
    // Without an atlas there is no size to divide the pixels by.
    EXPECT_EQ(collection.setSpriteTextureOrigin(0, 64, 32), Result::InvalidArgument);
    PRendering::PTexture2D atlas;
    collection.m_textureAtlas = &atlas;
    // The new texture has no size yet, and the call is refused instead of dividing by zero.
    EXPECT_EQ(collection.setSpriteTextureSize(0, 256, 128), Result::InvalidArgument);
    atlas.m_width = 256;
    atlas.m_height = 128;
    // 64 / 256 and 32 / 128 both give 0.25, which a float holds exactly.
    ASSERT_EQ(collection.setSpriteTextureOrigin(0, 64, 32), Result::Ok);
    EXPECT_EQ(slot(0).m_uOrigin, 0.25f);
    EXPECT_EQ(slot(0).m_vOrigin, 0.25f);
    ASSERT_EQ(collection.setSpriteTextureSize(0, 256, 128), Result::Ok);
    EXPECT_EQ(slot(0).m_textureSizeX, 1.0f);
    EXPECT_EQ(slot(0).m_textureSizeY, 1.0f);
}

TEST_F(SpriteCollection, DepthOrderIsAscendingAndUnorderedForNaN)
{
    PSpriteAttributes a{}, b{};
    a.m_depth = -1.0f;
    b.m_depth = 2.0f;
    EXPECT_EQ(compareSpriteDepth(&a, &b), -1);
    EXPECT_EQ(compareSpriteDepth(&b, &a), 1);
    EXPECT_EQ(compareSpriteDepth(&a, &a), 0);
    // NaN is neither less nor greater than any number, so both directions give 0.
    b.m_depth = std::nanf("");
    EXPECT_EQ(compareSpriteDepth(&a, &b), 0);
    EXPECT_EQ(compareSpriteDepth(&b, &a), 0);
}

// Only the source removes its mesh instance and second object from their cluster.
TEST_F(SpriteCollection, ACopyTakesNeitherTheMeshInstanceNorTheSecondObject)
{
    PCluster cluster;
    PInstanceList* instances = cluster.allocateInstances(1, getClassDescriptor<PRendering::PMeshInstance>());
    ASSERT_NE(instances, nullptr);
    // Constructed in the one place the list has allocated, as this constructor takes an argument.
    auto* instance = new (getClassDescriptor<PRendering::PMeshInstance>()->objectOf(instances->m_firstObject))
        PRendering::PMeshInstance(nullptr);
    PBase* second = cluster.create(1, getClassDescriptor<PRendering::PMeshInstanceBounds>());
    ASSERT_NE(second, nullptr);

    // Held by pointer so that the test decides when the source ends. The cluster is declared
    // earlier and so outlives it.
    auto source = std::make_unique<PSpriteCollection>();
    source->m_cluster = &cluster;
    source->m_meshInstance = instance;
    source->m_secondaryObject = second;
    setUp(2);
    addIds(1);
    collection.setDepth(0, 4.0f);
    source->m_maxSpriteCount = 2;
    source->m_spriteStorage = collection.m_spriteStorage;
    {
        // Ends at the closing brace of this block. The count taken afterwards would drop below two
        // if the copy removed the objects it does not own.
        const PSpriteCollection copy = *source;
        EXPECT_EQ(copy.m_cluster, nullptr);
        EXPECT_EQ(copy.m_meshInstance, nullptr);
        EXPECT_EQ(copy.m_secondaryObject, nullptr);
        EXPECT_EQ(copy.m_maxSpriteCount, 2u);
        EXPECT_NE(copy.m_spriteStorage.m_els, source->m_spriteStorage.m_els);
        EXPECT_EQ(copy.m_spriteStorage.m_els[0].m_depth, 4.0f);
    }
    uint32_t live = 0;
    for (PInstanceList* list : cluster.getInstanceLists())
        live += list->m_liveCount;
    // The mesh instance and its bounds object.
    EXPECT_EQ(live, 2u);
    // The source still refers to the cluster, so its end removes both objects.
    source.reset();
    live = 0;
    for (PInstanceList* list : cluster.getInstanceLists())
        live += list->m_liveCount;
    EXPECT_EQ(live, 0u);
}
