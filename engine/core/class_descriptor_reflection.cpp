#include <cstring>

#include "engine/core/reflection.h"

// Types and class descriptors are stored by name: a reference to one is its name with
// the terminating zero, resolved through the type registry.

namespace Vudad {

namespace {

PResult writeName(const PType* type, const void** data, uint32_t* length)
{
    *data = type->m_name;
    *length = uint32_t(std::strlen(type->m_name) + 1);
    return Result::Ok;
}

bool isDynamicClass(const PType* type)
{
    PClassDescriptor* descriptor = const_cast<PType*>(type)->getClassDescriptorView();
    return descriptor && descriptor->isDynamic();
}

// The named type, or null; stored data must hold its zero within the given length.
PType* findStoredName(const void* data, uint32_t length)
{
    if (!data || !std::memchr(data, 0, length))
        return nullptr;
    return findTypeByName(static_cast<const char*>(data));
}

PResult writeTypeReference(const void* object, const void** data, uint32_t* length, void* /*context*/)
{
    auto* type = static_cast<const PType*>(object);
    if (isDynamicClass(type))
        return Result::AlreadyExists;
    return writeName(type, data, length);
}

PResult resolveTypeReference(void** slot, const void* data, uint32_t length, void*)
{
    PType* type = findStoredName(data, length);
    *slot = type;
    return type ? Result::Ok : Result::NotFound;
}

PResult writeClassDescriptorReference(const void* object, const void** data, uint32_t* length, void* /*context*/)
{
    auto* descriptor = static_cast<const PClassDescriptor*>(object);
    if (descriptor->isDynamic())
        return Result::WrongType;
    return writeName(descriptor, data, length);
}

// A name that is no class must not land in a descriptor pointer.
PResult resolveClassDescriptorReference(void** slot, const void* data, uint32_t length, void*)
{
    PType* type = findStoredName(data, length);
    PClassDescriptor* descriptor = type ? type->getClassDescriptorView() : nullptr;
    *slot = descriptor;
    if (!type)
        return Result::NotFound;
    return descriptor ? Result::Ok : Result::WrongType;
}

} // namespace

template <>
PType* getType<PType>()
{
    static PType type("PType", sizeof(PType), alignof(PType));
    type.m_writeReference = &writeTypeReference;
    type.m_resolveReference = &resolveTypeReference;
    return &type;
}

} // namespace Vudad

VUDAD_CLASS_BEGIN_KIND(Vudad::PClassDescriptor, Vudad::PBase, Vudad::PClassDescriptorForClassDescriptor)
    VUDAD_REFERENCES(&Vudad::writeClassDescriptorReference, &Vudad::resolveClassDescriptorReference)
    VUDAD_METHOD("isTypeOf", &Class::isTypeOf)
VUDAD_CLASS_END()

Vudad::PClassDescriptorForClassDescriptor::PClassDescriptorForClassDescriptor()
    : PClassDescriptorAbstract<PClassDescriptor>(16)
{
}
