/*
 * Drives a `with` loop through one iteration object held in WithIterator. withBegin picks it: a
 * list walk for an object target, a single-candidate one for the rest. Each pass asks
 * withHasCurrent once, takes withCurrent, runs the body and calls withNext; withEnd then releases
 * the object.
 */
#include "gml/with_iteration.h"

#include <new>

#include "engine/platform/thread.h"
#include "gml/instance.h"
#include "gml/instance_record.h"

namespace gml {

namespace {

// An instance that is registered and not destroyed; an instance value may outlive its instance.
bool designatesLiveInstance(const GMLVarHandle& target)
{
    if (target.type() == GMLVarKind::Int)
        return findLiveInstance(target.to_int()) != nullptr;
    GMLObjectInstance* instance = target.type() == GMLVarKind::Instance ? target.as_instance() : nullptr;
    InstanceRecord* record = instance ? findInstanceRecord(instance->id()) : nullptr;
    // The pointer comparison rejects a record that now holds a different instance under the same
    // id.
    return record && record->instance == instance && !record->destroyed;
}

} // namespace

ValueGMLIteratorData::ValueGMLIteratorData(const GMLVarHandle& target)
    : m_target(target), m_pending(designatesLiveInstance(target))
{
}

bool ValueGMLIteratorData::hasCurrent()
{
    const bool pending = m_pending;
    // Asking uses up the pass, since next() changes nothing here; a second query before the body
    // would skip it.
    m_pending = false;
    return pending;
}

GMLVarHandle& ValueGMLIteratorData::current(GMLVarHandle& out)
{
    out = GMLVarHandle(m_target); // shares the value
    return out;
}

InstanceListGMLIteratorData<GMLObject>& InstanceListGMLIteratorData<GMLObject>::next()
{
    m_object->stepCursor(&m_cursor);
    return *this;
}

bool InstanceListGMLIteratorData<GMLObject>::hasCurrent()
{
    return !m_cursor.beforeFirst && m_cursor.node != m_object->GetInstanceList().end();
}

GMLVarHandle& InstanceListGMLIteratorData<GMLObject>::current(GMLVarHandle& out)
{
    out = GMLVarHandle::from_instance(*m_cursor.node);
    return out;
}

void withBegin(WithIterator& it, GMLVarHandle target)
{
    VUDAD_ASSERT_MAIN_THREAD();
    GMLObject* object = target.type() == GMLVarKind::Object ? target.as_object() : nullptr;
    // A failed allocation leaves data null, which the other functions treat as a loop without
    // passes.
    if (object)
        it.data = new (std::nothrow) InstanceListGMLIteratorData<GMLObject>(object);
    else
        it.data = new (std::nothrow) ValueGMLIteratorData(target);
}

bool withHasCurrent(WithIterator& it)
{
    return it.data && it.data->hasCurrent();
}

GMLVarHandle& withCurrent(WithIterator& it, GMLVarHandle& out)
{
    return it.data ? it.data->current(out) : out;
}

WithIterator& withNext(WithIterator& it)
{
    if (it.data)
        it.data->next();
    return it;
}

void withEnd(WithIterator& it)
{
    // For an object target this also detaches the cursor from the object.
    delete it.data;
    it.data = nullptr;
}

} // namespace gml
