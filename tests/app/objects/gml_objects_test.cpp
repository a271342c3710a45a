/*
 * Checks how the GML object table, its instances and their variables behave together in a small
 * world of objects with fixed parents. Tests create instances through the fixture and look at them
 * by several routes: the object's variable handle, the instance itself, the instance lists and the
 * manager's lookup by id. Objects 10, 11 and 12 form one line of descent, 20 is pooled, 30 carries
 * a sprite, and 40 and 50 cover an absent parent and an absent record. The lists, the object table
 * and the block pools are global, so tests that drain a pool return its blocks before they go on.
 */
#include <algorithm>
#include <vector>

#include "gml/alarms.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "tests/app/support/gml_world.h"
#include "tests/support/log_capture.h"

namespace {

using gml::GMLObject;
using gml::GMLObjectInstance;
using gml::GMLVarHandle;
using gml::GMLVarKind;
using ObjectVariables = vtest::GMLWorld;
using Objects = vtest::GMLWorld;

// A variable number that a newly made instance holds as None, so a test sees nothing there but its
// own writes. Reused pooled instances are the exception.
constexpr int32_t kVariable = 300;

// Compares pointers, not ids. It serves the checks where absence alone counts; checks that also
// fix the order compare whole lists.
bool listed(const gml::InstanceList& list, const GMLObjectInstance* instance)
{
    return std::find(list.begin(), list.end(), instance) != list.end();
}

TEST_F(ObjectVariables, ReadTheFirstInstanceAndWriteEveryInstanceOfTheObjectAndItsDescendants)
{
    GMLObjectInstance* first = create(10);
    GMLObjectInstance* child = create(11);
    GMLObjectInstance* grandchild = create(12);
    var(first, kVariable).assign_int(4);
    // The handle is fetched once and used again after another instance has been made. It has to
    // look up the instances at each call, otherwise the add further down would miss the new one.
    GMLVarHandle* variable = gml::getOrCreateGMLObject(10)->objectVar(kVariable);
    EXPECT_EQ(variable->to_int(), 4);

    variable->assign_int(5);
    for (GMLObjectInstance* instance : {first, child, grandchild})
        EXPECT_EQ(var(instance, kVariable).to_int(), 5);
    // Made after the write, so it starts without a value: an assignment through the object is not
    // remembered for instances to come.
    GMLObjectInstance* later = create(10);
    EXPECT_EQ(var(later, kVariable).type(), GMLVarKind::None);

    // Each instance combines its own value.
    var(child, kVariable).assign_int(9);
    // first goes from 5 to 6, child from 9 to 10, and later counts its None as 0 and gets 1.
    // Computing once from the first instance and spreading the result would give 6 three times.
    variable->add_assign_int(1);
    EXPECT_EQ(var(first, kVariable).to_int(), 6);
    EXPECT_EQ(var(child, kVariable).to_int(), 10);
    EXPECT_EQ(var(later, kVariable).to_int(), 1);
}

TEST_F(ObjectVariables, AParentWithChildInstancesOnlyReadsTheFirstChild)
{
    // Object 10 has no instance of its own here. Its list holds the instance of 12 first and that
    // of 11 second, by creation.
    create(12);
    GMLObjectInstance* second = create(11);
    var(second, kVariable).assign_string(u"second");
    GMLVarHandle through = GMLVarHandle::from_object(gml::getOrCreateGMLObject(10)).Get(kVariable);
    // The second instance does have a value, so None shows that a read stops at the first instance
    // and does not search on.
    EXPECT_EQ(through.type(), GMLVarKind::None);
    // The handle taken before this write sees the new string, so it refers to the variable and
    // holds no copy of its value.
    gml::getOrCreateGMLObject(12)->firstInstance()->instanceVar(kVariable)->assign_string(u"first");
    EXPECT_EQ(through.as_string(), u"first");
}

TEST_F(ObjectVariables, AnElementWrittenThroughTheObjectChangesTheFirstInstanceOnly)
{
    GMLObjectInstance* first = create(10);
    GMLObjectInstance* second = create(10);
    // Unlike assign_int on the handle itself, which reaches both instances, going through
    // element() touches the first instance's variable alone.
    gml::getOrCreateGMLObject(10)->objectVar(kVariable)->element(2).assign_int(7);
    EXPECT_EQ(var(first, kVariable).element(2).to_int(), 7);
    EXPECT_EQ(var(second, kVariable).type(), GMLVarKind::None);
}

TEST_F(ObjectVariables, WithoutInstancesAWriteIsLostAndAReadAnswersNone)
{
    GMLVarHandle* variable = gml::getOrCreateGMLObject(10)->objectVar(kVariable);
    // With no instance to hold it the 5 goes nowhere. The handle keeps nothing for itself, and the
    // instance created at the end does not inherit the value either.
    variable->assign_int(5);
    EXPECT_EQ(variable->type(), GMLVarKind::None);
    EXPECT_EQ(variable->to_int(), 0);
    EXPECT_EQ(variable->as_string(), u"");
    EXPECT_EQ(variable->element(1).type(), GMLVarKind::None);
    EXPECT_EQ(var(create(10), kVariable).type(), GMLVarKind::None);
}

TEST_F(Objects, CreatingAGrandchildCreatesBothAncestors)
{
    // The table is global, so this holds only because each world's destructor frees it. Were the
    // entry already there, the checks below would prove nothing about ancestors being made.
    ASSERT_EQ(gml::ObjectPointerTable[10], nullptr);
    GMLObject* grandchild = gml::getOrCreateGMLObject(12);
    ASSERT_NE(gml::ObjectPointerTable[11], nullptr);
    ASSERT_NE(gml::ObjectPointerTable[10], nullptr);
    EXPECT_EQ(grandchild->parent(), gml::ObjectPointerTable[11]);
    EXPECT_EQ(grandchild->parent()->parent(), gml::ObjectPointerTable[10]);
    EXPECT_EQ(gml::ObjectPointerTable[10]->parent(), nullptr);
    // A second request finds the table entry and answers the same object; instances and parent
    // links rely on that identity.
    EXPECT_EQ(gml::getOrCreateGMLObject(12), grandchild);
    // Object 20 has m_pooling = 1 in the world's tables, which selects the pooled class. Object 12
    // leaves it unset and gets the plain one.
    EXPECT_NE(dynamic_cast<gml::GMLObjectPooled*>(gml::getOrCreateGMLObject(20)), nullptr);
    EXPECT_EQ(dynamic_cast<gml::GMLObjectPooled*>(grandchild), nullptr);
}

TEST_F(Objects, InstancesAreListedByTheirObjectEachAncestorAndAllInstancesUntilDestroyed)
{
    GMLObjectInstance* root = create(10);
    GMLObjectInstance* grandchild = create(12);
    GMLObject* objects[] = {gml::getOrCreateGMLObject(10), gml::getOrCreateGMLObject(11),
                            gml::getOrCreateGMLObject(12)};
    // root belongs to object 10 alone, while grandchild is listed by 12, 11 and 10. Within a list
    // the order is that of creation.
    EXPECT_EQ(objects[0]->GetInstanceList(), gml::InstanceList({root, grandchild}));
    EXPECT_EQ(objects[1]->GetInstanceList(), gml::InstanceList({grandchild}));
    EXPECT_EQ(gml::AllInstancesList, gml::InstanceList({root, grandchild}));
    EXPECT_TRUE(objects[1]->hasInstance(grandchild));
    EXPECT_FALSE(objects[1]->hasInstance(root));

    // Unlinking has to reach the ancestors' lists as well, or objects 10 and 11 would go on
    // listing an instance that is gone.
    destroy(grandchild);
    for (GMLObject* object : objects)
        EXPECT_FALSE(listed(object->GetInstanceList(), grandchild));
    EXPECT_EQ(gml::AllInstancesList, gml::InstanceList({root}));
    EXPECT_EQ(objects[1]->firstInstance(), nullptr);
}

TEST_F(Objects, APooledInstanceComesBackWithItsVariablesANewIdAndLastInTheLists)
{
    GMLObject* pooled = gml::getOrCreateGMLObject(20);
    GMLObjectInstance* kept = create(20);
    GMLObjectInstance* other = create(20);
    var(kept, kVariable).assign_int(42);
    kept->alarms()->alarm(1)->setCounter(8);
    int32_t oldId = kept->id();
    destroy(kept);
    // The pooled object keeps the destroyed instance on its own free list, yet the global list
    // drops it as it would any other.
    EXPECT_EQ(static_cast<gml::GMLObjectPooled*>(pooled)->pooledCount(), 1);
    EXPECT_FALSE(listed(gml::AllInstancesList, kept));

    GMLObjectInstance* again = create(20);
    // The same address shows that the instance was reused. This is an ASSERT because the checks of
    // retained values below mean nothing for a different instance.
    ASSERT_EQ(again, kept);
    EXPECT_EQ(var(again, kVariable).to_int(), 42);
    EXPECT_EQ(again->alarms()->alarm(1)->counter(), 8);
    // A reused instance gets a fresh id, so that an old id kept somewhere finds null and not the
    // new occupant. The alarms' owner id has to follow, since alarms find their instance through
    // it.
    EXPECT_GT(again->id(), oldId);
    EXPECT_EQ(again->alarms()->ownerId(), again->id());
    EXPECT_EQ(manager->FindInstance(again->id()), again->record());
    EXPECT_EQ(manager->FindInstance(oldId), nullptr);
    // kept was created before other but now stands behind it: coming back from the pool links the
    // instance at the end, like a new one.
    EXPECT_EQ(pooled->GetInstanceList(), gml::InstanceList({other, again}));
    EXPECT_EQ(gml::AllInstancesList.back(), again);
}

TEST_F(Objects, InstancesGetIdsFrom120001AndAreFoundThroughTheirRecords)
{
    GMLObjectInstance* first = create(10);
    GMLObjectInstance* second = create(30);
    // An id given by the caller is used as it is and leaves the counter alone, so nextId() still
    // answers 120002, the last id handed out.
    GMLObjectInstance* given = create(10, 777);
    EXPECT_EQ(first->id(), 120001);
    EXPECT_EQ(second->id(), 120002);
    EXPECT_EQ(given->id(), 777);
    EXPECT_EQ(manager->nextId(), 120002);
    InstanceRecord* record = manager->FindInstance(120001);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->instance, first);
    EXPECT_EQ(record->objectIndex, 10);
    EXPECT_EQ(record->depth, 7);
    EXPECT_EQ(manager->FindInstance(-1), nullptr);
    EXPECT_EQ(manager->FindInstance(120009), nullptr);

    // Values reach instances and objects by number.
    EXPECT_EQ(GMLVarHandle::from_int(120002).as_instance(), second);
    // A number resolves first to an instance with that id, giving its object, or else to an object
    // with that index, as 10.0 does. 5000 is neither and gives null.
    EXPECT_EQ(GMLVarHandle::from_int(120002).as_object(), gml::getOrCreateGMLObject(30));
    EXPECT_EQ(GMLVarHandle::from_real(10.0).as_object(), gml::getOrCreateGMLObject(10));
    EXPECT_EQ(GMLVarHandle::from_int(5000).as_object(), nullptr);
    EXPECT_EQ(GMLVarHandle::from_instance(second).as_object(), gml::getOrCreateGMLObject(30));
    var(second, kVariable).assign_int(3);
    EXPECT_EQ(GMLVarHandle::from_int(120002).Get(kVariable).to_int(), 3);
    EXPECT_EQ(GMLVarHandle::from_instance(second).Get(kVariable).to_int(), 3);
    // An id that finds nobody yields a value of kind Int here, not None, so a test for None does
    // not detect a failed lookup.
    EXPECT_EQ(GMLVarHandle::from_int(120009).Get(kVariable).type(), GMLVarKind::Int);
    EXPECT_EQ(GMLVarHandle::from_object(gml::getOrCreateGMLObject(30)).Get(kVariable).to_int(), 3);
    GMLVarHandle stored = GMLVarHandle::from_int(0);
    // Storing an instance in a plain value keeps its id as an Int and no pointer. Null is stored
    // as -1, an id that FindInstance answers with null.
    stored.assign_instance(second);
    EXPECT_EQ(stored.type(), GMLVarKind::Int);
    EXPECT_EQ(stored.to_int(), 120002);
    stored.assign_instance(nullptr);
    EXPECT_EQ(stored.to_int(), -1);
}

TEST_F(Objects, OperatorRowsOfInstancesAndObjects)
{
    GMLObjectInstance* instance = create(10);
    GMLVarHandle instanceValue = GMLVarHandle::from_instance(instance);
    GMLVarHandle objectValue = GMLVarHandle::from_object(gml::getOrCreateGMLObject(10));
    GMLVarHandle five = GMLVarHandle::from_int(5);
    GMLVarHandle objectFive = GMLVarHandle::from_object(gml::getOrCreateGMLObject(5));
    // Against a number, an instance compares by its id and an object by its index, and both
    // operand orders must agree.
    EXPECT_TRUE(GMLVarHandle::compare_equal(instanceValue, GMLVarHandle::from_int(instance->id())));
    EXPECT_TRUE(GMLVarHandle::compare_equal(GMLVarHandle::from_int(instance->id()), instanceValue));
    EXPECT_TRUE(GMLVarHandle::compare_equal(five, objectFive));
    EXPECT_TRUE(GMLVarHandle::compare_equal(objectFive, five));
    // An instance does not equal its own object.
    EXPECT_FALSE(GMLVarHandle::compare_equal(instanceValue, objectValue));
    EXPECT_FALSE(GMLVarHandle::compare_equal(objectValue, instanceValue));
    EXPECT_TRUE(GMLVarHandle::compare_equal(objectValue, GMLVarHandle::from_object(gml::getOrCreateGMLObject(10))));
    EXPECT_EQ(objectValue.to_int(), 10);
}

TEST_F(Objects, AnObjectWithoutRecordHasNoParentAndItsInstancesNoSprite)
{
    vtest::LogCapture log;
    GMLObjectInstance* orphan = create(40);
    EXPECT_EQ(orphan->object()->parent(), nullptr);
    EXPECT_TRUE(log.contains(Vudad::MessageWarning, "GML object 40 names parent 99, which has no record\n"));
    // Object 50 has no record at all, whereas 40 has one that names an absent parent. Hence a
    // trace line here and a warning there; in both cases the instance is still made.
    GMLObjectInstance* unknown = create(50);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->object()->parent(), nullptr);
    EXPECT_TRUE(log.contains(Vudad::MessageTrace,
                             "GML object 50 has no record: it has no parent, its instances no sprite\n"));
    // The count is 1, for object 50: 40 has a record, and the absent parent 99 adds nothing.
    gml::reportObjectsWithoutRecord();
    EXPECT_TRUE(log.contains(Vudad::MessageInfo,
                             "GML objects without a record: 1 (no parent, no sprite); debug.log lists them\n"));
    EXPECT_EQ(var(unknown, gml::builtin::sprite_index).to_int(), -1);
    EXPECT_EQ(var(unknown, gml::builtin::mask_index).to_int(), -1);
    EXPECT_EQ(var(unknown, gml::builtin::depth).to_int(), 0);
    EXPECT_EQ(var(unknown, gml::builtin::visible).to_int(), 0);
    EXPECT_EQ(unknown->record()->objectIndex, 50);
}

// Exhaustion of the instance, slot or record pool: no instance is made and nothing is linked.
TEST_F(Objects, WithAPoolRunDryCreateInstanceAnswersNullAndLinksNothing)
{
    vtest::LogCapture log;
    // Pairs a pool with the function that returns its blocks. The two must match, or the blocks
    // would be handed back to the wrong pool.
    struct Case
    {
        gml::GMLPools::Pool pool;
        void (*give)(void*);
    };
    const Case cases[] = {{gml::GMLPools::Instances, gml::GMLPools::freeInstance},
                          {gml::GMLPools::VariableSlots, gml::GMLPools::freeVariableSlot},
                          {gml::GMLPools::Records, gml::GMLPools::freeRecord}};
    // Made before any pool is drained, so that the only thing left to run short is createInstance.
    GMLObject* object = gml::getOrCreateGMLObject(10);
    for (const Case& dry : cases) {
        gml::FixedBlockPool& pool = *gml::GMLPools::pool(dry.pool);
        // Taken before draining, because the blocks the test holds count as in use too. Once they
        // are back, an equal figure shows that createInstance returned its instance block when a
        // later step failed.
        uint32_t instancesBefore = gml::GMLPools::pool(gml::GMLPools::Instances)->inUse();
        std::vector<void*> taken;
        while (void* block = pool.take())
            taken.push_back(block);
        EXPECT_EQ(object->createInstance(-1), nullptr) << pool.name();
        EXPECT_TRUE(gml::AllInstancesList.empty()) << pool.name();
        for (void* block : taken)
            dry.give(block);
        EXPECT_EQ(gml::GMLPools::pool(gml::GMLPools::Instances)->inUse(), instancesBefore) << pool.name();
    }
    EXPECT_TRUE(
        log.contains(Vudad::MessageError, "ObjectManager: no instance record left, an instance of object 10 is not made\n"));
    ASSERT_NE(create(10), nullptr);
}

TEST_F(Objects, WithNoSlotLeftInstanceVarHandsOutAScratchThatHoldsNothing)
{
    vtest::LogCapture log;
    // The instance has to exist before the slots run out, since createInstance itself fails
    // without a slot.
    GMLObjectInstance* instance = create(10);
    gml::FixedBlockPool& slots = *gml::GMLPools::pool(gml::GMLPools::VariableSlots);
    std::vector<void*> taken;
    while (void* block = slots.take())
        taken.push_back(block);
    // The caller gets a handle it can write to instead of null, but the next call reads None
    // again: the scratch does not carry the 5 over.
    GMLVarHandle* scratch = instance->instanceVar(kVariable);
    ASSERT_NE(scratch, nullptr);
    scratch->assign_int(5);
    EXPECT_EQ(instance->instanceVar(kVariable)->type(), GMLVarKind::None);
    for (void* block : taken)
        gml::GMLPools::freeVariableSlot(block);
    instance->instanceVar(kVariable)->assign_int(5);
    EXPECT_EQ(instance->instanceVar(kVariable)->to_int(), 5);
}

} // namespace
