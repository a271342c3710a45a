/*
 * Exercises a cluster as the owner of reflected objects: creating them in instance lists, removing
 * them, iterating, merging two clusters and reporting to a world. Small classes are declared to
 * reflection first, chosen so that the allocator accepts some and refuses others, and the fixture
 * builds their descriptors before a test body runs. makeItems() numbers the objects it creates, so
 * that visitValues() can tell by value which survived and in what order. Destructor runs are
 * counted in ClusterItem::s_destroyed, which shows whether an object was destructed once, twice or
 * not at all.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "tests/engine/core/cluster_test_support.h"

namespace ClusterTest {

// 16 bytes: large enough for a deleted slot's 8-byte link.
struct ClusterItem : Vudad::PBase
{
    // Counts destructor runs, including those of ClusterItemPlus objects, whose destructor ends by
    // running this one. Being static, it carries over between tests until SetUp() clears it.
    static inline int s_destroyed = 0;
    ~ClusterItem() { ++s_destroyed; }
    int64_t m_value = 7;
    int32_t m_weight = 3;
};

struct ClusterItemPlus : ClusterItem
{
    int32_t m_extra = 5;
};

struct ClusterPacket : Vudad::PBase
{
    int64_t m_childCount = 0;
};

struct ClusterFixed : Vudad::PBase
{
    explicit ClusterFixed(int64_t word) : m_word(word) {}
    int64_t m_word;
};

struct ClusterAbstract : Vudad::PBase
{
    virtual ~ClusterAbstract() = default;
    virtual void act() = 0;
};

// 4 bytes: too small to chain a deleted slot.
struct ClusterTiny : Vudad::PBase
{
    int32_t m_word = 1;
};

} // namespace ClusterTest

namespace Vudad {
// The specialization must be declared before the first use that would instantiate the primary
// template, so it stands ahead of the class declarations. Its visitor reports no children.
template <>
struct PClassHooks<ClusterTest::ClusterPacket>
{
    static void visitChildren(void*, PIChildClassVisitor&) {}
};
} // namespace Vudad

VUDAD_CLASS_BEGIN(ClusterTest::ClusterItem, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_value, 0)
    VUDAD_MEMBER(m_weight, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::ClusterItemPlus, ClusterTest::ClusterItem, Concrete)
    VUDAD_MEMBER(m_extra, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::ClusterPacket, Vudad::PBase, Header)
    VUDAD_MEMBER(m_childCount, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::ClusterFixed, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::ClusterAbstract, Vudad::PBase, Abstract)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ClusterTest::ClusterTiny, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_word, 0)
VUDAD_CLASS_END()

using namespace Vudad;
using namespace ClusterTest;
using vtest::LogCapture;

namespace {

class ClusterObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Parents come before the classes derived from them: the core classes first, then
        // ClusterItem ahead of ClusterItemPlus. The loop below keeps the same order, as base
        // offsets are computed parents first.
        constructClusterClassDescriptors();
        constructClassDescriptor<ClusterItem>();
        constructClassDescriptor<ClusterItemPlus>();
        constructClassDescriptor<ClusterPacket>();
        constructClassDescriptor<ClusterFixed>();
        constructClassDescriptor<ClusterAbstract>();
        constructClassDescriptor<ClusterTiny>();
        // Registered with their images, as engine start leaves them.
        for (PClassDescriptor* descriptor : {item, itemPlus, packet, fixed, abstractClass, tiny})
            prepareAsAtEngineStart(descriptor);
        ClusterItem::s_destroyed = 0;
    }

    static ClusterItem* asItem(PBase* object) { return PReflection::fromHandle<ClusterItem>(object); }

    // The objects an iteration visits, as their m_value.
    static std::vector<int64_t> visitValues(const PCluster& cluster, PClassDescriptor* wanted)
    {
        std::vector<int64_t> values;
        // The iterator stands on its first match as soon as it is built and returns null at the
        // end, so an empty cluster needs no separate test. Subclasses of wanted are visited too.
        for (PClusterObjectIterator at(cluster, wanted); at.getObject(); at.next())
            values.push_back(asItem(at.getObject())->m_value);
        return values;
    }

    // count items numbered first, first + 1, ...
    ClusterItem* makeItems(PCluster& cluster, uint32_t count, int64_t first, PClassDescriptor* descriptor = nullptr)
    {
        // create() fills the slots with default objects and returns the first; the numbers are
        // then written slot by slot through the list. The result may be indexed like an array only
        // if the class has the size of ClusterItem, so callers passing itemPlus ignore it. count
        // must be at least 1, because create() gives null for 0.
        PBase* object = cluster.create(count, descriptor ? descriptor : item);
        PInstanceList* list = cluster.findInstanceList(object);
        for (uint32_t i = 0; i < count; ++i)
            asItem(list->getObject(i))->m_value = first + i;
        return asItem(object);
    }

    PClassDescriptor* item = getClassDescriptor<ClusterItem>();
    PClassDescriptor* itemPlus = getClassDescriptor<ClusterItemPlus>();
    PClassDescriptor* packet = getClassDescriptor<ClusterPacket>();
    PClassDescriptor* fixed = getClassDescriptor<ClusterFixed>();
    PClassDescriptor* abstractClass = getClassDescriptor<ClusterAbstract>();
    PClassDescriptor* tiny = getClassDescriptor<ClusterTiny>();
};

} // namespace

TEST_F(ClusterObjects, ANewClusterIsEmptyFreshAndInNoWorld)
{
    PCluster cluster;
    EXPECT_TRUE(cluster.getInstanceLists().isEmpty());
    EXPECT_EQ(cluster.getLoadBlocks(), nullptr);
    EXPECT_EQ(cluster.getOwnerWorld(), nullptr);
    EXPECT_EQ(cluster.getState(), 3u);
    EXPECT_EQ(cluster.getVertexBufferGL(), 0u);
    EXPECT_EQ(cluster.getIndexBufferGL(), 0u);
    EXPECT_FALSE(cluster.getWorldLink().isLinked());
    EXPECT_EQ(PClusterObjectIterator(cluster, item).getObject(), nullptr);
}

TEST_F(ClusterObjects, AllocationRefusesEmptyAbstractShortAndMultiHeaderLists)
{
    PCluster cluster;
    LogCapture log;
    EXPECT_EQ(cluster.allocateInstances(0, item), nullptr);
    EXPECT_TRUE(log.lines.empty());

    EXPECT_EQ(cluster.allocateInstances(1, abstractClass), nullptr);
    EXPECT_TRUE(log.contains(MessageWarning, "Class 'ClusterAbstract' is abstract and an instance list cannot be allocated\n"));

    // Two 16-byte items need 32 bytes, so 20 are refused instead of yielding a list with fewer
    // slots.
    EXPECT_EQ(cluster.allocateInstanceList(20, 2, item, 0), nullptr);
    EXPECT_TRUE(log.contains(MessageWarning,
                             "Trying to allocate list of 2 'ClusterItem' instances in 20 bytes when 32 bytes are required\n"));

    // A header class holds at most one object per list.
    EXPECT_EQ(cluster.allocateInstances(2, packet), nullptr);
    EXPECT_NE(cluster.allocateInstances(1, packet), nullptr);
    EXPECT_EQ(cluster.getInstanceLists().getFirst(), cluster.getInstanceLists().getLast());
}

TEST_F(ClusterObjects, AllocatedListsDescribeTheirSlotsAndSpareBytes)
{
    PCluster cluster;
    // allocateInstances() hands out raw slots without running a constructor, yet counts all three
    // as live and marks them as constructed. The last argument asks for 10 bytes beyond the 3 * 16
    // that the slots take.
    PInstanceList* list = cluster.allocateInstances(3, item, 10);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_cluster, &cluster);
    EXPECT_EQ(list->m_class, item);
    EXPECT_EQ(list->m_slotCount, 3u);
    EXPECT_EQ(list->m_liveCount, 3u);
    EXPECT_EQ(list->m_spareBytes, 10u);
    EXPECT_EQ(list->m_ownsStorage, 1);
    EXPECT_EQ(list->m_objectsConstructed, 1);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(list->getObject(2)), list->m_storage + 2 * sizeof(ClusterItem));
    EXPECT_EQ(list->getObject(3), nullptr);
}

TEST_F(ClusterObjects, CreateBuildsDefaultObjectsAndRefusesClassesWithoutDefaultConstructor)
{
    PCluster cluster;
    ClusterItem* first = asItem(cluster.create(3, item));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].m_value, 7);
        EXPECT_EQ(first[i].m_weight, 3);
    }
    ClusterItem* aliased = asItem(cluster.create(item, 1));
    ASSERT_NE(aliased, nullptr);
    EXPECT_EQ(aliased->m_value, 7);

    PTypedObject typed = cluster.create(*itemPlus);
    ASSERT_NE(typed.m_object, nullptr);
    EXPECT_EQ(typed.m_classDescriptor, itemPlus);
    EXPECT_EQ(PReflection::fromHandle<ClusterItemPlus>(typed.m_object)->m_extra, 5);

    LogCapture log;
    // A refusal still reports the class that was asked for; callers must look at m_object to see
    // whether it worked.
    PTypedObject refused = cluster.create(*fixed);
    EXPECT_EQ(refused.m_object, nullptr);
    EXPECT_EQ(refused.m_classDescriptor, fixed);
    EXPECT_TRUE(log.contains(MessageWarning, "Class 'ClusterFixed' has no default constructor and cannot be allocated "
                                             "with PCluster::create()\n"));
    EXPECT_EQ(cluster.create(0, item), nullptr);
}

TEST_F(ClusterObjects, RemovalCodes)
{
    PCluster cluster;
    PCluster other;
    ClusterItem* items = makeItems(cluster, 3, 0);
    ClusterItem* foreign = makeItems(other, 1, 0);
    auto* tinyObject = cluster.create(2, tiny);
    // Four bytes into the 16-byte slot of items[1]: inside the list's storage but not at the start
    // of a slot, which has to be told apart from an address in no list.
    PBase* insideSlot = reinterpret_cast<PBase*>(reinterpret_cast<char*>(PReflection::toHandle(&items[1])) + 4);

    ASSERT_EQ(cluster.removeObject(PReflection::toHandle(&items[0])), Result::Ok);
    struct Case
    {
        const char* what;
        PBase* object;
        PResult expected;
    };
    LogCapture log;
    const Case cases[] = {
        {"removed twice", PReflection::toHandle(&items[0]), Result::AlreadyExists},
        {"middle of a slot", insideSlot, Result::WrongType},
        {"object of another cluster", PReflection::toHandle(foreign), Result::NotFound},
        {"null", nullptr, Result::NullPointer},
        {"class smaller than a slot link (8 bytes)", tinyObject, Result::NotSupported},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(cluster.deleteObject(row.object), row.expected);
    }
    EXPECT_TRUE(log.contains(MessageWarning,
                             "Class 'ClusterTiny' is smaller than a slot link and its objects cannot be removed\n"));
    // Null is NotFound here but NullPointer from deleteObject() and from the list's own
    // removeObject(), so the three entry points cannot be swapped where the code matters.
    EXPECT_EQ(cluster.removeObject(nullptr), Result::NotFound);

    // The list itself checks its range.
    PInstanceList* list = cluster.findInstanceList(items);
    EXPECT_EQ(list->removeObject(PReflection::toHandle(foreign)), Result::InvalidArgument);
    EXPECT_EQ(list->removeObject(nullptr), Result::NullPointer);
    EXPECT_EQ(list->m_liveCount, 2u);
    EXPECT_EQ(ClusterItem::s_destroyed, 1);
}

TEST_F(ClusterObjects, DeletedSlotsChainInAddressOrderAndAreNeverReused)
{
    PCluster cluster;
    ClusterItem* items = makeItems(cluster, 5, 0);
    PInstanceList* list = cluster.findInstanceList(items);
    // Removed in the order 3, 1, 4 but chained as 1, 3, 4: a slot is linked in by address, not put
    // at the head. The link is stored in the dead slot itself, so part of the old object is
    // overwritten.
    for (int index : {3, 1, 4})
        ASSERT_EQ(cluster.removeObject(PReflection::toHandle(&items[index])), Result::Ok);

    std::vector<void*> chain;
    for (void* slot = list->getFirstDeletedSlot(); slot; slot = PFreeList::getNextFree(slot))
        chain.push_back(slot);
    EXPECT_EQ(chain, (std::vector<void*>{&items[1], &items[3], &items[4]}));
    // Indices stay put after a removal: slot 1 answers null while slot 2 keeps its place, so a
    // loop over a list has to run to m_slotCount and skip nulls.
    EXPECT_EQ(list->getObject(1), nullptr);
    EXPECT_EQ(list->getObject(2), PReflection::toHandle(&items[2]));
    EXPECT_EQ(list->m_liveCount, 2u);
    EXPECT_EQ(ClusterItem::s_destroyed, 3);

    // Fresh objects take a new list, never a deleted slot.
    ClusterItem* fresh = asItem(cluster.create(1, item));
    EXPECT_NE(cluster.findInstanceList(fresh), list);
}

TEST_F(ClusterObjects, AnEmptiedListIsDestroyedUnlessItsStorageLiesInTheLoadBlock)
{
    PCluster cluster;
    ASSERT_EQ(cluster.reserveLoadBlock(256, 128, 2), Result::Ok);
    PInstanceList* inBlock = cluster.allocateInstances(1, item);
    ASSERT_NE(inBlock, nullptr);
    EXPECT_EQ(inBlock->m_ownsStorage, 0);
    // A local declared after cluster is destroyed before it, so no list of this class may be left
    // when the test ends.
    PClassDescriptorDynamic runTime(&cluster, "RunTimeItem", item);
    PInstanceList* dynamicInBlock = cluster.allocateInstances(1, &runTime);
    ASSERT_NE(dynamicInBlock, nullptr);
    EXPECT_TRUE(cluster.isInLoadBlock(dynamicInBlock->m_storage));
    // The lists above took 16 bytes each, which leaves 96 of 128 for a request of 8 * 16 = 128.
    PInstanceList* separate = cluster.allocateInstances(8, item); // 128 bytes: no room left
    ASSERT_NE(separate, nullptr);
    EXPECT_EQ(separate->m_ownsStorage, 1);
    // The slots are still raw memory; without this step the removals below would run destructors
    // on objects that were never built.
    for (PInstanceList* list : {inBlock, dynamicInBlock, separate})
        for (uint32_t i = 0; i < list->m_slotCount; ++i)
            list->m_class->constructInstance(list->getObject(i));

    ASSERT_EQ(cluster.removeObject(inBlock->getObject(0)), Result::Ok);
    ASSERT_EQ(cluster.removeObject(dynamicInBlock->getObject(0)), Result::Ok);
    // The eighth removal empties the list and destroys it, so separate dangles after the loop.
    for (uint32_t i = 0; i < 8; ++i)
        ASSERT_EQ(cluster.removeObject(separate->getObject(i)), Result::Ok);

    std::vector<PInstanceList*> lists;
    for (PInstanceList* list : cluster.getInstanceLists())
        lists.push_back(list);
    // Lying in the load block keeps the emptied list of the compiled class, not that of the
    // run-time class: dynamicInBlock is gone although its storage is in the block too.
    EXPECT_EQ(lists, std::vector<PInstanceList*>{inBlock});
    EXPECT_EQ(inBlock->m_liveCount, 0u);
    // 1 + 1 + 8: an object of the run-time class is destructed through its ClusterItem parent and
    // counts as well.
    EXPECT_EQ(ClusterItem::s_destroyed, 10);
}

TEST_F(ClusterObjects, LoadBlocksAreReservedOnceAndHandOutAlignedBumps)
{
    PCluster cluster;
    EXPECT_EQ(cluster.reserveLoadBlock(0, 0, 1), Result::InvalidArgument);
    EXPECT_EQ(cluster.reserveLoadBlock(16, 17, 1), Result::InvalidArgument);
    EXPECT_EQ(cluster.allocateFromLoadBlock(4, 4), nullptr);
    ASSERT_EQ(cluster.reserveLoadBlock(61, 40, 2), Result::Ok);
    EXPECT_EQ(cluster.reserveLoadBlock(64, 64, 1), Result::SetOnce);

    PLoadBlock* block = cluster.getLoadBlocks();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->m_dataStart, reinterpret_cast<unsigned char*>(block) + 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block->m_dataStart) % 32, 0u);
    EXPECT_EQ(block->m_capacity, 40u);

    // Hand-outs advance m_used past alignment padding. Three bytes leave it at 3; 8 bytes aligned
    // to 16 start at 16 and end at 24; 17 more would reach 41, over the capacity of 40, and change
    // nothing; the last 16 end exactly at 40. The limit is the capacity, not the 61 bytes
    // reserved.
    auto* first = static_cast<unsigned char*>(cluster.allocateFromLoadBlock(3, 1));
    EXPECT_EQ(first, block->m_dataStart);
    EXPECT_EQ(cluster.allocateFromLoadBlock(8, 16), block->m_dataStart + 16);
    EXPECT_EQ(block->m_used, 24u);
    EXPECT_EQ(cluster.allocateFromLoadBlock(17, 1), nullptr);
    EXPECT_EQ(cluster.allocateFromLoadBlock(16, 1), block->m_dataStart + 24);

    // The two nodes follow the data area, rounded up to the nodes' native 8 bytes (64).
    PInstanceList* list = cluster.allocateInstances(1, item);
    auto* node = reinterpret_cast<unsigned char*>(list);
    EXPECT_GE(node, block->m_dataStart + 64);
    EXPECT_LT(node, block->m_dataStart + 64 + 2 * sizeof(PInstanceList) + 8);
    EXPECT_EQ(list->m_ownsStorage, 1); // the capacity is used up
}

TEST_F(ClusterObjects, IterationVisitsLiveObjectsOfTheClassAndItsSubclassesListByList)
{
    PCluster cluster;
    // Values that must remain: 11 and 12 of the first list, 20 and 21 of the second, 30 and 32 of
    // the third. Visiting follows the order in which the lists were created, then the slots.
    ClusterItem* a = makeItems(cluster, 3, 10);
    makeItems(cluster, 2, 20, itemPlus);
    ClusterItem* c = makeItems(cluster, 4, 30);
    cluster.create(1, tiny);
    ClusterItem* emptied = makeItems(cluster, 2, 40);
    ASSERT_EQ(cluster.reserveLoadBlock(64, 64, 1), Result::Ok);
    ClusterItem* kept = makeItems(cluster, 1, 50); // in the load block: stays when emptied

    // The last two cases differ: emptied loses its list altogether, while kept leaves a list with
    // no live object, which the iterator has to step over.
    for (ClusterItem* removed : {&a[0], &c[1], &c[3], &emptied[0], &emptied[1], &kept[0]})
        ASSERT_EQ(cluster.removeObject(PReflection::toHandle(removed)), Result::Ok);

    EXPECT_EQ(visitValues(cluster, item), (std::vector<int64_t>{11, 12, 20, 21, 30, 32}));
    EXPECT_EQ(visitValues(cluster, itemPlus), (std::vector<int64_t>{20, 21}));
    // PBase takes in the six items and the one ClusterTiny object.
    EXPECT_EQ(visitValues(cluster, getClassDescriptor<PBase>()).size(), 7u);
    EXPECT_TRUE(visitValues(cluster, abstractClass).empty());

    PClusterObjectIterator at(cluster, itemPlus);
    EXPECT_TRUE(at.currentListMatches());
    EXPECT_EQ(at.getList()->m_class, itemPlus);
    // Moves on from the current list even though it matches; as no further ClusterItemPlus list
    // follows, the iterator is exhausted, and next() then leaves it so.
    at.advanceToMatchingList();
    EXPECT_EQ(at.getList(), nullptr);
    EXPECT_EQ(at.getObject(), nullptr);
    at.next(); // nothing left
    EXPECT_EQ(at.getObject(), nullptr);
}

TEST_F(ClusterObjects, DeleteInstancesOfTypeTakesExactlyThatClass)
{
    PCluster cluster;
    makeItems(cluster, 2, 0);
    makeItems(cluster, 1, 10, itemPlus);
    makeItems(cluster, 3, 20);
    // Both ClusterItem lists go, 2 + 3 objects. The ClusterItemPlus list stays although its
    // objects are ClusterItems by inheritance, unlike in iteration, where asking for item includes
    // it.
    cluster.deleteInstancesOfType(*item);
    EXPECT_EQ(visitValues(cluster, item), (std::vector<int64_t>{10}));
    EXPECT_EQ(ClusterItem::s_destroyed, 5);
}

TEST_F(ClusterObjects, DeleteAllInstancesDestructsLiveObjectsAndFreesBlocks)
{
    PCluster cluster;
    ASSERT_EQ(cluster.reserveLoadBlock(64, 64, 1), Result::Ok);
    ClusterItem* items = makeItems(cluster, 3, 0);
    makeItems(cluster, 2, 10, itemPlus);
    ASSERT_EQ(cluster.removeObject(PReflection::toHandle(&items[1])), Result::Ok);
    cluster.deleteAllInstances();
    // Five objects were created and five destructed: items[1] was removed earlier and its slot is
    // skipped now, otherwise the count would be 6.
    EXPECT_EQ(ClusterItem::s_destroyed, 5);
    EXPECT_TRUE(cluster.getInstanceLists().isEmpty());
    EXPECT_EQ(cluster.getLoadBlocks(), nullptr);
    // The cluster stays usable.
    EXPECT_NE(cluster.create(1, item), nullptr);
}

TEST_F(ClusterObjects, ObjectsOfRunTimeClassesGoBeforeTheirClasses)
{
    auto cluster = std::make_unique<PCluster>();
    PClassDescriptor* meta = getClassDescriptor<PClassDescriptorDynamic>();
    // The class descriptor itself lives in an instance list, and that list is made before the one
    // with its objects. Teardown in list order would therefore reach the class first.
    PInstanceList* classes = cluster->allocateInstances(1, meta);
    ASSERT_NE(classes, nullptr);
    auto* runTime = new (PReflection::fromHandle<PClassDescriptorDynamic>(classes->getObject(0)))
        PClassDescriptorDynamic(cluster.get(), "RunTimeItem", item);
    runTime->addToNamespace();
    ASSERT_NE(runTime->addDynamicDataMember("m_count", getType<PUInt32>(), 0), nullptr);
    ClusterItem* objects = asItem(cluster->create(2, runTime));
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(objects[0].m_value, 7);

    // Destroying the class list first would destruct the objects through a dead class.
    cluster.reset();
    EXPECT_EQ(ClusterItem::s_destroyed, 2);
}

TEST_F(ClusterObjects, AbsorbMovesListsAndLoadBlocksBehindItsOwn)
{
    PCluster cluster;
    PCluster other;
    RecordingWorld world;
    RecordingWorld otherWorld;
    makeItems(cluster, 2, 0);
    ASSERT_EQ(other.reserveLoadBlock(32, 32, 1), Result::Ok);
    makeItems(other, 1, 10);
    makeItems(other, 2, 20, itemPlus);
    PInstanceList* references = other.allocateInstances(2, getClassDescriptor<PAssetReference>());
    ASSERT_NE(references, nullptr);
    // Constructed with other as owner, which absorb() has to change together with the m_cluster of
    // the lists.
    for (uint32_t i = 0; i < 2; ++i)
        new (PReflection::fromHandle<PAssetReference>(references->getObject(i)))
            PAssetReference(nullptr, nullptr, item, &other);
    PLoadBlock* block = other.getLoadBlocks();
    cluster.setOwnerWorld(&world);
    other.setOwnerWorld(&otherWorld);

    cluster.absorb(other);
    cluster.absorb(cluster); // nothing to move

    EXPECT_TRUE(other.getInstanceLists().isEmpty());
    EXPECT_EQ(other.getLoadBlocks(), nullptr);
    EXPECT_EQ(cluster.getLoadBlocks(), block);
    // The cluster's own list comes first, the moved ones follow in their former order. Nodes and
    // load block are moved, not copied: references and block are still valid pointers.
    EXPECT_EQ(visitValues(cluster, item), (std::vector<int64_t>{0, 1, 10, 20, 21}));
    for (PInstanceList* list : cluster.getInstanceLists())
        EXPECT_EQ(list->m_cluster, &cluster);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(PReflection::fromHandle<PAssetReference>(references->getObject(i))->getOwner(), &cluster);
    EXPECT_EQ(otherWorld.events, (std::vector<std::string>{"remove ClusterItem 1", "remove ClusterItemPlus 2",
                                                           "remove PAssetReference 2"}));
    EXPECT_EQ(world.events,
              (std::vector<std::string>{"add ClusterItem 1", "add ClusterItemPlus 2", "add PAssetReference 2"}));
    // Both worlds are declared after the clusters and are destroyed first; a cluster still
    // attached would report its lists to a dead world from its destructor.
    cluster.setOwnerWorld(nullptr);
    other.setOwnerWorld(nullptr);
}

TEST_F(ClusterObjects, TheWorldHearsOfEveryListThatComesOrGoes)
{
    RecordingWorld world;
    {
        PCluster cluster;
        cluster.setOwnerWorld(&world);
        ClusterItem* items = makeItems(cluster, 2, 0);
        makeItems(cluster, 1, 10, itemPlus);
        EXPECT_EQ(cluster.allocateInstances(2, packet), nullptr); // refused lists are never reported
        ASSERT_EQ(cluster.removeObject(PReflection::toHandle(&items[0])), Result::Ok);
        // With the second removal the list is empty and goes. Its event says 2 because the world
        // records the slot count, not the live count.
        ASSERT_EQ(cluster.removeObject(PReflection::toHandle(&items[1])), Result::Ok);
        makeItems(cluster, 3, 20);
        EXPECT_EQ(world.events, (std::vector<std::string>{"add ClusterItem 2", "add ClusterItemPlus 1",
                                                          "remove ClusterItem 2", "add ClusterItem 3"}));
        world.events.clear();
    }
    // Destruction drops every list before the world takes the (empty) cluster out.
    EXPECT_EQ(world.events,
              (std::vector<std::string>{"remove ClusterItemPlus 1", "remove ClusterItem 3", "removeCluster"}));
}

TEST_F(ClusterObjects, TheClusterClassIsAbstractWithFourScriptMethods)
{
    PClassDescriptor* clusterClass = getClassDescriptor<PCluster>();
    // Abstract as far as reflection goes: C++ code constructs a PCluster directly, as the tests
    // above do, but an instance list of clusters cannot be allocated.
    EXPECT_TRUE(clusterClass->isAbstract());
    EXPECT_EQ(clusterClass->getAlignment(), 16u);
    EXPECT_EQ(clusterClass->getParent(), getClassDescriptor<PBase>());
    for (const char* name : {"create", "deleteObject", "deleteInstancesOfType", "absorb"}) {
        SCOPED_TRACE(name);
        PClassMethod* method = clusterClass->findMethod(name);
        ASSERT_NE(method, nullptr);
        EXPECT_NE(method->m_caller, nullptr);
    }
    EXPECT_EQ(clusterClass->findMethod("deleteObject")->m_caller->getResultType(),
              makeTypeTag(getType<PResultTypeTag>(), false));
}
