/*
 * Implements GML's instance calls on top of the object lists, the object manager and the collision
 * manager. A collision query turns its argument into candidate bodies, has the collision manager
 * test them, and goes from the body hit through its record back to the instance. The point and
 * line queries share one scratch list, so each must finish with it before another fills it.
 * instance_place keeps its own buffer and moves the body's record for the length of the test.
 * Activation and deactivation match an object by walking up the parent chain.
 */
#include "app/objects/instance_builtins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/collision/collision_manager.h"
#include "app/objects/object_manager.h"
#include "assets/gmk_data_manager.h"
#include "gml/asset_tables.h"
#include "gml/deferred_destroys.h"
#include "gml/events.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/maths.h"
#include "gml/object.h"

using namespace shell;

namespace gml {

namespace {

// The shell's managers as installed: the only implementations of the runtime's interfaces.
CollisionManager* collisions()
{
    // A null interface pointer stays null through the cast, so callers test the result before
    // using it.
    return static_cast<CollisionManager*>(collisionBodies());
}

ObjectManager* objects()
{
    return static_cast<ObjectManager*>(objectManager());
}

// Null at any step, whether no instance, no record or no body, gives null, so callers need a
// single test.
CollisionBody* bodyOf(GMLObjectInstance* instance)
{
    InstanceRecord* record = instance ? instance->record() : nullptr;
    return record ? record->collisionBody : nullptr;
}

// Bodies of one object's instances, or of every instance, with room for every body there is.
struct BodyList
{
    std::vector<CollisionBody*> bodies;

    // Replaces the list's contents instead of adding to them. Instances without a body are
    // skipped, and so is leaveOut; with its default of null no listed instance is left out. The
    // size test caps the list at kBodyCount entries.
    void addInstances(const InstanceList& instances, GMLObjectInstance* leaveOut = nullptr)
    {
        bodies.clear();
        for (GMLObjectInstance* instance : instances) {
            CollisionBody* body = instance == leaveOut ? nullptr : bodyOf(instance);
            if (body && bodies.size() < size_t(CollisionManager::kBodyCount))
                bodies.push_back(body);
        }
    }
    int32_t count() const { return int32_t(bodies.size()); }
};

// One list serves the point and line queries, so its storage is reused from call to call. A
// reference to it holds good results only until the next query fills it again, and nested use
// would overwrite the outer query's candidates.
BodyList& scratchBodies()
{
    static BodyList list;
    return list;
}

// The object indices a query argument names: an object's own, or those of an array's elements
// that are objects. Held for the whole run.
const std::vector<int32_t>& wantedObjects(const GMLVarHandle& value)
{
    // The vector is cleared and refilled on each call, so the returned reference describes only
    // the latest argument. An argument that is neither an object nor an array leaves it empty,
    // which instance_place takes as nothing to gather.
    static std::vector<int32_t> indices;
    indices.clear();
    if (value.type() == GMLVarKind::Object) {
        if (GMLObject* object = value.as_object())
            indices.push_back(object->index());
    } else if (value.type() == GMLVarKind::Array) {
        for (uint32_t i = 0, length = value.array_length(); i < length; ++i) {
            const GMLVarHandle element = value.element(i);
            GMLObject* object = element.type() == GMLVarKind::Object ? element.as_object() : nullptr;
            if (object)
                indices.push_back(object->index());
        }
    }
    return indices;
}

} // namespace

GMLVarHandle instance_create(double x, double y, GMLObject* object)
{
    GMLObjectInstance* instance = object ? object->createInstance(-1) : nullptr;
    if (!instance)
        return GMLVarHandle();
    // The position is set before the create event runs, so that the event already sees the
    // instance at (x, y). An instance without a record is still returned, but its create event is
    // not run here.
    GMLVar atX(x), atY(y);
    instance->setBuiltin(builtin::x, atX);
    instance->setBuiltin(builtin::y, atY);
    if (InstanceRecord* record = instance->record())
        record->RunCreate();
    return GMLVarHandle::from_instance(instance);
}

bool instance_exists(const GMLVarHandle& value)
{
    switch (value.type()) {
    case GMLVarKind::Object: {
        GMLObject* object = value.as_object();
        return object && !object->GetInstanceList().empty();
    }
    case GMLVarKind::Int:
    case GMLVarKind::Instance: {
        GMLObjectInstance* instance = value.as_instance();
        // A reference may outlive its instance, so being resolved is not enough: the instance must
        // be alive and its object must still list it. The tests run in this order because each
        // relies on the one before.
        return instance && instance->alive() && instance->object() && instance->object()->hasInstance(instance);
    }
    default:
        return false;
    }
}

int32_t instance_number(GMLObject* object)
{
    return object ? int32_t(object->GetInstanceList().size()) : 0;
}

GMLVarHandle instance_find(GMLObject* object, int32_t n)
{
    // With three instances, n = 2 steps twice to the last and n = 3 gives 0. The separate empty
    // test is for a negative n, which passes the size comparison and would otherwise dereference
    // the end of an empty list.
    if (!object || n >= int32_t(object->GetInstanceList().size()) || object->GetInstanceList().empty())
        return GMLVarHandle::from_int(0);
    auto at = object->GetInstanceList().begin();
    for (int32_t i = 0; i < n; ++i)
        ++at;
    return GMLVarHandle::from_instance(*at);
}

GMLVarHandle instance_nearest(double x, double y, GMLObject* object)
{
    GMLObjectInstance* nearest = nullptr;
    // The search starts from the largest finite double, so any smaller distance replaces it.
    // Distances run to each instance's x and y, not to its collision body, and the strict
    // comparison below keeps the first of equals.
    double best = 1.7976931348623157e308;
    if (object) {
        for (GMLObjectInstance* instance : object->GetInstanceList()) {
            const double distance = point_distance(x, y, instance->instanceVar(builtin::x)->to_real(),
                                                   instance->instanceVar(builtin::y)->to_real());
            if (distance < best) {
                best = distance;
                nearest = instance;
            }
        }
    }
    return nearest ? GMLVarHandle::from_instance(nearest) : GMLVarHandle::from_int(0);
}

void event_inherited(GMLObjectInstance* self, GMLObjectInstance* other, int32_t objectIndex, int32_t type,
                     int32_t sub)
{
    const GMKDataManager* tables = assetTables();
    // The parent is looked up from the object whose event is running, not from self's own object.
    // If C inherits from B and B from A, a call in B's event must reach A even when self is a C;
    // starting from self would run B's event again.
    const ObjectRecord* record = tables ? tables->GetObject(objectIndex) : nullptr;
    if (!self || !record || record->parent < 0)
        return;
    if (EventFunction event = objectEvent(record->parent, unsigned(type), sub))
        event(self, other);
}

void alarm_set(GMLObjectInstance* self, GMLObjectInstance*, int32_t steps, int32_t index)
{
    // The index is tested while still signed, since a negative one would become a huge element
    // number in the unsigned conversion.
    if (self && index >= 0)
        self->instanceVar(builtin::alarm)->element(uint32_t(index)).assign_int(steps);
}

bool action_if_variable(GMLVarHandle a, GMLVarHandle b, int32_t operation)
{
    switch (operation) {
    case 1:
        return GMLVarHandle::compare_less(a, b);
    case 2:
        return GMLVarHandle::compare_greater(a, b);
    default:
        return GMLVarHandle::compare_equal(a, b);
    }
}

// Finds what the acting body would meet at (x, y) by placing its record there, refreshing the
// grid, testing the candidates and then putting the record back. When self is an object and obj an
// instance, the roles are swapped and the instance's body is the one moved. Two objects, or an obj
// of kind None, give integer 0; an acting side without an active body gives the empty value.
GMLVarHandle instance_place(const GMLVarHandle& self, double x, double y, const GMLVarHandle& obj)
{
    if (obj.type() == GMLVarKind::None)
        return GMLVarHandle::from_int(0);
    const bool selfIsObject = self.type() == GMLVarKind::Object;
    if (selfIsObject && obj.type() == GMLVarKind::Object)
        return GMLVarHandle::from_int(0);
    // An object asked about an instance: the instance asks about the object.
    const GMLVarHandle& acting = selfIsObject && obj.type() == GMLVarKind::Instance ? obj : self;
    const GMLVarHandle& wanted = &acting == &obj ? self : obj;
    GMLVarHandle result;
    CollisionManager* manager = collisions();
    GMLObjectInstance* instance = acting.as_instance();
    CollisionBody* body = bodyOf(instance);
    if (!manager || !body || !body->active)
        return result;

    InstanceRecord& record = *body->record;
    // The old position is kept because the record is changed in place; everything after the move
    // must run on to the restore below, so do not return in between.
    const double x0 = record.x, y0 = record.y;
    // The body is moved, not the instance: the built-in values stay as they are.
    record.x = x;
    record.y = y;
    // Bodies with pending changes are brought up to date first, then this body is refiled at its
    // trial position, so that the gathering below works from current places.
    manager->UpdateDirtyBodies();
    manager->GetGrid().UpdateBody(*body);
    // Allocated once at full size and reused, so count alone tells how many entries belong to this
    // query; the rest may be left from earlier ones.
    static std::vector<CollisionBody*> candidates(CollisionManager::kBodyCount);
    int32_t count = 0;
    // A single instance is tested directly, without searching the grid; one without a body leaves
    // count at 0.
    if (wanted.type() == GMLVarKind::Instance || wanted.type() == GMLVarKind::Int) {
        if (CollisionBody* other = bodyOf(wanted.as_instance()))
            candidates[size_t(count++)] = other;
    } else if (const std::vector<int32_t>& indices = wantedObjects(wanted); !indices.empty()) {
        const GMKDataManager* tables = assetTables();
        count = manager->GatherAround(*body, 0.0, 0.0, candidates.data(), CollisionManager::kBodyCount,
                                      [&](const CollisionBody& other) {
                                          // A body qualifies when its object is one of the wanted
                                          // ones or descends from one: with a parent wanted, its
                                          // children's instances count too. Without asset tables
                                          // no body qualifies.
                                          return other.record && tables &&
                                                 std::any_of(indices.begin(), indices.end(), [&](int32_t index) {
                                                     return tables->IsAncestorOrSelf(other.objectIndex, index);
                                                 });
                                      });
    }
    CollisionBody* hit = manager->FindFirstCollision(*body, candidates.data(), count, false);
    // The record goes back to its old place before the grid is updated again; otherwise the grid
    // would keep the body filed at the trial position for later queries.
    record.x = x0;
    record.y = y0;
    manager->GetGrid().UpdateBody(*body);
    if (hit && hit->record)
        result.assign_instance(hit->record->instance);
    return result;
}

bool place_meeting(const GMLVarHandle& self, double x, double y, const GMLVarHandle& obj)
{
    return !GMLVarHandle::compare_equal(instance_place(self, x, y, obj), GMLVarHandle());
}

bool bodies_meet(GMLObjectInstance* self, GMLObjectInstance* other)
{
    CollisionManager* manager = collisions();
    CollisionBody* body = bodyOf(self);
    // The one candidate is handed over directly, so neither the grid nor the record's position is
    // touched.
    CollisionBody* candidates[] = {bodyOf(other)};
    return manager && body && body->active && manager->FindFirstCollision(*body, candidates, 1, false) != nullptr;
}

GMLVarHandle instance_position(double x, double y, const GMLVarHandle& obj)
{
    GMLVarHandle result;
    CollisionManager* manager = collisions();
    if (!manager)
        return result;
    BodyList& list = scratchBodies();
    list.bodies.clear();
    if (obj.type() == GMLVarKind::Instance) {
        // An instance without a body leaves the list empty, and so finds nothing.
        if (CollisionBody* body = bodyOf(obj.as_instance()))
            list.bodies.push_back(body);
    } else if (GMLVarHandle::compare_equal(obj, BuiltinGlobals::all)) {
        list.addInstances(AllInstancesList);
    } else if (GMLObject* object = obj.as_object()) {
        list.addInstances(object->GetInstanceList());
    }
    // The half added to each coordinate moves the test from a pixel's corner to its middle: (10,
    // 20) is tested at (10.5, 20.5). collision_point passes its coordinates on unchanged.
    if (CollisionBody* hit = manager->FindBodyAtPoint(list.bodies.data(), list.count(), x + 0.5, y + 0.5, true);
        hit && hit->record)
        result.assign_instance(hit->record->instance);
    return result;
}

bool position_meeting(double x, double y, const GMLVarHandle& obj)
{
    return !GMLVarHandle::compare_equal(instance_position(x, y, obj), GMLVarHandle());
}

namespace {

// The bodies of the object's instances for collision_point and collision_line: self's left out
// with notme. Every instance counts, not only the first 256.
BodyList* lineCandidates(GMLObjectInstance* self, GMLObject* object, bool notme)
{
    // Leaving self out needs a living self; without one the query finds nothing at all. With notme
    // false, self is not looked at and may be null.
    if (!object || !collisions() || (notme && !(self && self->alive())))
        return nullptr;
    BodyList& list = scratchBodies();
    list.addInstances(object->GetInstanceList(), notme ? self : nullptr);
    return &list;
}

GMLObjectInstance* instanceOf(CollisionBody* body)
{
    return body && body->record ? body->record->instance : nullptr;
}

} // namespace

GMLObjectInstance* collision_point(GMLObjectInstance* self, double x, double y, GMLObject* object, bool precise,
                                   bool notme)
{
    BodyList* list = lineCandidates(self, object, notme);
    return list ? instanceOf(collisions()->FindBodyAtPoint(list->bodies.data(), list->count(), x, y, precise))
                : nullptr;
}

GMLObjectInstance* collision_line(GMLObjectInstance* self, double x1, double y1, double x2, double y2,
                                  GMLObject* object, bool precise, bool notme)
{
    BodyList* list = lineCandidates(self, object, notme);
    if (!list)
        return nullptr;
    // Only the end point moves, away from the start: from x1 = 10, an x2 of 20 becomes 21 and an
    // x2 of 5 becomes 4. Equal coordinates take the second branch, so a vertical line at 10 ends
    // at 9.
    const double toX = x2 > x1 ? x2 + 1 : x2 - 1;
    const double toY = y2 > y1 ? y2 + 1 : y2 - 1;
    return instanceOf(collisions()->FindBodyOnLine(list->bodies.data(), list->count(), x1, y1, toX, toY, precise));
}

void move_contact_solid(GMLObjectInstance* self, double direction, double maxDistance)
{
    if (maxDistance < 0)
        maxDistance = std::sqrt(BuiltinGlobals::room_width.to_real() * BuiltinGlobals::room_height.to_real());
    CollisionBody* body = bodyOf(self);
    // An instance without a body is not moved, since the motion works on the body.
    if (body && collisions())
        collisions()->MoveInstance(*body, direction, maxDistance, CollisionManager::Motion::Contact, true);
}

void move_towards_point(GMLObjectInstance* self, double x, double y, double speed)
{
    if (!self)
        return;
    // Splits the speed into its horizontal and vertical parts and stores them; the position is not
    // changed here. From (0, 0) towards (30, 40) at speed 5, they come to about 3 and 4.
    const double direction = point_direction(self->instanceVar(builtin::x)->to_real(),
                                             self->instanceVar(builtin::y)->to_real(), x, y);
    GMLVar h(lengthdir_x(speed, direction)), v(lengthdir_y(speed, direction));
    self->setBuiltin(builtin::hspeed, h);
    self->setBuiltin(builtin::vspeed, v);
}

void instance_destroy(GMLObjectInstance* self, GMLObjectInstance*)
{
    destroyInstance(GMLVarHandle::from_instance(self));
}

void instance_deactivate_all(GMLObjectInstance* self, GMLObjectInstance*, bool notme)
{
    ObjectManager* manager = objects();
    if (!manager)
        return;
    // Records are gathered before the first is deactivated, so changes that deactivation makes to
    // the instance list cannot disturb the walk over it.
    std::vector<InstanceRecord*> records;
    for (GMLObjectInstance* instance : AllInstancesList) {
        if ((notme && instance == self) || !instance->record())
            continue;
        records.push_back(instance->record());
    }
    for (InstanceRecord* record : records)
        manager->DeactivateInstance(record);
}

void instance_deactivate_object(GMLObject* object)
{
    ObjectManager* manager = objects();
    if (!manager || !object)
        return;
    std::vector<InstanceRecord*> records;
    for (GMLObjectInstance* instance : AllInstancesList) {
        bool matches = false;
        // Climbs from the instance's own object to its ancestors and stops at the first match or
        // at the top, so deactivating a parent object also takes its children's instances.
        for (GMLObject* at = instance->object(); at && !matches; at = at->parent())
            matches = at == object;
        if (matches && instance->record())
            records.push_back(instance->record());
    }
    for (InstanceRecord* record : records)
        manager->DeactivateInstance(record);
}

void instance_activate_object(const GMLVarHandle& value)
{
    ObjectManager* manager = objects();
    if (!manager)
        return;
    const bool everything = GMLVarHandle::compare_equal(value, BuiltinGlobals::all);
    GMLObject* object = value.type() == GMLVarKind::Object ? value.as_object() : nullptr;
    GMLObjectInstance* instance = value.type() == GMLVarKind::Instance ? value.as_instance() : nullptr;
    // A value that is neither `all`, an object nor an instance, such as a plain integer id,
    // activates nothing.
    if (!everything && !object && !instance)
        return;
    for (InstanceRecord* record : manager->CopyDeactivatedList()) {
        if (instance) {
            // Instances are matched by id, and the search ends at the first match. The continue
            // below keeps the object test from running for this kind of argument.
            if (record->id == instance->id()) {
                manager->ActivateInstance(record);
                return;
            }
            continue;
        }
        bool matches = everything;
        // A record without an instance has no chain to climb, so it can match only through `all`.
        for (GMLObject* at = record->instance ? record->instance->object() : nullptr; at && !matches;
             at = at->parent())
            matches = at == object;
        if (matches)
            manager->ActivateInstance(record);
    }
}

void instance_activate_all()
{
    instance_activate_object(BuiltinGlobals::all);
}

} // namespace gml
