/*
 * Exercises the component chain of PEntity, the references held by PInstancesComponent and the
 * lookup by name of PNameComponent, in memory and after a load through a cluster. Components are
 * linked with addComponent, then read back along m_firstComponent and m_next, by class through
 * getComponent, or through the typed query that pushes on a Lua stack. Entity and component point
 * at each other, so the tests look at both sides after adding, moving, removing and destruction.
 * Lookup by name is not tied to an entity: it depends on which components are alive at that
 * moment, so scopes and declaration order matter here.
 */
#include "engine/core/cluster.h"
#include "engine/core/script_object.h"
#include "engine/extras/entity.h"
#include "tests/engine/extras/extras_test_support.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Vudad;

namespace {

// The fixture base registers the classes before it creates the Lua state; the queries by class
// name and the script calls below depend on that order.
class Entities : public ExtrasTest::StartedScripts
{
protected:
    // The components on the chain, first to last.
    static std::vector<PComponent*> chain(const PEntity& entity)
    {
        std::vector<PComponent*> components;
        for (PComponent* component = entity.m_firstComponent; component; component = component->m_next)
            components.push_back(component);
        return components;
    }
    // The typed query of the entity: how many it answered, and the classes pushed.
    int query(PEntity& entity, const char* className, std::vector<const PClassDescriptor*>* pushed = nullptr)
    {
        // The answers arrive on the Lua stack. The count is negative when the class name itself is
        // refused, as for PCamera further down.
        const int count = getClassDescriptor<PEntity>()->pushObjectsOfType(&entity, lua.L, className);
        // Lua stack slots start at 1, so slot 1 holds the first component pushed. The stack has to
        // be empty on entry for this to hold, which the lua_settop below provides for the next
        // call.
        for (int i = 1; pushed && i <= lua_gettop(lua.L); ++i)
            pushed->push_back(checkScriptObject(lua.L, i)->m_classDescriptor);
        // A refused query returns -1 but must leave nothing on the stack, so a negative count is
        // compared as 0.
        EXPECT_EQ(lua_gettop(lua.L), count < 0 ? 0 : count);
        lua_settop(lua.L, 0);
        return count;
    }
};

} // namespace

TEST_F(Entities, AnEntityHoldsOneComponentOfEachUnrelatedClassNewestFirst)
{
    PEntity entity;
    PInstancesComponent instances;
    PNameComponent name;
    PNameComponent second;

    EXPECT_EQ(entity.addComponent(name), Result::Ok);
    EXPECT_EQ(entity.addComponent(name), Result::Ok); // already here
    EXPECT_EQ(chain(entity), std::vector<PComponent*>{&name});
    // A different object of a class the entity already holds is refused and stays unattached,
    // whereas repeating the add of the same object above succeeds without a change.
    EXPECT_EQ(entity.addComponent(second), Result::AlreadyExists);
    EXPECT_EQ(second.m_entity, nullptr);
    EXPECT_EQ(entity.addComponent(instances), Result::Ok);
    // New components go to the head: name was added first and instances second, so the chain reads
    // instances, name.
    EXPECT_EQ(chain(entity), (std::vector<PComponent*>{&instances, &name}));
    EXPECT_EQ(name.m_entity, &entity);

    // Queries by class: a subclass is found under its ancestor, with its own class.
    const PTypedObject found = entity.getComponent(*getClassDescriptor<PComponent>());
    // Both components are PComponents; the one at the head of the chain is the answer.
    EXPECT_EQ(found.m_object, PReflection::toHandle(&instances));
    EXPECT_EQ(found.m_classDescriptor, getClassDescriptor<PInstancesComponent>());
    const PTypedObject none = PEntity().getComponent(*getClassDescriptor<PNameComponent>());
    EXPECT_EQ(none.m_object, nullptr);
    // A miss has a null object but keeps the class that was asked for, unlike getInstance below,
    // which falls back to PBase.
    EXPECT_EQ(none.m_classDescriptor, getClassDescriptor<PNameComponent>());
}

TEST_F(Entities, AComponentAsSuchIsAdmittedOnlyOnceItHasItsClassAndThenAdmitsNoOther)
{
    // Raw storage has no destructor of its own at the end of the scope, so the component lives
    // from constructInPlace to destructInPlace and must be ended by hand.
    alignas(PComponent) unsigned char storage[sizeof(PComponent)];
    PClassDescriptor* descriptor = getClassDescriptor<PComponent>();
    ASSERT_TRUE(descriptor->constructInPlace(storage));
    auto* component = reinterpret_cast<PComponent*>(storage);
    EXPECT_EQ(component->m_componentType, getClassDescriptor<PBase>());
    PInstancesComponent instances;
    {
        // The inner scope ends the entity while instances is still alive, so its detaching can be
        // seen from the component's side.
        PEntity entity;
        // The entity is empty, yet the add is refused while m_componentType is still PBase. The
        // same object is accepted once it names PComponent.
        EXPECT_EQ(entity.addComponent(*component), Result::AlreadyExists);
        component->m_componentType = descriptor;
        EXPECT_EQ(entity.addComponent(*component), Result::Ok);
        // Related classes exclude each other, not just equal ones: PComponent is an ancestor of
        // PInstancesComponent, so its presence blocks the add.
        EXPECT_EQ(entity.addComponent(instances), Result::AlreadyExists);
        descriptor->destructInPlace(PReflection::toHandle(component)); // leaves the entity
        EXPECT_EQ(chain(entity), std::vector<PComponent*>{});
        // The same add that was refused above now succeeds, because the ended component no longer
        // occupies the chain.
        EXPECT_EQ(entity.addComponent(instances), Result::Ok);
    }
    EXPECT_EQ(instances.m_entity, nullptr); // the entity's end detached it
}

TEST_F(Entities, ComponentsMoveBetweenEntitiesAndLeaveOnlyTheirOwn)
{
    PInstancesComponent instances;
    PNameComponent name;
    PEntity first;
    PEntity second;
    ASSERT_EQ(first.addComponent(instances), Result::Ok);
    ASSERT_EQ(first.addComponent(name), Result::Ok);
    // Removing from an entity that is not the owner is an error and leaves the existing link
    // untouched.
    EXPECT_EQ(second.removeComponent(instances), Result::InvalidArgument);
    EXPECT_EQ(instances.m_entity, &first);

    // Adding to another entity moves the component: first held name, instances and keeps name,
    // while second now holds instances alone.
    EXPECT_EQ(second.addComponent(instances), Result::Ok);
    EXPECT_EQ(chain(first), std::vector<PComponent*>{&name});
    EXPECT_EQ(instances.m_next, nullptr);
    EXPECT_EQ(second.getComponent(*getClassDescriptor<PInstancesComponent>()).m_object,
              PReflection::toHandle(&instances));

    // Claiming an entity without being on its chain: removal only clears the claim.
    PInstancesComponent claimant;
    // Ownership is judged by m_entity, so this hand-made claim passes the check that refused
    // second above, and first's real chain must come through unchanged.
    claimant.m_entity = &first;
    EXPECT_EQ(first.removeComponent(claimant), Result::Ok);
    EXPECT_EQ(claimant.m_entity, nullptr);
    EXPECT_EQ(chain(first), std::vector<PComponent*>{&name});

    // Copies hold nothing of the original's chain.
    PEntity copy = first;
    // A component has a single m_entity and m_next, so two entities could not share one chain; the
    // copy starts empty instead.
    EXPECT_EQ(copy.m_firstComponent, nullptr);
    PInstancesComponent copied = instances;
    EXPECT_EQ(copied.m_entity, nullptr);
    // The copy must carry its class, since addComponent refuses a component that still says PBase.
    EXPECT_EQ(copied.m_componentType, getClassDescriptor<PInstancesComponent>());
}

TEST_F(Entities, TheTypedQueryPushesMatchingComponentsWithTheirOwnClasses)
{
    PEntity entity;
    PInstancesComponent instances;
    PNameComponent name;
    ASSERT_EQ(entity.addComponent(instances), Result::Ok);
    ASSERT_EQ(entity.addComponent(name), Result::Ok);

    std::vector<const PClassDescriptor*> pushed;
    EXPECT_EQ(query(entity, "PComponent", &pushed), 2);
    // Pushed in chain order, newest first: name was added after instances and so comes before it.
    EXPECT_EQ(pushed, (std::vector<const PClassDescriptor*>{getClassDescriptor<PNameComponent>(),
                                                             getClassDescriptor<PInstancesComponent>()}));
    EXPECT_EQ(query(entity, "PInstancesComponent"), 1);
    PEntity empty;
    EXPECT_EQ(query(empty, "PComponent"), 0);
    // A class that is no component and a name that no class has both give -1, which sets them
    // apart from the 0 of an empty entity.
    EXPECT_EQ(query(entity, "PCamera"), -1);
    EXPECT_EQ(query(entity, "NoSuchClass"), -1);
}

TEST_F(Entities, InstanceReferencesAreReadByIndexAndByClass)
{
    PEntity target;
    PNameComponent name;
    PInstancesComponent instances;
    ASSERT_EQ(instances.m_instances.resize(2), Result::Ok);
    instances.m_instances.m_els[0] = {PReflection::toHandle(&target), getClassDescriptor<PEntity>()};
    instances.m_instances.m_els[1] = {PReflection::toHandle(&name), getClassDescriptor<PNameComponent>()};
    setGlobal("instances", &instances);
    // Indices from Lua count from zero as in C++: of two references, 1 is the second and 2 is
    // already past the end.
    ASSERT_EQ(lua.run("count = instances:getInstanceCount()\n"
                      "past = instances:getInstance(2)\n"
                      "second = instances:getInstance(1)\n"),
              "");
    EXPECT_EQ(lua.number("count"), 2);
    // The cast gives the first pair its object type, which the second, braced without a type, then
    // takes.
    for (const auto& [global, object] : {std::pair{"past", (PBase*)nullptr}, {"second", PReflection::toHandle(&name)}}) {
        lua_getglobal(lua.L, global);
        const PScriptObjectRecord* record = checkScriptObject(lua.L, -1);
        // Lua receives the reference itself, not the object it leads to, so even the index past
        // the end yields a PTypedObject with a null m_object rather than nil.
        ASSERT_EQ(record->m_classDescriptor, getClassDescriptor<PTypedObject>());
        EXPECT_EQ(reinterpret_cast<const PTypedObject*>(record->m_handle)->m_object, object);
    }
    lua_settop(lua.L, 0);

    EXPECT_EQ(instances.getInstance(7).m_object, nullptr);
    EXPECT_EQ(instances.getInstance(7).m_classDescriptor, getClassDescriptor<PBase>());
    // Entry 0 is a PEntity and no PComponent, so the search passes over it and answers with name
    // from entry 1.
    EXPECT_EQ(instances.getInstanceOfType(getClassDescriptor<PComponent>()).m_object, PReflection::toHandle(&name));
    // No entry is a PInstancesComponent, and a null class matches nothing; both end in the empty
    // PBase reference.
    for (const PClassDescriptor* type : {getClassDescriptor<PInstancesComponent>(), (PClassDescriptor*)nullptr}) {
        const PTypedObject none = instances.getInstanceOfType(type);
        EXPECT_EQ(none.m_object, nullptr);
        EXPECT_EQ(none.m_classDescriptor, getClassDescriptor<PBase>());
    }
}

TEST_F(Entities, NamesAreFoundNewestFirstUntilTheirComponentsEnd)
{
    PNameComponent older;
    PNameComponent unnamed;
    older.m_name.assign("door");
    {
        PNameComponent newer;
        newer.m_name.assign("door");
        // Both components are called door; the one constructed last hides the other until its
        // scope ends.
        EXPECT_EQ(PNameComponent::FindFirstWithName("door"), &newer);
    }
    EXPECT_EQ(PNameComponent::FindFirstWithName("door"), &older);
    EXPECT_EQ(PNameComponent::FindFirstWithName("Door"), nullptr);
    // A null name matches the component whose m_name was never assigned, while an empty string
    // matches nothing: unset and empty are kept apart.
    EXPECT_EQ(PNameComponent::FindFirstWithName(nullptr), &unnamed);
    EXPECT_EQ(PNameComponent::FindFirstWithName(""), nullptr);

    ASSERT_EQ(lua.run("found = FindFirstWithName('door')\n"
                      "missing = FindFirstWithName('gate') == nil\n"),
              "");
    lua_getglobal(lua.L, "found");
    EXPECT_EQ(checkScriptObject(lua.L, -1)->m_handle, PReflection::toHandle(&older));
    lua_getglobal(lua.L, "missing");
    EXPECT_TRUE(lua_toboolean(lua.L, -1));
    lua_settop(lua.L, 0);
}

TEST_F(Entities, LoadedComponentsTakeTheirClassesAndNamesAreFoundAfterLoading)
{
    // Declared outside the block because it holds the loaded objects: the written pair dies at the
    // end of the block, and later lookups must find the loaded ones.
    PCluster cluster;
    {
        PNameComponent written[2];
        written[0].m_name.assign("lamp");
        written[1].m_name.assign("shade");
        // The originals are still alive under the same names, so the lookups below show that
        // loading enters the copies too, ahead of the originals.
        PNameComponent* loaded = ExtrasTest::loadThroughCluster(written, 2, cluster);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(PNameComponent::FindFirstWithName("lamp"), loaded); // the newest
        EXPECT_EQ(PNameComponent::FindFirstWithName("shade"), loaded + 1);
    }
    PNameComponent* lamp = PNameComponent::FindFirstWithName("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(cluster.findInstanceList(lamp));
    EXPECT_EQ(lamp->m_componentType, getClassDescriptor<PNameComponent>());
    PEntity entity;
    EXPECT_EQ(entity.addComponent(*lamp), Result::Ok);

    PInstancesComponent instances;
    // Loading must put the object's own class in place of the PBase in the data, or the component
    // could not be added to an entity.
    instances.m_componentType = getClassDescriptor<PBase>(); // as a file may hold it
    PCluster other;
    PInstancesComponent* loaded = ExtrasTest::loadThroughCluster(&instances, 1, other);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_componentType, getClassDescriptor<PInstancesComponent>());

    // Deleting the instances must end lamp as a component as well, taking it off the name lookup
    // and off entity's chain; otherwise both would lead to an object that is gone.
    cluster.deleteAllInstances();
    EXPECT_EQ(PNameComponent::FindFirstWithName("lamp"), nullptr);
    EXPECT_EQ(entity.m_firstComponent, nullptr);
}
