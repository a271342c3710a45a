#pragma once

#include <type_traits>

#include "gml/value.h"

namespace gml {

// A variable that stands for another value: the object-level variables read their first
// instance's variable, the built-ins their instance's stored value. Every conversion and
// accessor reads the value Derived::target() gives (null: none to read), and answers the empty
// result of the operation (0, 0.0, false, null, no text) without one.
template <class Derived> class ForwardingValue : public IGMLVar
{
public:
    int32_t to_int() override { return read(&IGMLVar::to_int, 0); }
    uint32_t to_uint() override { return read(&IGMLVar::to_uint, 0u); }
    uint32_t array_length() override { return read(&IGMLVar::array_length, 0u); }
    double to_real() override { return read(&IGMLVar::to_real, 0.0); }
    bool is_true() override { return read(&IGMLVar::is_true, false); }
    GMLObject* as_object() override { return read(&IGMLVar::as_object, nullptr); }
    GMLObjectInstance* as_instance() override { return read(&IGMLVar::as_instance, nullptr); }
    ResourceHandle* as_sprite() override { return read(&IGMLVar::as_sprite, nullptr); }
    ResourceHandle* as_background() override { return read(&IGMLVar::as_background, nullptr); }
    // The text belongs to the target, which outlives the call.
    const std::u16string& as_string() override { return read(&IGMLVar::as_string, noText()); }
    GMLColor* as_color() override { return read(&IGMLVar::as_color, nullptr); }
    IndexRecord* as_room() override { return read(&IGMLVar::as_room, nullptr); }
    IndexRecord* as_file() override { return read(&IGMLVar::as_file, nullptr); }
    IndexRecord* as_sound() override { return read(&IGMLVar::as_sound, nullptr); }
    GMLList* as_list() override { return read(&IGMLVar::as_list, nullptr); }
    GMLPath* as_path() override { return read(&IGMLVar::as_path, nullptr); }
    GMLGrid* as_grid() override { return read(&IGMLVar::as_grid, nullptr); }
    IndexRecord* as_surface() override { return read(&IGMLVar::as_surface, nullptr); }
    GMLPair* as_pair() override { return read(&IGMLVar::as_pair, nullptr); }
    IndexRecord* as_font() override { return read(&IGMLVar::as_font, nullptr); }
    GMLBox* as_box() override { return read(&IGMLVar::as_box, nullptr); }
    InstanceAlarms* as_alarms() override { return read(&IGMLVar::as_alarms, nullptr); }

    // The special kinds other than those a variable forwards are not served.
    IGMLVar& assign_box(GMLBox*) override { return *this; }
    IGMLVar& assign_font(IndexRecord*) override { return *this; }
    IGMLVar& assign_pair(GMLPair*) override { return *this; }
    IGMLVar& assign_surface(IndexRecord*) override { return *this; }
    IGMLVar& assign_list(GMLList*) override { return *this; }
    IGMLVar& assign_sound(IndexRecord*) override { return *this; }
    IGMLVar& assign_file(IndexRecord*) override { return *this; }
    IGMLVar& assign_room(IndexRecord*) override { return *this; }
    IGMLVar& assign_background(ResourceHandle*) override { return *this; }
    IGMLVar& assign_sprite(ResourceHandle*) override { return *this; }
    IGMLVar& assign_instance(GMLObjectInstance*) override { return *this; }
    IGMLVar& assign_object(GMLObject*) override { return *this; }

protected:
    template <class Result> Result read(Result (IGMLVar::*operation)(), std::type_identity_t<Result> empty)
    {
        IGMLVar* value = static_cast<Derived*>(this)->target();
        return value ? (value->*operation)() : empty;
    }
};

} // namespace gml
