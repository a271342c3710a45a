#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/basic_types.h"
#include "engine/core/class_descriptor.h"

// Compile-time facts the generated reflection code needs about a class T: where its
// PBase part (its handle) lies, where its parent's part lies, and which PType describes
// a C++ type. Part of the reflection templates; include reflection.h.

namespace Vudad::PReflection {

// The unqualified part of a qualified class name.
constexpr const char* unqualifiedName(const char* name)
{
    const char* last = name;
    for (const char* at = name; *at; ++at)
        if (at[0] == ':' && at[1] == ':')
            last = at + 2;
    return last;
}

// Where Base lies in a Derived, as the compiler lays Derived out.
template <typename Derived, typename Base>
std::ptrdiff_t baseOffset()
{
    alignas(Derived) static unsigned char probe[sizeof(Derived)];
    auto* derived = reinterpret_cast<Derived*>(probe);
    return reinterpret_cast<unsigned char*>(static_cast<Base*>(derived)) - probe;
}

// Where T's PBase part lies; 0 for value classes that are reflected without deriving
// from PBase (PString, PTypedObject, containers).
template <typename T>
int32_t offsetToBase()
{
    if constexpr (std::is_base_of_v<PBase, T> && !std::is_same_v<PBase, T>)
        return int32_t(baseOffset<T, PBase>());
    else
        return 0;
}

// The offset of the parent's part inside T (0 without a parent C++ base).
template <typename T, typename Parent>
int32_t offsetOfParent()
{
    if constexpr (std::is_base_of_v<Parent, T> && !std::is_same_v<Parent, T>)
        return int32_t(baseOffset<T, Parent>());
    else
        return 0;
}

template <typename T>
PBase* toHandle(T* object)
{
    using Plain = std::remove_const_t<T>;
    if (!object)
        return nullptr;
    return reinterpret_cast<PBase*>(reinterpret_cast<char*>(const_cast<Plain*>(object)) + offsetToBase<Plain>());
}

template <typename T>
T* fromHandle(PBase* handle)
{
    if (!handle)
        return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(handle) - offsetToBase<std::remove_const_t<T>>());
}

// The descriptor of a reflected class. Containers specialise it.
template <typename T, typename = void>
struct PClassOf
{
    static PClassDescriptor* get() { return getClassDescriptor<T>(); }
};

template <typename T>
PClassDescriptor* classOf()
{
    return PClassOf<std::remove_cv_t<T>>::get();
}

// The PType of a C++ type: basic types by getType, enumerations by their underlying
// type, classes by their descriptor.
template <typename T>
struct PTypeOf
{
    static PType* get()
    {
        using Plain = std::remove_cv_t<T>;
        if constexpr (std::is_enum_v<Plain>)
            return PTypeOf<std::underlying_type_t<Plain>>::get();
        else if constexpr (std::is_class_v<Plain> && !std::is_same_v<Plain, PQWord>)
            return classOf<Plain>();
        else
            return getType<Plain>();
    }
};

template <typename T>
PType* typeOf()
{
    return PTypeOf<std::remove_cv_t<T>>::get();
}

// The type an element of an array of T is described by: the pointee for pointers.
template <typename T>
PType* elementTypeOf()
{
    if constexpr (std::is_pointer_v<T>)
        return typeOf<std::remove_pointer_t<T>>();
    else
        return typeOf<T>();
}

} // namespace Vudad::PReflection
