/*
 * Lets game code read and write instance variables, globals and resource constants through the
 * light views Var and Self. Var passes assignments and arithmetic to the handle it wraps, with a
 * detour for alarms in numeric(). Self pairs an instance pointer with its id and checks exists()
 * before following the pointer, so access to a vanished instance yields an empty result. The free
 * functions at the end make resource values by index and find instances through their object's
 * list.
 */
#include "game/tables/self.h"

#include <algorithm>
#include <span>

#include "engine/platform/assertion.h"
#include "game/tables/constants.h"
#include "names/fonts.h"
#include "names/sounds.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/object.h"
#include "gml/resource_handles.h"

namespace game {

Var& Var::operator=(const Value& value)
{
    // The handle's own assignment: a built-in's forwarding value converts and stores by the
    // built-in's write rule (a sprite value into sprite_index included), a plain cell by GML's.
    m_handle.assign(value);
    return *this;
}

Var& Var::operator=(double x)
{
    m_handle.assign_real(x);
    return *this;
}

Var& Var::operator=(int32_t n)
{
    m_handle.assign_int(n);
    return *this;
}

Var& Var::operator=(const std::u16string& text)
{
    m_handle.assign_string(text);
    return *this;
}

// Goes through handle(), so assigning a Self whose instance is gone stores a value of kind None,
// not a stale pointer.
Var& Var::operator=(const Self& instance)
{
    return *this = instance.handle();
}

Var& Var::operator+=(double x)
{
    return numeric(&Value::add_assign_real, x, [](double a, double b) { return a + b; });
}

Var& Var::operator+=(int32_t n)
{
    return numeric(&Value::add_assign_int, n, [](double a, double b) { return a + b; });
}

Var& Var::operator+=(const std::u16string& text)
{
    m_handle.add_assign_string(text);
    return *this;
}

Var& Var::operator+=(const Var& other)
{
    m_handle.add_assign(other.m_handle);
    return *this;
}

Var& Var::operator-=(double x)
{
    return numeric(&Value::subtract_assign_real, x, [](double a, double b) { return a - b; });
}

Var& Var::operator-=(int32_t n)
{
    return numeric(&Value::subtract_assign_int, n, [](double a, double b) { return a - b; });
}

Var& Var::operator-=(const Var& other)
{
    m_handle.subtract_assign(other.m_handle);
    return *this;
}

Var& Var::operator*=(double x)
{
    return numeric(&Value::multiply_assign_real, x, [](double a, double b) { return a * b; });
}

Var& Var::operator*=(int32_t n)
{
    return numeric(&Value::multiply_assign_int, n, [](double a, double b) { return a * b; });
}

Var& Var::operator*=(const Var& other)
{
    m_handle.multiply_assign(other.m_handle);
    return *this;
}

Var& Var::operator/=(double x)
{
    return numeric(&Value::divide_assign_real, x, [](double a, double b) { return a / b; });
}

Var& Var::operator/=(int32_t n)
{
    // The lambda serves alarms alone and works in doubles: 7 divided by 2 gives 3.5, and a zero
    // divisor leaves the counter's value as it was.
    return numeric(&Value::divide_assign_int, n, [](double a, double b) { return b == 0 ? a : a / b; });
}

Var& Var::operator/=(const Var& other)
{
    m_handle.divide_assign(other.m_handle);
    return *this;
}

// Callers pass the same operation twice, as a Value member and as a lambda, and the two must
// agree. For an alarm at 30, adding 2 takes the lambda: 30 is read, 32 computed and assigned
// through operator=(double). Other kinds use the member.
template <class Operand, class Combine>
Var& Var::numeric(Value& (Value::*compound)(Operand), Operand operand, Combine combine)
{
    // An alarm value serves reads and plain writes only: its counter is read, combined and set.
    if (m_handle.type() == GMLVarKind::Alarm)
        return *this = combine(m_handle.to_real(), double(operand));
    (m_handle.*compound)(operand);
    return *this;
}

Self Var::instance() const
{
    return Self::of(m_handle);
}

// The id is asked of the object manager and the pointer only compared: a released instance's
// block goes back to its pool, where another instance may take it.
bool Self::exists() const
{
    if (!m_instance)
        return false;
    const InstanceRecord* record = gml::findInstanceRecord(m_id);
    // A missing record and a record naming another instance both mean this one is gone. The
    // pointer is compared without being followed.
    return record && record->instance == m_instance;
}

Var Self::operator[](int32_t variable) const
{
    // Checked before exists(), so a wrong variable number shows up even when the instance is gone.
    VUDAD_ASSERT_MSG(variable >= 0 && variable < gml::GMLObjectInstance::kVariableCount,
                     "instance variables run 0..1127");
    return exists() ? Var(*m_instance->instanceVar(variable)) : Var();
}

const Value& Self::read(int32_t variable) const
{
    VUDAD_ASSERT_MSG(variable >= 0 && variable < gml::GMLObjectInstance::kVariableCount,
                     "instance variables run 0..1127");
    // Static because the function returns a reference, which must outlive the call; callers share
    // this one value.
    static const Value nothing = Value::none();
    return exists() ? *m_instance->instanceVar(variable) : nothing;
}

Value Self::handle() const
{
    return exists() ? Value::from_instance(m_instance) : Value::from_type(GMLVarKind::None);
}

Var global(int32_t number)
{
    VUDAD_ASSERT_MSG(number >= 0 && number < gml::kGlobalCount, "globals run 0..1448");
    // The table is tested first, so a global asked for before it exists gives a default Var.
    return gml::globalVariableTable() ? Var(*gml::globalVar(number)) : Var();
}

namespace {

// The constant holder of a name marked "const", or null.
Value constantOf(std::span<const GameConstant> constants, int32_t index)
{
    // Needs the constants sorted by ascending index. With indices 2, 5 and 9, asking for 5 finds
    // its holder; asking for 6 stops at 9, fails the equality test and gives None.
    auto found = std::lower_bound(constants.begin(), constants.end(), index,
                                  [](const GameConstant& c, int32_t i) { return c.index < i; });
    return found != constants.end() && found->index == index ? Value(*found->holder)
                                                             : Value::from_type(GMLVarKind::None);
}

} // namespace

// Uses getOrCreateGMLObject(), whereas the instance searches below read the pointer table and
// treat a null entry as having no instances.
Value object(int32_t index)
{
    gml::GMLObject* made = gml::getOrCreateGMLObject(index);
    return made ? Value::from_object(made) : Value::from_type(GMLVarKind::None);
}

Value sprite(int32_t index)
{
    // The value is given its kind first and its handle second; the index is passed on unchecked.
    Value value = Value::from_type(GMLVarKind::Sprite);
    value.assign_sprite(gml::GetSpriteHandle(index));
    return value;
}

Value background(int32_t index)
{
    Value value = Value::from_type(GMLVarKind::Background);
    value.assign_background(gml::GetBackgroundHandle(index));
    return value;
}

Value room(int32_t index)
{
    Value value = Value::from_type(GMLVarKind::Room);
    value.assign_room(gml::GetRoomRef(index));
    return value;
}

// Answers from the listed constants, so an index missing from snd::kConstants gives None; font()
// works alike.
Value sound(int32_t index)
{
    return constantOf(snd::kConstants, index);
}

Value font(int32_t index)
{
    return constantOf(fnt::kConstants, index);
}

namespace {

// The object of an index, when it was made.
const gml::GMLObject* madeObject(int32_t index)
{
    // The range test guards the table access; callers must handle the null.
    return index >= 0 && index < gml::GMLObject::kObjectCount ? gml::ObjectPointerTable[index] : nullptr;
}

} // namespace

Self first(int32_t object)
{
    return nth(object, 0);
}

Self nth(int32_t object, int32_t n)
{
    const gml::GMLObject* of = madeObject(object);
    // The null test comes first because the size is read through the pointer. With three instances
    // n may be 0 to 2; 3 gives an empty Self.
    if (!of || n < 0 || n >= int32_t(of->GetInstanceList().size()))
        return Self();
    // Unless the list has random-access iterators, this walks n steps from the start, so a loop
    // over nth() repeats the walk.
    return Self(*std::next(of->GetInstanceList().begin(), n));
}

// Gives the exclusive upper bound for nth() at this moment; instances added or removed in between
// change it.
int32_t count(int32_t object)
{
    const gml::GMLObject* of = madeObject(object);
    return of ? int32_t(of->GetInstanceList().size()) : 0;
}

} // namespace game
