#pragma once

#include "gml/object.h"
#include "gml/value.h"

// The iteration behind GML's `with (target) body`: the generated code asks for the current
// candidate, runs the body with it as self, and steps on, over an iteration object chosen by
// the target's kind.

namespace gml {

class IGMLIteratorData
{
public:
    virtual ~IGMLIteratorData() = default;
    virtual IGMLIteratorData& next() = 0;
    virtual bool hasCurrent() = 0;
    // Writes the current candidate into out and returns it.
    virtual GMLVarHandle& current(GMLVarHandle& out) = 0;
};

// A single candidate: one pass when the target designates a live instance, none otherwise (the
// body never runs without a self).
class ValueGMLIteratorData final : public IGMLIteratorData
{
public:
    explicit ValueGMLIteratorData(const GMLVarHandle& target);
    ValueGMLIteratorData& next() override { return *this; }
    // True at most once.
    bool hasCurrent() override;
    GMLVarHandle& current(GMLVarHandle& out) override;

private:
    GMLVarHandle m_target; // shared
    bool m_pending;
};

template <class Object> class InstanceListGMLIteratorData;

// The instances of an object and its descendants, following the live list: an instance linked
// during the loop is reached later, one unlinked before it is reached is not, and unlinking the
// current or any other instance keeps the place.
template <> class InstanceListGMLIteratorData<GMLObject> final : public IGMLIteratorData
{
public:
    explicit InstanceListGMLIteratorData(GMLObject* object) : m_object(object) { object->attachCursor(&m_cursor); }
    ~InstanceListGMLIteratorData() override { m_object->detachCursor(&m_cursor); }
    InstanceListGMLIteratorData(const InstanceListGMLIteratorData&) = delete;
    InstanceListGMLIteratorData& operator=(const InstanceListGMLIteratorData&) = delete;

    InstanceListGMLIteratorData& next() override;
    bool hasCurrent() override;
    GMLVarHandle& current(GMLVarHandle& out) override;

private:
    GMLObject* m_object;
    InstanceListCursor m_cursor;
};

// The loop state of the generated code; it owns its iteration object (none: no pass).
struct WithIterator
{
    IGMLIteratorData* data = nullptr;
};

void withBegin(WithIterator& it, GMLVarHandle target);
bool withHasCurrent(WithIterator& it);
GMLVarHandle& withCurrent(WithIterator& it, GMLVarHandle& out);
WithIterator& withNext(WithIterator& it);
void withEnd(WithIterator& it);

} // namespace gml
