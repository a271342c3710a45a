#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "gml/events.h"
#include "gml/instance.h"
#include "gml/value.h"
#include "gml/with_iteration.h"

// How game code reads and writes GML values: a view of one instance (`Self`), one variable of
// it, a global or an array element (`Var`), the values of the game's named things, and the
// instances of an object. A thin layer over the runtime's handles: every read and write is the
// handle operation the runtime's own code would use, so built-ins with behaviour (x, hspeed,
// sprite_index ...) keep their write rules. Main thread only, as the runtime is.

namespace game {

namespace builtin = gml::builtin;
using Value = gml::GMLVarHandle;
using gml::GMLVarKind;

class Self;

// One variable, global or element. It shares the variable's value, so a write lands in the
// variable; a view of nothing (no instance, a dead one, no global table) reads the empty value
// (none, 0, "") and drops every write. Short-lived: take one, read or write, let it go.
class Var
{
public:
    Var() : m_handle(Value::none()) {}
    explicit Var(const Value& shared) : m_handle(shared) {}
    Var(const Var& other) : m_handle(other.m_handle) {}

    // Assignment copies the value, never re-points the view: `self[var::a] = other[var::b]`.
    Var& operator=(const Var& other) { return *this = other.m_handle; }
    Var& operator=(const Value& value);
    Var& operator=(double x);
    Var& operator=(int32_t n);
    Var& operator=(bool truth) { return *this = int32_t(truth); }
    Var& operator=(const std::u16string& text);
    Var& operator=(const char16_t* text) { return *this = std::u16string(text); }
    // An instance value of the view's instance; none for an empty view.
    Var& operator=(const Self& instance);

    Var& operator+=(double x);
    Var& operator+=(int32_t n);
    Var& operator+=(const std::u16string& text);
    Var& operator+=(const Var& other);
    Var& operator-=(double x);
    Var& operator-=(int32_t n);
    Var& operator-=(const Var& other);
    Var& operator*=(double x);
    Var& operator*=(int32_t n);
    Var& operator*=(const Var& other);
    // Division by the runtime's rule: an integer divisor of 0 leaves the value.
    Var& operator/=(double x);
    Var& operator/=(int32_t n);
    Var& operator/=(const Var& other);

    // Element index of an array value (none and numbers become arrays on first write, as in
    // GML); element (i, j) of a two-dimensional one.
    Var operator[](uint32_t index) const { return Var(m_handle.element(index)); }
    Var at(uint32_t i, uint32_t j) const { return Var(m_handle.element2d(i, j)); }

    GMLVarKind kind() const { return m_handle.type(); }
    double real() const { return m_handle.to_real(); }
    int32_t integer() const { return m_handle.to_int(); }
    bool truthy() const { return m_handle.is_true(); }
    std::u16string text() const { return m_handle.as_string(); }
    uint32_t length() const { return m_handle.array_length(); }
    // The instance the value designates (an instance value or a live instance's id).
    Self instance() const;
    // A share of the value, for the runtime's built-ins.
    const Value& value() const { return m_handle; }

private:
    template <class Operand, class Combine>
    Var& numeric(Value& (Value::*compound)(Operand), Operand operand, Combine combine);

    Value m_handle;
};

// The view of one instance: the self and other of every event and script. It knows its
// instance by pointer and id and sees it only while the object manager lists that id for it:
// a view of no instance, of one destroyed and released, or made without an object manager,
// is empty (reads the empty value, drops writes, never dereferences the old instance).
class Self
{
public:
    Self() = default;
    explicit Self(gml::GMLObjectInstance* instance) : m_instance(instance), m_id(instance ? instance->id() : -1) {}
    // The instance a value designates; empty for any other value.
    static Self of(const Value& value) { return Self(value.as_instance()); }

    bool exists() const;
    explicit operator bool() const { return exists(); }
    // Both views see the same live instance, or both see none.
    bool operator==(const Self& other) const { return instance() == other.instance(); }

    // Variable n, 0..1127: a built-in (gml::builtin::x) or the game's own (var::turn_speed).
    Var operator[](int32_t variable) const;
    // Reads as through (*this)[variable], without taking a share of the value.
    double real(int32_t variable) const { return read(variable).to_real(); }
    int32_t integer(int32_t variable) const { return read(variable).to_int(); }
    bool truthy(int32_t variable) const { return read(variable).is_true(); }
    std::u16string text(int32_t variable) const { return read(variable).as_string(); }
    // Alarm n: reads its counter (-1 off), a number written (or combined: `self.alarm(0) -= 1`)
    // sets it.
    Var alarm(int32_t n) const { return (*this)[builtin::alarm][uint32_t(n)]; }

    // The instance value for the runtime's built-ins; none for an empty view.
    Value handle() const;
    // Its id and object index; -1 for an empty view.
    int32_t id() const { return exists() ? m_id : -1; }
    int32_t object() const { return exists() ? m_instance->objectIndex() : -1; }
    // The runtime's instance; null for an empty view.
    gml::GMLObjectInstance* instance() const { return exists() ? m_instance : nullptr; }

private:
    // The variable's own handle; an empty one (reads none) for an empty view.
    const Value& read(int32_t variable) const;

    gml::GMLObjectInstance* m_instance = nullptr;
    int32_t m_id = -1;
};

// Global n, 0..1448 (glb::...); empty before the global table is made and after it is released.
Var global(int32_t number);

// The values of the game's named things, for variables and built-ins: an object value (by
// index, none outside 0..699), a sprite, background or room value (of the index's one record),
// and a sound or font value: the constant of a name marked "const" (none for any other index).
Value object(int32_t index);
Value sprite(int32_t index);
Value background(int32_t index);
Value room(int32_t index);
Value sound(int32_t index);
Value font(int32_t index);

// The instances of an object and of its descendants, in the order they were made: the first,
// the n-th from 0 (an empty view when there are fewer), and how many there are.
Self first(int32_t object);
Self nth(int32_t object, int32_t n);
int32_t count(int32_t object);

// GML's `with`: body(Self) for every instance of the object and its descendants, or for the one
// instance a value designates. The runtime's own iteration: an instance made during the loop is
// reached later, one destroyed before it is reached is not.
template <class Body> void with(const Value& target, Body&& body)
{
    gml::WithIterator it;
    gml::withBegin(it, target);
    Value current;
    for (; gml::withHasCurrent(it); gml::withNext(it))
        body(Self::of(gml::withCurrent(it, current)));
    gml::withEnd(it);
}
template <class Body> void with(int32_t object, Body&& body)
{
    with(game::object(object), std::forward<Body>(body));
}

// GML's `Object.variable = value`: written in every instance of the object and its descendants,
// lost when there is none.
template <class T> void setEach(int32_t object, int32_t variable, const T& value)
{
    with(object, [&](Self each) { each[variable] = value; });
}

// GML's `==` of two values; a handle that holds nothing takes part as none.
inline bool equal(const Value& left, const Value& right)
{
    gml::GMLVar none;
    return gml::GMLVar::compare_equal(left.holds_value() ? *left.value() : none,
                                      right.holds_value() ? *right.value() : none);
}

// An event function from a function of views: `event<turnstile_step>` where
// `void turnstile_step(Self self, Self other)` (or of self alone).
template <auto Function> void event(gml::GMLObjectInstance* self, gml::GMLObjectInstance* other)
{
    if constexpr (requires { Function(Self(self), Self(other)); })
        Function(Self(self), Self(other));
    else
        Function(Self(self));
}

} // namespace game
