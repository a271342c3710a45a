/*
 * Defines the write-mask kind and the search that returns the first annotation in a list with a
 * given kind.
 */
#include "engine/core/annotation.h"

namespace Vudad {

constinit const PAnnotationKind g_writeMaskAnnotationKind = {"WriteMask", 0};

PAnnotation* PAnnotatable::findAnnotation(const PAnnotationKind* kind) const
{
    for (PAnnotation* annotation : m_annotations)
        if (annotation->m_kind == kind)
            return annotation;
    return nullptr;
}

} // namespace Vudad
