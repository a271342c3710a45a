// The collision manager's frame pass over live instances with their events.
#include <gtest/gtest.h>

#include "app/collision/collision_manager.h"
#include "app/objects/instance_builtins.h"
#include "app/objects/object_manager.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/services.h"
#include "tests/app/support/game_events.h"
#include "tests/app/support/installed_asset_tables.h"
#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/collision_tables.h"

namespace {

namespace kit = Vellmark::DataKit;

// Sprite 4: 10 x 10, box 0..9. Objects 1 (solid) and 2 collide with each other, 3 is a child of
// 2; 5 has no collision event. Every one has the sprite and collisions on.
vtest::InstalledAssetTables::Tables passTables()
{
    vtest::InstalledAssetTables::Tables tables;
    EXPECT_EQ(kit::writeSprites({{.m_index = 4, .m_width = 10, .m_height = 10, .m_boxRight = 9, .m_boxBottom = 9,
                                  .m_name = "Four"}},
                                tables.sprites),
              0u);
    EXPECT_EQ(kit::writeObjects({{.m_index = 1, .m_sprite = 4, .m_solid = 1, .m_collision = 1},
                                 {.m_index = 2, .m_sprite = 4, .m_collision = 1},
                                 {.m_index = 3, .m_sprite = 4, .m_parent = 2, .m_collision = 1},
                                 {.m_index = 5, .m_sprite = 4, .m_solid = 1, .m_collision = 1}},
                                tables.objects),
              0u);
    kit::Bytes events, masks;
    // Object 2 lists itself as well as 1, while 3 and 5 get no entry: 3 can only collide through
    // its parent's entry and 5 not at all.
    EXPECT_EQ(kit::writeCollisionEvents({{1, {2}}, {2, {1, 2}}}, events), 0u);
    EXPECT_EQ(kit::writeCollisionMasks({}, masks), 0u);
    // The entry names are built from the same two constants that the fixture later loads by, so a
    // change on one side must be made on the other. The mask table is written empty but still has
    // to be present, because its load is expected to return 0 too.
    tables.others = {{.m_name = kit::tableEntryName(kit::kCollisionEventsFile), .m_bytes = events},
                     {.m_name = kit::tableEntryName(kit::kCollisionMasksFile), .m_bytes = masks}};
    return tables;
}

// Ties an object manager and a collision manager to the process-wide services for the length of
// one test. A test makes instances, brings their bodies up to date, defines events and then runs a
// frame or a query.
struct CollisionPass : testing::Test
{
    // The members are already built when this body runs, so the managers can be published and
    // linked here. Both tables are loaded before the grid is set up and before a test can make its
    // first instance.
    CollisionPass()
    {
        gml::shellServices().objects = objects.get();
        gml::shellServices().collisions = collisions.get();
        objects->SetCollisionManager(collisions.get());
        EXPECT_EQ(collisions->LoadCollisionEvents(kit::kCollisionEventsFile), 0u);
        EXPECT_EQ(collisions->LoadCollisionMasks(kit::kCollisionMasksFile), 0u);
        collisions->SetupGrid(1024, 600);
    }
    // The order matters. Pending destroys run while both managers are alive, then the object
    // manager goes while the collision manager it was given still exists. The collision service is
    // cleared before its manager is freed, and the object table goes last so that the next test
    // starts with fresh objects.
    ~CollisionPass() override
    {
        gml::processDeferredDestroys();
        objects.reset();
        gml::shellServices().collisions = nullptr;
        collisions.reset();
        gml::shellServices().objects = nullptr;
        gml::freeObjectTable();
    }

    // The position is set after the instance has been created, so tests call UpdateDirtyBodies
    // before they rely on where a body is. The reference points into the instance's own record and
    // must not be used once a destroy has been processed.
    InstanceRecord& make(int32_t object, double x, double y)
    {
        gml::GMLObjectInstance* instance = gml::getOrCreateGMLObject(object)->createInstance(-1);
        InstanceRecord* record = instance->record();
        record->SetPosition(x, y);
        return *record;
    }
    // Destroys asked for by events are carried out only after the pass, as a frame would do it. A
    // test that reads a destroyed instance must call DetectCollisions itself and look before this
    // second step.
    void frame()
    {
        collisions->DetectCollisions(0.0);
        gml::processDeferredDestroys();
    }

    // Declaration order is part of the setup: the collision manager takes the archive from assets
    // and the address of the object manager's update list, so both must be built before it.
    vtest::InstalledAssetTables assets{passTables()};
    vtest::GameEvents events;
    std::unique_ptr<shell::ObjectManager> objects = std::make_unique<shell::ObjectManager>();
    std::unique_ptr<shell::CollisionManager> collisions =
        std::make_unique<shell::CollisionManager>(&assets.archive(), &objects->updateList());
};

std::string idOf(gml::GMLObjectInstance* instance)
{
    return std::to_string(instance->id());
}

} // namespace

TEST_F(CollisionPass, InstancesWithEventsForEachOtherRunBothWaysForEachOfThem)
{
    // The boxes cover x 100..109 and 105..114, so they overlap from the start and no speed is
    // needed to bring them together.
    InstanceRecord& a = make(1, 100, 100);
    InstanceRecord& b = make(2, 105, 100);
    ASSERT_NE(a.collisionBody, nullptr);
    collisions->UpdateDirtyBodies();
    std::vector<std::string> trace;
    // Each object gets an event for the other one. Both write to one trace, as self(other), so the
    // order across the two objects can be checked.
    for (int object : {1, 2})
        events.define(object, EventType::Collision, object == 1 ? 2 : 1,
                      [&](gml::GMLObjectInstance* self, gml::GMLObjectInstance* other) {
                          trace.push_back(idOf(self) + "(" + idOf(other) + ")");
                      });
    frame();
    const std::string ia = std::to_string(a.id), ib = std::to_string(b.id);
    // Each instance has its own turn in the pass, and a turn runs its own event first and then the
    // other's. With a first and b second that gives a(b), b(a) and then b(a), a(b), four runs for
    // one overlapping pair.
    EXPECT_EQ(trace, (std::vector<std::string>{ia + "(" + ib + ")", ib + "(" + ia + ")", ib + "(" + ia + ")",
                                               ia + "(" + ib + ")"}));
}

TEST_F(CollisionPass, ASolidInstanceStillOverlappingStaysAndANonSolidOneMoves)
{
    // Two separate pairs, 200 apart so that they can't touch each other. In each pair the tested
    // instance stands 3 to the left of its partner, and only which of the two is solid differs.
    InstanceRecord& solid = make(1, 100, 100);
    InstanceRecord& soft = make(2, 300, 100);
    make(2, 103, 100);
    make(1, 303, 100);
    collisions->UpdateDirtyBodies();
    // No callback is given for either event, so a change of x can only come from the movement that
    // the pass itself makes.
    events.define(1, EventType::Collision, 2);
    events.define(2, EventType::Collision, 1);
    solid.SetHspeedVspeed(2, 0);
    soft.SetHspeedVspeed(2, 0);
    frame();
    // A step of 2 would put the solid one's box at 102..111, still over its partner at 103..112,
    // so it is kept at 100. The soft one ends at 302..311, also still over its partner at
    // 303..312, and keeps the step.
    EXPECT_EQ(solid.x, 100);
    EXPECT_EQ(soft.x, 302);
}

TEST_F(CollisionPass, AnEventThatDestroysItsInstanceEndsItsPassAndItDoesNotMove)
{
    InstanceRecord& doomed = make(2, 100, 100);
    make(1, 104, 100);
    collisions->UpdateDirtyBodies();
    doomed.SetHspeedVspeed(3, 0);
    int runs = 0;
    // The handler destroys its own instance in the middle of the pass. The pass must then stop
    // working on that instance, though it still has a speed of 3 to use up.
    events.define(2, EventType::Collision, 1, [&](gml::GMLObjectInstance* self, gml::GMLObjectInstance*) {
        ++runs;
        gml::destroyInstance(gml::GMLVarHandle::from_instance(self));
    });
    const double x = doomed.x;
    // Called directly and not through frame(), because the checks below read the record, which has
    // to outlive the pass until the deferred destroys are processed.
    collisions->DetectCollisions(0.0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(doomed.x, x);
    // The body is given up at once, while the record waits for the deferred step. That keeps later
    // tests in the same pass from hitting the destroyed instance.
    EXPECT_EQ(doomed.collisionBody, nullptr);
    gml::processDeferredDestroys();
}

TEST_F(CollisionPass, ChildrenCollideAsTheirParentAndWithoutEventsInstancesJustMove)
{
    make(1, 100, 100);
    InstanceRecord& child = make(3, 104, 100);
    InstanceRecord& loner = make(5, 400, 100);
    collisions->UpdateDirtyBodies();
    int runs = 0;
    // The event names object 2, but the only partner in reach is an instance of 3. It counts only
    // if the child is taken for its parent.
    events.define(1, EventType::Collision, 2, [&](gml::GMLObjectInstance*, gml::GMLObjectInstance*) { ++runs; });
    // Speed and gravity are both zeroed so that nothing can carry the loner away from x 400,
    // whatever the pass does with instances that have no collision event.
    loner.SetHspeedVspeed(0, 0);
    loner.gravity = 0;
    child.SetHspeedVspeed(0, 0);
    frame();
    EXPECT_EQ(runs, 1); // speed 0: one test a frame
    frame();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(loner.x, 400);
}

TEST_F(CollisionPass, MovingToContactStopsBeforeTheFirstSolidStep)
{
    InstanceRecord& mover = make(2, 100, 100);
    make(1, 100, 115); // five free rows below the mover's box (100..109)
    collisions->UpdateDirtyBodies();
    // Direction 270 is down, towards larger y, and 10 is the longest way allowed. The steps to y
    // 105 are free (box 105..114); a sixth would put the bottom row on 115, where the solid
    // begins.
    collisions->MoveInstance(*mover.collisionBody, 270, 10, shell::CollisionManager::Motion::Contact, true);
    EXPECT_EQ(mover.y, 105);
    // With nothing below it, this one uses the whole distance and goes from 100 to 110.
    InstanceRecord& free = make(2, 500, 100);
    collisions->MoveInstance(*free.collisionBody, 270, 10, shell::CollisionManager::Motion::Contact, true);
    EXPECT_EQ(free.y, 110);
    // Already touching: nothing moves.
    collisions->MoveInstance(*mover.collisionBody, 270, 10, shell::CollisionManager::Motion::Contact, true);
    EXPECT_EQ(mover.y, 105);
}

namespace {

gml::GMLObject* objectOf(int32_t index)
{
    return gml::getOrCreateGMLObject(index);
}

// A result of kind None becomes -1, so that a miss and a found id can be compared in the same way.
int32_t idIn(const gml::GMLVarHandle& value)
{
    return value.type() == gml::GMLVarKind::None ? -1 : value.to_int();
}

} // namespace

TEST_F(CollisionPass, InstancesAreCreatedFoundCountedAndDestroyedOnce)
{
    int created = 0;
    events.define(2, EventType::Create, 0, [&](gml::GMLObjectInstance*, gml::GMLObjectInstance*) { ++created; });
    gml::GMLVarHandle made = gml::instance_create(40, 50, objectOf(2));
    EXPECT_EQ(created, 1); // before the call returned
    gml::GMLObjectInstance* first = made.as_instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->record()->x, 40);
    // Made from the child object so that the count, find and nearest calls below show that asking
    // for 2 takes in its descendants as well.
    gml::GMLObjectInstance* second = gml::instance_create(60, 50, objectOf(3)).as_instance(); // a child of 2

    EXPECT_EQ(gml::instance_number(objectOf(2)), 2);
    // A negative index is treated as the first one, but an index past the last gives back a plain
    // Int and not an instance.
    EXPECT_EQ(gml::instance_find(objectOf(2), -3).as_instance(), first);
    EXPECT_EQ(gml::instance_find(objectOf(2), 1).as_instance(), second);
    EXPECT_EQ(gml::instance_find(objectOf(2), 2).type(), gml::GMLVarKind::Int);
    // The instances stand at x 40 and 60, both 10 to the side of 50 and at the same height. At 59
    // the distances are 19 and 1, so the second wins.
    EXPECT_EQ(gml::instance_nearest(50, 0, objectOf(2)).as_instance(), first); // equally far: the earlier
    EXPECT_EQ(gml::instance_nearest(59, 0, objectOf(2)).as_instance(), second);
    EXPECT_TRUE(gml::instance_exists(made));

    int destroyed = 0;
    events.define(2, EventType::Destroy, 0, [&](gml::GMLObjectInstance*, gml::GMLObjectInstance*) { ++destroyed; });
    gml::instance_destroy(first, first);
    // The second call on the same instance must not run the Destroy event again. The instance is
    // still in memory here, since deferred destroys are processed only at the end of the test.
    gml::instance_destroy(first, first);
    EXPECT_EQ(destroyed, 1);
    // The handle still refers to the instance, yet it no longer counts as existing, even before
    // the deferred destroys have run.
    EXPECT_FALSE(gml::instance_exists(made));
    EXPECT_EQ(gml::instance_number(objectOf(2)), 1);
    gml::processDeferredDestroys();
}

TEST_F(CollisionPass, PlaceQueriesFindOthersNeverSelf)
{
    InstanceRecord& self = make(2, 100, 100);
    InstanceRecord& other = make(2, 200, 100);
    InstanceRecord& child = make(3, 300, 100);
    collisions->UpdateDirtyBodies();
    const gml::GMLVarHandle me = gml::GMLVarHandle::from_instance(self.instance);
    const gml::GMLVarHandle two = gml::GMLVarHandle::from_object(objectOf(2));
    EXPECT_FALSE(gml::place_meeting(me, 100, 100, two)); // only itself there
    // The query tries the caller's box at the given place: 195..204 meets the other's 200..209.
    // The caller's real position plays no part.
    EXPECT_EQ(idIn(gml::instance_place(me, 195, 100, two)), other.id);
    EXPECT_EQ(idIn(gml::instance_place(me, 295, 100, two)), child.id); // a descendant
    EXPECT_EQ(idIn(gml::instance_place(me, 295, 100, gml::GMLVarHandle::from_object(objectOf(1)))), -1);
    EXPECT_EQ(idIn(gml::instance_place(me, 195, 100, gml::GMLVarHandle::from_instance(other.instance))), other.id);
    EXPECT_EQ(self.x, 100); // the instance never moved

    // A position query tests a single point against the boxes: 205 lies in 200..209 and 305 in
    // 300..309, while 250 falls in the gap between them.
    EXPECT_TRUE(gml::position_meeting(205, 105, two));
    EXPECT_EQ(idIn(gml::instance_position(305, 105, two)), child.id);
    EXPECT_FALSE(gml::position_meeting(250, 105, two));
}

TEST_F(CollisionPass, AnArrayOfObjectsFindsInstancesOfEachAndOfTheirDescendants)
{
    InstanceRecord& self = make(5, 100, 100);
    InstanceRecord& one = make(1, 200, 100);
    InstanceRecord& child = make(3, 300, 100);
    make(5, 400, 100);
    collisions->UpdateDirtyBodies();
    const gml::GMLVarHandle me = gml::GMLVarHandle::from_instance(self.instance);
    // The first two start without a value and become arrays when element() is used on them. The
    // third is an array from the start but has no elements.
    gml::GMLVarHandle oneAndTwo, numberAndTwo, empty = gml::GMLVarHandle::from_type(gml::GMLVarKind::Array);
    oneAndTwo.element(0).assign_object(objectOf(1));
    oneAndTwo.element(1).assign_object(objectOf(2));
    numberAndTwo.element(0).assign_int(1); // not an object: it names nothing
    numberAndTwo.element(1).assign_object(objectOf(2));
    const struct
    {
        // Held by reference, so the arrays checked for length after the loop are the very ones
        // that were passed to the queries.
        const gml::GMLVarHandle& objects;
        double x;
        int32_t found;
    } cases[] = {{oneAndTwo, 195, one.id}, {oneAndTwo, 295, child.id}, {oneAndTwo, 395, -1},
                 {numberAndTwo, 195, -1}, {numberAndTwo, 295, child.id}, {empty, 195, -1}};
    for (const auto& query : cases)
        EXPECT_EQ(idIn(gml::instance_place(me, query.x, 100, query.objects)), query.found) << query.x;
    EXPECT_EQ(oneAndTwo.array_length(), 2u); // the query grew no array
    EXPECT_EQ(empty.array_length(), 0u);
}

TEST_F(CollisionPass, PointAndLineQueriesTakeEveryInstanceAndLengthenTheSegment)
{
    std::vector<InstanceRecord*> many;
    // Forty to a row and 20 apart, with boxes only 10 wide, so no two overlap. The last, number
    // 299, lands at x 380, y 140 and is the only one that covers the point asked for below.
    for (int i = 0; i < 300; ++i)
        many.push_back(&make(5, 20.0 * (i % 40), 20.0 * (i / 40)));
    collisions->UpdateDirtyBodies();
    gml::GMLObjectInstance* last = many.back()->instance;
    EXPECT_EQ(gml::collision_point(nullptr, many.back()->x + 1, many.back()->y + 1, objectOf(5), false, false), last);
    // The same point with the last argument true leaves out the calling instance, and nothing else
    // is there.
    EXPECT_EQ(gml::collision_point(last, many.back()->x + 1, many.back()->y + 1, objectOf(5), false, true), nullptr);

    InstanceRecord& beyond = make(2, 10.5, -5); // box x 10.5..19.5, y -5..4
    collisions->UpdateDirtyBodies();
    // The segment ends at x 10, half a unit short of the box at 10.5, so it can only hit because
    // the query lengthens it. A null object finds nothing, even on the same segment.
    EXPECT_EQ(gml::collision_line(nullptr, 0, 0, 10, 0, objectOf(2), false, false), beyond.instance);
    EXPECT_EQ(gml::collision_line(nullptr, 0, 0, 10, 0, nullptr, false, false), nullptr);
}

TEST_F(CollisionPass, MoveContactSolidStopsAtTheSolidOrTheRoomDiagonal)
{
    InstanceRecord& mover = make(2, 100, 100);
    make(1, 100, 115);
    collisions->UpdateDirtyBodies();
    gml::move_contact_solid(mover.instance, 270, 10);
    EXPECT_EQ(mover.y, 105);
    InstanceRecord& far = make(2, 600, 0);
    // A negative distance makes the call work out its limit from the room's size, so both globals
    // must be set first.
    gml::BuiltinGlobals::room_width.assign_int(1024);
    gml::BuiltinGlobals::room_height.assign_int(600);
    gml::move_contact_solid(far.instance, 270, -1);
    // The limit comes from the product of the sides and is cut to whole steps, so 783 steps of 1
    // lead from y 0 to 783.
    EXPECT_EQ(far.y, 783); // sqrt(1024 x 600) = 783.8 steps at most
    // The target is straight above, at y 0, and up is negative y, so the whole speed of 4 goes
    // into vspeed.
    gml::move_towards_point(far.instance, 600, 0, 4);
    EXPECT_DOUBLE_EQ(far.vspeed, -4);
}

TEST_F(CollisionPass, ActivationTakesAllAnObjectWithItsChildrenOrOneInstance)
{
    InstanceRecord& parent = make(2, 0, 0);
    InstanceRecord& child = make(3, 50, 0);
    InstanceRecord& other = make(5, 100, 0);
    gml::instance_deactivate_all(nullptr, nullptr, false);
    // A deactivated instance loses its body and is no longer counted, but its record stays and can
    // be read through the reference.
    EXPECT_EQ(child.collisionBody, nullptr);
    EXPECT_EQ(gml::instance_number(objectOf(2)), 0);
    gml::instance_activate_object(gml::GMLVarHandle::from_instance(child.instance));
    EXPECT_EQ(child.deactivated, 0);
    EXPECT_NE(child.collisionBody, nullptr);
    EXPECT_EQ(parent.deactivated, 1);
    // Everything is switched off again so that the next call has to bring back both parent and
    // child by itself.
    gml::instance_deactivate_all(nullptr, nullptr, false);
    gml::instance_activate_object(gml::GMLVarHandle::from_object(objectOf(2)));
    // The flags are 0 or 1, so a sum of 0 means that both are active.
    EXPECT_EQ(parent.deactivated + child.deactivated, 0);
    EXPECT_EQ(other.deactivated, 1);
    gml::instance_activate_all();
    EXPECT_EQ(other.deactivated, 0);
}

TEST_F(CollisionPass, DeactivatingAnObjectTakesItsInstancesAndItsChildrensOnly)
{
    InstanceRecord& parent = make(2, 0, 0);
    InstanceRecord& child = make(3, 50, 0);
    InstanceRecord& other = make(5, 100, 0);
    gml::instance_deactivate_object(objectOf(2));
    EXPECT_EQ(parent.deactivated + child.deactivated, 2);
    EXPECT_EQ(child.collisionBody, nullptr);
    EXPECT_EQ(gml::instance_number(objectOf(2)), 0);
    EXPECT_EQ(other.deactivated, 0);
    // A null object must deactivate nothing, and in particular must not be taken to mean every
    // instance.
    gml::instance_deactivate_object(nullptr);
    EXPECT_EQ(other.deactivated, 0);
    gml::instance_activate_object(gml::GMLVarHandle::from_object(objectOf(2)));
    EXPECT_EQ(parent.deactivated + child.deactivated, 0);
    EXPECT_EQ(gml::instance_number(objectOf(2)), 2);
}

TEST_F(CollisionPass, InheritedEventsRunTheParentsEventOnly)
{
    InstanceRecord& child = make(3, 0, 0);
    int parentRuns = 0;
    events.define(2, EventType::Step, 0, [&](gml::GMLObjectInstance*, gml::GMLObjectInstance*) { ++parentRuns; });
    // The third argument is the object whose parent is looked up, separately from the instance: 3
    // leads to 2, which has the event.
    gml::event_inherited(child.instance, child.instance, 3, EventType::Step, 0);
    EXPECT_EQ(parentRuns, 1);
    gml::event_inherited(child.instance, child.instance, 2, EventType::Step, 0); // 2 has no parent
    gml::event_inherited(child.instance, child.instance, 99, EventType::Step, 0); // no record
    EXPECT_EQ(parentRuns, 1);
    // The value comes before the alarm's number: 7 goes into alarm 2.
    gml::alarm_set(child.instance, child.instance, 7, 2);
    EXPECT_EQ(child.instance->instanceVar(gml::builtin::alarm)->element(2).to_int(), 7);
    // The first two calls compare the same pair, 1 and 2, and get opposite answers, so the third
    // argument picks the comparison. The last shows that code 9 still holds for equal values.
    EXPECT_TRUE(gml::action_if_variable(gml::GMLVarHandle::from_int(1), gml::GMLVarHandle::from_int(2), 1));
    EXPECT_FALSE(gml::action_if_variable(gml::GMLVarHandle::from_int(1), gml::GMLVarHandle::from_int(2), 2));
    EXPECT_TRUE(gml::action_if_variable(gml::GMLVarHandle::from_int(2), gml::GMLVarHandle::from_int(2), 9));
}
