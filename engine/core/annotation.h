#pragma once

#include "engine/core/simple_double_list.h"

namespace Vudad {

class PType;

// What an annotation says. Kinds are static objects compared by address, never by name.
struct PAnnotationKind
{
    const char* m_name;
    unsigned int m_reserved; // 0
};

// The one kind of this engine: per-bit write mask of a basic-type member.
extern const PAnnotationKind g_writeMaskAnnotationKind; // "WriteMask"

// A typed value attached to a class or a data member.
class PAnnotation : public PSimpleDoubleListElement<PAnnotation>
{
public:
    PAnnotation(const PAnnotationKind* kind, PType* valueType) : m_kind(kind), m_valueType(valueType) {}
    virtual ~PAnnotation() { unlink(); }
    virtual const void* getValue() const = 0;

    const PAnnotationKind* m_kind;
    PType* m_valueType;
};

template <typename T>
class PAnnotationWithValue final : public PAnnotation
{
public:
    PAnnotationWithValue(const PAnnotationKind* kind, PType* valueType, T value)
        : PAnnotation(kind, valueType), m_value(value)
    {
    }
    const void* getValue() const override { return &m_value; }

    T m_value;
};

// The annotations of a class or a data member, newest first.
class PAnnotatable
{
public:
    void addAnnotation(PAnnotation* annotation) { m_annotations.pushFront(annotation); }
    // The first annotation whose kind is this very object, or null.
    PAnnotation* findAnnotation(const PAnnotationKind* kind) const;
    void removeAllAnnotations() { m_annotations.unlinkAll(); }

    PSimpleDoubleList<PAnnotation> m_annotations;
};

} // namespace Vudad
