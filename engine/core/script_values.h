#pragma once

#include <concepts>
#include <cstring>
#include <type_traits>

#include "engine/core/basic_types.h"
#include "engine/core/reflection_handles.h"
#include "engine/core/script_object.h"
#include "engine/core/script_vector.h"
#include "engine/core/typed_object.h"

// How engine values cross into and out of scripts, by C++ type: the object accessors,
// the pusher of objects, and the transfer rules the script callers apply to their
// arguments and results. Part of the reflection templates; include reflection.h.

namespace Vudad {

namespace PScripting::PScriptAccessors {

template <typename T>
struct PObjectAccessor;

template <typename T>
struct PObjectAccessor<T*>
{
    static T* Get(lua_State* state)
    {
        using Plain = std::remove_const_t<T>;
        return PReflection::fromHandle<T>(getObjectPointerFromScript(state, PReflection::classOf<Plain>()));
    }
};

template <typename T>
struct PObjectAccessor<T&>
{
    static T& Get(lua_State* state)
    {
        using Plain = std::remove_const_t<T>;
        return *PReflection::fromHandle<T>(getObjectReferenceFromScript(state, PReflection::classOf<Plain>()));
    }
};

} // namespace PScripting::PScriptAccessors

// A component carries its run-time class; it reaches scripts with that class.
template <typename T>
concept PHasComponentType = requires(T* component) {
    { component->m_componentType } -> std::convertible_to<const PClassDescriptor*>;
};

template <typename C>
void pushScriptComponent(lua_State* state, C* component)
{
    pushScriptObject(state, PReflection::toHandle(component), component->m_componentType);
}

namespace PReflection {

// Pushes an object of static class T (components with their run-time class).
template <typename T>
void pushObject(lua_State* state, T* object)
{
    using Plain = std::remove_const_t<T>;
    if constexpr (PHasComponentType<Plain>)
        pushScriptComponent(state, const_cast<Plain*>(object));
    else
        pushScriptObject(state, toHandle(object), PReflection::classOf<Plain>());
}

// Packed arguments of PCaller::callTyped: every argument takes one native 8-byte slot
// (integers, enumerations and bools in its low bytes, float and double as a double,
// pointers and references as the address); a PTypedObject takes two.
constexpr size_t kArgumentSlot = 8;

template <typename T>
T takeSlot(const unsigned char** cursor)
{
    T value;
    std::memcpy(&value, *cursor, sizeof(T));
    *cursor += (sizeof(T) + kArgumentSlot - 1) / kArgumentSlot * kArgumentSlot;
    return value;
}

// The result holder of callTyped: a status word set to 0, then the value at its natural
// alignment (at least 4).
template <typename T>
void storeResult(void* holder, const T& value)
{
    constexpr size_t offset = alignof(T) <= 4 ? 4 : alignof(T);
    auto* bytes = static_cast<unsigned char*>(holder);
    uint32_t status = 0;
    std::memcpy(bytes, &status, sizeof(status));
    std::memcpy(bytes + offset, &value, sizeof(T));
}

} // namespace PReflection

// The transfer rule of a C++ type in a script call. Stored is what the call keeps
// between reading an argument and passing it on. Types without a rule do not compile.
template <typename T, typename = void>
struct PScriptValue;

// Numbers, bools and enumerations: the basic type of the same width.
template <typename T>
struct PScriptValue<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
{
    using Basic = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    using Stored = T;

    static PTypeTag tag() { return makeTypeTag(getType<Basic>(), false); }
    static T read(lua_State* state) { return T(readBasicFromScript<Basic>(state)); }
    static void push(lua_State* state, T value) { pushBasicToScript<Basic>(state, Basic(value)); }
    static T take(const unsigned char** cursor)
    {
        if constexpr (std::is_floating_point_v<T>)
            return T(PReflection::takeSlot<double>(cursor));
        else
            return T(PReflection::takeSlot<int64_t>(cursor));
    }
    static T forward(Stored value) { return value; }
    static void store(void* holder, T value) { PReflection::storeResult(holder, value); }
};

// Texts: a pointer into the script's string.
template <typename C>
struct PScriptValue<C*, std::enable_if_t<std::is_same_v<std::remove_const_t<C>, char>>>
{
    using Stored = C*;

    static PTypeTag tag() { return makeTypeTag(getType<PChar>(), true); }
    static C* read(lua_State* state) { return const_cast<C*>(PScriptStack::popString(state)); }
    static void push(lua_State* state, const char* text) { PScriptStack::pushString(state, text); }
    static C* take(const unsigned char** cursor) { return PReflection::takeSlot<C*>(cursor); }
    static C* forward(Stored value) { return value; }
    static void store(void* holder, C* value) { PReflection::storeResult(holder, value); }
};

// Pointers to objects: a handle, nil for null. A pointer to a maths value reads as its class
// reads one (the "Vector" or "Matrix" userdata's own data; null for another kind).
template <typename T>
struct PScriptValue<T*, std::enable_if_t<std::is_class_v<T>>>
{
    using Plain = std::remove_const_t<T>;
    using Stored = T*;

    static PTypeTag tag() { return makeTypeTag(PReflection::classOf<Plain>(), true); }
    static T* read(lua_State* state)
    {
        if constexpr (kIsScriptMathsValue<Plain>) {
            Plain* pointer = nullptr;
            PReflection::classOf<Plain>()->getPointerFromScriptContext(state, &pointer);
            return pointer;
        } else {
            return PScripting::PScriptAccessors::PObjectAccessor<T*>::Get(state);
        }
    }
    static void push(lua_State* state, T* object)
    {
        if (object)
            PReflection::pushObject(state, object);
        else
            PScriptStack::pushNil(state);
    }
    static T* take(const unsigned char** cursor) { return PReflection::takeSlot<T*>(cursor); }
    static T* forward(Stored value) { return value; }
    static void store(void* holder, T* value) { PReflection::storeResult(holder, value); }
};

// References to objects: a handle; reading one refuses anything but an object of T.
template <typename T>
struct PScriptValue<T&, std::enable_if_t<std::is_class_v<T> && !kIsScriptMathsValue<std::remove_const_t<T>>>>
{
    using Plain = std::remove_const_t<T>;
    using Stored = T*;

    static PTypeTag tag() { return makeTypeTag(PReflection::classOf<Plain>(), true); }
    static T* read(lua_State* state) { return &PScripting::PScriptAccessors::PObjectAccessor<T&>::Get(state); }
    static void push(lua_State* state, T& object) { PReflection::pushObject(state, &object); }
    static T* take(const unsigned char** cursor) { return PReflection::takeSlot<T*>(cursor); }
    static T& forward(Stored value) { return *value; }
    static void store(void* holder, T& value) { PReflection::storeResult(holder, &value); }
};

// An object with its class: the object itself in scripts.
template <>
struct PScriptValue<PTypedObject>
{
    using Stored = PTypedObject;

    static PTypeTag tag() { return makeTypeTag(PReflection::classOf<PTypedObject>(), false); }
    static PTypedObject read(lua_State* state) { return readTypedObjectFromScript(state); }
    static void push(lua_State* state, const PTypedObject& object) { pushTypedObject(state, object); }
    static PTypedObject take(const unsigned char**) { return takeTypedObjectFromArguments(); }
    static PTypedObject forward(const Stored& value) { return value; }
    static void store(void* holder, const PTypedObject& value) { PReflection::storeResult(holder, value); }
};

// Maths values: "Vector" and "Matrix" userdata (script_vector.h). A value of the wrong kind
// reads as zero; arguments arrive as copies, so the shared zero value is never written.
template <typename T>
struct PScriptValue<T, std::enable_if_t<kIsScriptMathsValue<T>>>
{
    using Stored = T;

    static PTypeTag tag() { return makeTypeTag(PReflection::classOf<T>(), false); }
    static T read(lua_State* state)
    {
        T value{};
        PScriptMathsValue<T>::read(state, value);
        return value;
    }
    static void push(lua_State* state, const T& value) { PScriptMathsValue<T>::push(state, value); }
    static T take(const unsigned char** cursor) { return PReflection::takeSlot<T>(cursor); }
    static T forward(const Stored& value) { return value; }
    static void store(void* holder, const T& value) { PReflection::storeResult(holder, value); }
};

template <typename T>
struct PScriptValue<T&, std::enable_if_t<kIsScriptMathsValue<std::remove_const_t<T>>>>
{
    using Plain = std::remove_const_t<T>;
    using Stored = Plain;

    static PTypeTag tag() { return makeTypeTag(PReflection::classOf<Plain>(), true); }
    static Plain read(lua_State* state) { return PScriptValue<Plain>::read(state); }
    static void push(lua_State* state, T& value) { PScriptMathsValue<Plain>::push(state, value); }
    static Plain take(const unsigned char** cursor) { return *PReflection::takeSlot<T*>(cursor); }
    static T& forward(Stored& value) { return value; }
    static void store(void* holder, T& value) { PReflection::storeResult(holder, &value); }
};

} // namespace Vudad
