// The collision manager's frame pass over live instances with their events.
#include <gtest/gtest.h>

#include "app/collision_manager.h"
#include "app/object_manager.h"
#include "gml/deferred_destroys.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "tests/app/objects/game_events.h"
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
    EXPECT_EQ(kit::writeCollisionEvents({{1, {2}}, {2, {1, 2}}}, events), 0u);
    EXPECT_EQ(kit::writeCollisionMasks({}, masks), 0u);
    tables.others = {{.m_name = kit::tableEntryName(kit::kCollisionEventsFile), .m_bytes = events},
                     {.m_name = kit::tableEntryName(kit::kCollisionMasksFile), .m_bytes = masks}};
    return tables;
}

struct CollisionPass : testing::Test
{
    CollisionPass()
    {
        gml::installObjectManager(objects.get());
        gml::installCollisionBodies(collisions.get());
        objects->SetCollisionManager(collisions.get());
        EXPECT_EQ(collisions->LoadCollisionEvents(kit::kCollisionEventsFile), 0u);
        EXPECT_EQ(collisions->LoadCollisionMasks(kit::kCollisionMasksFile), 0u);
        collisions->SetupGrid(1024, 600);
    }
    ~CollisionPass() override
    {
        gml::processDeferredDestroys();
        objects.reset();
        gml::installCollisionBodies(nullptr);
        collisions.reset();
        gml::installObjectManager(nullptr);
        gml::freeObjectTable();
    }

    InstanceRecord& make(int32_t object, double x, double y)
    {
        gml::GMLObjectInstance* instance = gml::getOrCreateGMLObject(object)->createInstance(-1);
        InstanceRecord* record = instance->record();
        record->SetPosition(x, y);
        return *record;
    }
    void frame()
    {
        collisions->DetectCollisions(0.0);
        gml::processDeferredDestroys();
    }

    vtest::InstalledAssetTables assets{passTables()};
    vtest::GameEvents events;
    std::unique_ptr<ObjectManager> objects = std::make_unique<ObjectManager>();
    std::unique_ptr<CollisionManager> collisions = std::make_unique<CollisionManager>(&assets.archive(), objects.get());
};

std::string idOf(gml::GMLObjectInstance* instance)
{
    return std::to_string(instance->id());
}

} // namespace

TEST_F(CollisionPass, InstancesWithEventsForEachOtherRunBothWaysForEachOfThem)
{
    InstanceRecord& a = make(1, 100, 100);
    InstanceRecord& b = make(2, 105, 100);
    ASSERT_NE(a.collisionBody, nullptr);
    collisions->UpdateDirtyBodies();
    std::vector<std::string> trace;
    for (int object : {1, 2})
        events.define(object, EventType::Collision, object == 1 ? 2 : 1,
                      [&](gml::GMLObjectInstance* self, gml::GMLObjectInstance* other) {
                          trace.push_back(idOf(self) + "(" + idOf(other) + ")");
                      });
    frame();
    const std::string ia = std::to_string(a.id), ib = std::to_string(b.id);
    EXPECT_EQ(trace, (std::vector<std::string>{ia + "(" + ib + ")", ib + "(" + ia + ")", ib + "(" + ia + ")",
                                               ia + "(" + ib + ")"}));
}

TEST_F(CollisionPass, ASolidInstanceStillOverlappingStaysAndANonSolidOneMoves)
{
    InstanceRecord& solid = make(1, 100, 100);
    InstanceRecord& soft = make(2, 300, 100);
    make(2, 103, 100);
    make(1, 303, 100);
    collisions->UpdateDirtyBodies();
    events.define(1, EventType::Collision, 2);
    events.define(2, EventType::Collision, 1);
    solid.SetHspeedVspeed(2, 0);
    soft.SetHspeedVspeed(2, 0);
    frame();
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
    events.define(2, EventType::Collision, 1, [&](gml::GMLObjectInstance* self, gml::GMLObjectInstance*) {
        ++runs;
        gml::destroyInstance(gml::GMLVarHandle::from_instance(self));
    });
    const double x = doomed.x;
    collisions->DetectCollisions(0.0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(doomed.x, x);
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
    events.define(1, EventType::Collision, 2, [&](gml::GMLObjectInstance*, gml::GMLObjectInstance*) { ++runs; });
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
    collisions->MoveInstance(*mover.collisionBody, 270, 10, CollisionManager::Motion::Contact, true);
    EXPECT_EQ(mover.y, 105);
    InstanceRecord& free = make(2, 500, 100);
    collisions->MoveInstance(*free.collisionBody, 270, 10, CollisionManager::Motion::Contact, true);
    EXPECT_EQ(free.y, 110);
    // Already touching: nothing moves.
    collisions->MoveInstance(*mover.collisionBody, 270, 10, CollisionManager::Motion::Contact, true);
    EXPECT_EQ(mover.y, 105);
}
