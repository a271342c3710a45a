#pragma once

#include <vector>

#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/value.h"

// How the story's code reaches the game state: globals and object-level variables by name, and
// the instances of an object as they are now.

namespace story {

using Self = gml::GMLObjectInstance*;

inline gml::GMLVarHandle& global(int n)
{
    return *gml::globalVar(n);
}

// Object-level variable: a write reaches every instance of the object and its descendants (and
// is lost when there is none), a read gives the first instance's value or none.
inline gml::GMLVarHandle& objectVar(int object, int n)
{
    return *gml::getOrCreateGMLObject(object)->objectVar(n);
}

inline bool anyInstance(int object)
{
    return gml::getOrCreateGMLObject(object)->firstInstance() != nullptr;
}

// The ids of the object's instances now: a loop over them, finding each again by id, is not
// disturbed by instances it destroys, deactivates or creates.
inline std::vector<int32_t> instanceIdsOf(int object)
{
    std::vector<int32_t> ids;
    for (gml::GMLObjectInstance* instance : gml::getOrCreateGMLObject(object)->GetInstanceList())
        ids.push_back(instance->id());
    return ids;
}

// GML's `==` on two values; a handle that holds nothing takes part as none.
inline bool equal(const gml::GMLVarHandle& left, const gml::GMLVarHandle& right)
{
    gml::GMLVar none;
    return gml::GMLVar::compare_equal(left.holds_value() ? *left.value() : none,
                                      right.holds_value() ? *right.value() : none);
}

// GML's `==` of a value and an integer.
inline bool equals(const gml::GMLVarHandle& value, int32_t n)
{
    gml::GMLVar none;
    return gml::GMLVar::compare_equal_int(value.holds_value() ? *value.value() : none, n);
}

inline gml::GMLVarHandle text(const std::u16string& value)
{
    return gml::GMLVarHandle::from_string(value);
}

} // namespace story
