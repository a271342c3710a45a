#pragma once

#include <cstdint>

#include "gml/value.h"

namespace gml {

class GMLObject;
class GMLObjectInstance;

// The GML built-ins that create, find, count, test, move, destroy and activate instances, and
// the collision queries with object, instance or array arguments. They drive the installed
// object and collision managers; main thread only.

// The new instance at (x, y), its create event run; an empty value when none is made.
GMLVarHandle instance_create(double x, double y, GMLObject* object);
bool instance_exists(const GMLVarHandle& value);
int32_t instance_number(GMLObject* object);
// Position n of the object's list (a negative n the first); integer 0 past the end.
GMLVarHandle instance_find(GMLObject* object, int32_t n);
// The nearest instance, the earlier of equal ones; integer 0 for none.
GMLVarHandle instance_nearest(double x, double y, GMLObject* object);
// The parent's event of the object whose event calls it; nothing for an object without record.
void event_inherited(GMLObjectInstance* self, GMLObjectInstance* other, int32_t objectIndex, int32_t type,
                     int32_t sub);
void alarm_set(GMLObjectInstance* self, GMLObjectInstance* other, int32_t steps, int32_t index);
// 1: a < b, 2: a > b, any other operation: a == b.
bool action_if_variable(GMLVarHandle a, GMLVarHandle b, int32_t operation);

// The instance (as its id) whose body meets self's body placed at (x, y), or the empty value.
// obj is an instance, an object (with its descendants) or an array of objects.
GMLVarHandle instance_place(const GMLVarHandle& self, double x, double y, const GMLVarHandle& obj);
bool place_meeting(const GMLVarHandle& self, double x, double y, const GMLVarHandle& obj);
// Whether the two instances' bodies meet where they stand, precisely where a mask says so, as
// place_meeting would say: the test alone, with nothing of the collision grid brought up to date,
// so that a check that only reads the game (the watch) leaves which instance its later queries
// meet first as it was. False when either has no active body.
bool bodies_meet(GMLObjectInstance* self, GMLObjectInstance* other);
// The instance (as its id) whose body holds the point, precisely, or the empty value.
GMLVarHandle instance_position(double x, double y, const GMLVarHandle& obj);
bool position_meeting(double x, double y, const GMLVarHandle& obj);
GMLObjectInstance* collision_point(GMLObjectInstance* self, double x, double y, GMLObject* object, bool precise,
                                   bool notme);
// The segment is taken one pixel further on each axis.
GMLObjectInstance* collision_line(GMLObjectInstance* self, double x1, double y1, double x2, double y2,
                                  GMLObject* object, bool precise, bool notme);

// A negative distance is the room's diagonal.
void move_contact_solid(GMLObjectInstance* self, double direction, double maxDistance);
void move_towards_point(GMLObjectInstance* self, double x, double y, double speed);

void instance_destroy(GMLObjectInstance* self, GMLObjectInstance* other);
void instance_deactivate_all(GMLObjectInstance* self, GMLObjectInstance* other, bool notme);
// The object's active instances and its descendants'; nothing for a null object.
void instance_deactivate_object(GMLObject* object);
// `all`: every deactivated instance; another object: its own and its descendants'; an instance:
// that one.
void instance_activate_object(const GMLVarHandle& value);
void instance_activate_all();

} // namespace gml
