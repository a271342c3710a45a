/*
 * Checks how a world accounts for the instance lists of its clusters. The class table has one slot
 * for each indexed class and a last one of depth -1; the slots' links form a ring, and a list is
 * threaded in after the slot of its own class. Totals also count for ancestor classes while the
 * place on the ring does not, so the tests read totals from the slots and places through
 * listsAfter. The tests build the table before they add clusters.
 */
#include "engine/core/instance_list.h"
#include "engine/core/script_object.h"
#include "engine/extras/entity.h"
#include "engine/extras/world.h"
#include "tests/engine/extras/extras_test_support.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;

namespace {

class World : public ExtrasTest::StartedScripts
{
protected:
    // The class index goes into the table unchecked, so the world must have built its table first.
    static const PWorldClassSlot& slot(const PWorld& world, const PClassDescriptor* descriptor)
    {
        return world.getClassTable().m_els[descriptor->getClassIndex()];
    }
    // What follows the slot on the ring up to the next slot: the lists accounted right after it.
    static std::vector<PInstanceList*> listsAfter(const PWorld& world, const PClassDescriptor* descriptor)
    {
        const PArray<PWorldClassSlot>& table = world.getClassTable();
        std::vector<PInstanceList*> lists;
        for (PDoubleLink* link = slot(world, descriptor).m_link.getNext(); link != &table.m_els[0].m_link;
             link = link->getNext()) {
            // The pointer is only compared, not read: an address inside the table's array belongs
            // to a slot and ends the walk, any other link sits in a list.
            auto* address = reinterpret_cast<PWorldClassSlot*>(link);
            if (address >= table.m_els && address < table.m_els + table.getCount())
                break;
            lists.push_back(PInstanceList::fromWorldLink(link));
        }
        return lists;
    }

    PClassDescriptor* const component = getClassDescriptor<PComponent>();
    PClassDescriptor* const instances = getClassDescriptor<PInstancesComponent>();
};

} // namespace

TEST_F(World, ABuiltTableRingsItsEmptySlotsInIndexOrderWithTheirDepths)
{
    PWorld world;
    EXPECT_EQ(world.getInstanceCount("PBase"), 0u); // no table yet
    EXPECT_EQ(world.releaseClassTable(), Result::Ok);
    ASSERT_EQ(world.initializeClassTable(), Result::Ok);
    const PArray<PWorldClassSlot>& table = world.getClassTable();
    ASSERT_EQ(table.getCount(), PClassDescriptor::getIndexedClassCount() + 1);
    const PDoubleLink* link = &table.m_els[0].m_link;
    // Index and link advance together, so slot i must be the i-th link of the ring, with no list
    // in between.
    for (uint32_t i = 0; i < table.getCount(); ++i, link = link->getNext()) {
        ASSERT_EQ(link, &table.m_els[i].m_link) << "slot " << i;
        EXPECT_EQ(table.m_els[i].m_instanceTotal, 0u);
        EXPECT_EQ(table.m_els[i].m_listCount, 0u);
    }
    // One step past the last slot leads back to slot 0, which closes the ring.
    EXPECT_EQ(link, &table.m_els[0].m_link);
    EXPECT_EQ(slot(world, getClassDescriptor<PBase>()).m_depth, 0);
    // PBase is at 0 and PComponent lies between the two, hence 2.
    EXPECT_EQ(slot(world, instances).m_depth, 2);
    EXPECT_EQ(table.m_els[table.getCount() - 1].m_depth, -1);

    // Ring neighbours point at the links inside the slots, so a table that moved its elements
    // would leave them dangling. An equal address shows that nothing moved.
    const PWorldClassSlot* before = table.m_els;
    EXPECT_EQ(world.initializeClassTable(), Result::Ok); // the same size: kept
    EXPECT_EQ(world.getClassTable().m_els, before);
}

TEST_F(World, AListCountsForItsClassAndItsAncestorsButSitsOnlyAfterItsOwnSlot)
{
    PWorld world;
    ASSERT_EQ(world.initializeClassTable(), Result::Ok);
    PCluster cluster;
    PBase* held = cluster.create(3, component); // before the cluster joins: accounted when it does
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(world.addCluster(cluster), Result::Ok);
    // Adding the same cluster again succeeds and must not count its lists twice, as the totals
    // below show.
    EXPECT_EQ(world.addCluster(cluster), Result::Ok);
    ASSERT_NE(cluster.create(10, instances), nullptr);

    EXPECT_EQ(slot(world, instances).m_instanceTotal, 10u);
    EXPECT_EQ(slot(world, instances).m_listCount, 1u);
    // The 3 plain components and the 10 derived objects make 13, in two lists.
    EXPECT_EQ(slot(world, component).m_instanceTotal, 13u);
    EXPECT_EQ(slot(world, component).m_listCount, 2u);
    EXPECT_EQ(world.getInstanceCount("PComponent"), 13u);
    EXPECT_EQ(world.getInstanceCount("PBase"), 13u);
    EXPECT_EQ(world.getInstanceCount("PNoSuchClass"), 0u);
    ASSERT_EQ(listsAfter(world, instances).size(), 1u);
    EXPECT_EQ(listsAfter(world, instances)[0]->m_class, instances);
    // Two lists are counted for PComponent, yet only its own follows its slot; the other hangs
    // after the slot of PInstancesComponent.
    EXPECT_EQ(listsAfter(world, component).size(), 1u);

    // Takes the list off the ring as well, and lowers the ancestor's total from 13 to 3.
    cluster.deleteInstancesOfType(*instances);
    EXPECT_EQ(slot(world, instances).m_instanceTotal, 0u);
    EXPECT_EQ(slot(world, instances).m_listCount, 0u);
    EXPECT_EQ(slot(world, component).m_instanceTotal, 3u);
    EXPECT_EQ(listsAfter(world, instances).size(), 0u);

    // A cluster that leaves takes its lists' accounts with it.
    world.removeCluster(&cluster);
    EXPECT_EQ(cluster.getOwnerWorld(), nullptr);
    EXPECT_EQ(world.getInstanceCount("PComponent"), 0u);
    EXPECT_FALSE(world.getClusterRing().isLinked());
}

TEST_F(World, TheTypedQueryPushesTheLiveObjectsOfAClassWithTheirListsClasses)
{
    PWorld world;
    ASSERT_EQ(world.initializeClassTable(), Result::Ok);
    PCluster first;
    PCluster second;
    ASSERT_EQ(world.addCluster(second), Result::Ok);
    ASSERT_EQ(world.addCluster(first), Result::Ok);
    PBase* objects = first.create(3, instances);
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(second.create(2, component), nullptr);
    // Objects of one create call lie one after another, so a step of getSize() bytes from the
    // first reaches the second of the three. Two stay alive.
    ASSERT_EQ(first.removeObject(reinterpret_cast<PBase*>(reinterpret_cast<char*>(objects) + instances->getSize())),
              Result::Ok);

    PClassDescriptor* descriptor = getClassDescriptor<PWorld>();
    // Two live objects from each cluster are pushed, 4 in all, and the return value is that
    // number.
    ASSERT_EQ(descriptor->pushObjectsOfType(&world, lua.L, "PComponent"), 4);
    std::vector<PClassDescriptor*> classes;
    for (int i = 1; i <= 4; ++i)
        classes.push_back(checkScriptObject(lua.L, i)->m_classDescriptor);
    EXPECT_EQ(classes, (std::vector<PClassDescriptor*>{component, component, instances, instances}));
    // Clears the stack, so that the check for 0 below shows what the failed queries pushed.
    lua_settop(lua.L, 0);
    for (const char* name : {"PNoSuchClass", "PCamera"})
        EXPECT_EQ(descriptor->pushObjectsOfType(&world, lua.L, name), -1) << name;
    EXPECT_EQ(lua_gettop(lua.L), 0);

    setGlobal("world", &world);
    ASSERT_EQ(lua.run("count = world:getInstanceCount('PInstancesComponent')"), "");
    EXPECT_EQ(lua.number("count"), 3); // the lists' sizes, deleted objects included
}

TEST_F(World, ClustersOfAnotherWorldStayThereAndAnEndedWorldLeavesItsClustersWorldless)
{
    PCluster cluster;
    PCluster other;
    {
        // Both worlds end with this block while the clusters, declared outside it, live on. The
        // clusters must then have lost their owner.
        PWorld world;
        ASSERT_EQ(world.initializeClassTable(), Result::Ok);
        ASSERT_EQ(world.addCluster(cluster), Result::Ok);
        ASSERT_NE(cluster.create(4, instances), nullptr);
        PWorld foreign;
        ASSERT_EQ(foreign.initializeClassTable(), Result::Ok);
        ASSERT_EQ(foreign.addCluster(other), Result::Ok);

        // Taking a cluster out of a world that does not own it changes nothing: the owner and the
        // count of 4 stay.
        foreign.removeCluster(&cluster);
        EXPECT_EQ(foreign.addCluster(cluster), Result::InvalidArgument);
        EXPECT_EQ(cluster.getOwnerWorld(), &world);
        EXPECT_EQ(world.getInstanceCount("PInstancesComponent"), 4u);
        EXPECT_EQ(foreign.getInstanceCount("PInstancesComponent"), 0u);
    }
    EXPECT_EQ(cluster.getOwnerWorld(), nullptr);
    EXPECT_EQ(other.getOwnerWorld(), nullptr);
    ASSERT_NE(cluster.create(1, instances), nullptr); // reported to no world
}
