/*
 * Implements the handle that shares one GML value: a pointer to a count and a pointer to the
 * value, each in a block from GMLPools. The from_ functions build a value and pass it to make,
 * which takes both blocks; copies raise the count, moves carry the share over, and the last
 * release destroys the value and returns both blocks. When a pool has no block the result is an
 * empty handle, so the accessors and operations here check for a missing value first. The count is
 * a plain integer, so handles sharing a value must stay on one thread.
 */
#include <new>

#include "engine/platform/assertion.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/value.h"

namespace gml {

static_assert(sizeof(GMLVarHandle) == GMLPools::kVariableSlotBlockSize, "a handle is two pointers");

// Both blocks or neither: a handle never holds a count without a value.
GMLVarHandle GMLVarHandle::make(GMLVar&& value)
{
    // The count block is taken first because it is the cheaper one to undo: if no value block
    // follows, it is simply handed back and nothing has been constructed yet.
    int32_t* count = GMLPools::allocRefCount();
    void* block = count ? GMLPools::allocValue() : nullptr;
    if (!block) {
        if (count)
            GMLPools::freeRefCount(count);
        return none();
    }
    *count = 1;
    return GMLVarHandle(count, new (block) GMLVar(std::move(value)));
}

// A default handle holds a value of its own, of kind none, and so uses two pool blocks; none()
// gives a handle that holds nothing at all.
GMLVarHandle::GMLVarHandle() : GMLVarHandle(make(GMLVar())) {}

GMLVarHandle::GMLVarHandle(const GMLVarHandle& other) noexcept : m_refCount(other.m_refCount), m_value(other.m_value)
{
    if (m_refCount)
        ++*m_refCount;
}

GMLVarHandle& GMLVarHandle::operator=(GMLVarHandle&& other) noexcept
{
    // Moving a handle onto itself must do nothing: the release would otherwise drop the share that
    // is about to be taken over.
    if (this != &other) {
        release();
        m_refCount = other.m_refCount;
        m_value = other.m_value;
        other.m_refCount = nullptr;
        other.m_value = nullptr;
    }
    return *this;
}

GMLVarHandle GMLVarHandle::from_type(GMLVarKind kind)
{
    return make(GMLVar(kind));
}

GMLVarHandle GMLVarHandle::from_int(int32_t n)
{
    return make(GMLVar(n));
}

GMLVarHandle GMLVarHandle::from_real(double x)
{
    return make(GMLVar(x));
}

GMLVarHandle GMLVarHandle::from_string(const std::u16string& text)
{
    return make(GMLVar(text));
}

GMLVarHandle GMLVarHandle::from_cstring(const char16_t* text)
{
    return make(GMLVar(text));
}

GMLVarHandle GMLVarHandle::from_value(IGMLVar& value)
{
    return make(GMLVar(value));
}

GMLVarHandle GMLVarHandle::from_instance(GMLObjectInstance* instance)
{
    return make(GMLVar(instance));
}

GMLVarHandle GMLVarHandle::from_object(GMLObject* object)
{
    return make(GMLVar(object));
}

GMLVarHandle GMLVarHandle::from_path(GMLPath* path)
{
    return make(GMLVar(path));
}

GMLVarHandle GMLVarHandle::from_alarm(GMLAlarmInstance* alarm)
{
    return make(GMLVar(alarm));
}

GMLVarHandle GMLVarHandle::from_alarms(InstanceAlarms* alarms)
{
    return make(GMLVar(alarms));
}

GMLVarHandle GMLVarHandle::from_sound(IndexRecord* sound)
{
    return make(GMLVar::construct_sound(sound));
}

GMLVarHandle GMLVarHandle::from_color(const GMLColor& color)
{
    return make(GMLVar(color));
}

// Without a count block the value cannot be held; it is destroyed so its block is not lost.
GMLVarHandle GMLVarHandle::from_var(IGMLVar* value)
{
    VUDAD_ASSERT_MSG(GMLPools::pool(GMLPools::Values) && GMLPools::pool(GMLPools::Values)->owns(value),
                     "a bound value lives in a value-pool block");
    int32_t* count = GMLPools::allocRefCount();
    if (!count) {
        // Ownership passes to this function even on failure, so the caller must not touch the
        // value after an empty result.
        value->~IGMLVar();
        GMLPools::freeValue(value);
        return none();
    }
    *count = 1;
    return GMLVarHandle(count, value);
}

void GMLVarHandle::construct_empty(GMLVarHandle* storage)
{
    new (storage) GMLVarHandle();
}

void GMLVarHandle::copy_construct(GMLVarHandle* storage, const GMLVarHandle& other)
{
    new (storage) GMLVarHandle(other);
}

void GMLVarHandle::rebind(IGMLVar* value)
{
    // Releasing first can return a count block that from_var then takes. The value passed in must
    // not be the one already held, since this release may destroy it.
    release();
    *this = from_var(value);
}

// Every release empties this handle, so a handle released early (a constant at the
// simulation stop) is not released again by its destructor. The pointers are cleared before
// the value goes, so whatever its destruction reaches never sees this handle half released.
void GMLVarHandle::release()
{
    int32_t* count = m_refCount;
    IGMLVar* value = m_value;
    m_refCount = nullptr;
    m_value = nullptr;
    // With two holders the count goes from 2 to 1 and the value stays for the other; with one it
    // goes to 0 and the value and both blocks go.
    if (!count || --*count > 0)
        return;
    if (value) {
        value->~IGMLVar();
        GMLPools::freeValue(value);
    }
    GMLPools::freeRefCount(count);
}

const std::u16string& GMLVarHandle::as_string() const
{
    return m_value ? m_value->as_string() : noText();
}

GMLVarHandle GMLVarHandle::element(uint32_t index) const
{
    return m_value ? m_value->element(index) : from_type(GMLVarKind::None);
}

GMLVarHandle GMLVarHandle::element2d(uint32_t i, uint32_t j) const
{
    return m_value ? m_value->element2d(i, j) : from_type(GMLVarKind::None);
}

GMLVarHandle GMLVarHandle::Get(int32_t variable) const
{
    return m_value ? m_value->Get(variable) : from_type(GMLVarKind::None);
}

PResult GMLVarHandle::deserialize(ByteStreamReader& in) const
{
    // A plain value also gets this handle, so that an instance value read from a save can be
    // listed with a share of itself for later resolving. An empty handle fails the cast, reads no
    // bytes and reports Ok.
    if (auto* plain = dynamic_cast<GMLVar*>(m_value))
        return plain->deserializeAt(in, 0, this);
    return m_value ? m_value->deserialize(in) : Vudad::Result::Ok;
}

GMLVarHandle& GMLVarHandle::assign(const GMLVarHandle& other)
{
    return applyHandle(&IGMLVar::assign_value, other);
}

GMLVarHandle& GMLVarHandle::applyHandle(IGMLVar& (IGMLVar::*operation)(IGMLVar&), const GMLVarHandle& other)
{
    if (!m_value)
        return *this;
    if (other.m_value) {
        (m_value->*operation)(*other.m_value);
    } else {
        // An empty operand acts as a value of kind none, so assigning from it still runs the
        // operation on the target instead of leaving the old content.
        GMLVar none;
        (m_value->*operation)(none);
    }
    return *this;
}

} // namespace gml
