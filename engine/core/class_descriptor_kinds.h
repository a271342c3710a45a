#pragma once

#include <cstdlib>
#include <new>
#include <type_traits>

#include "engine/core/child_visitor.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"
#include "engine/core/namespace.h"
#include "engine/core/reflection_handles.h"
#include "engine/core/script_values.h"
#include "engine/core/type_registry.h"

// The kinds of class descriptor, one template family over the described class T, and
// the static storage of each class's descriptor. Part of the reflection templates;
// include reflection.h.

namespace Vudad {

// Written by a class's reflection table (VUDAD_CLASS_BEGIN): the class, its parent, its
// descriptor kind, its registered name and its registration function.
template <typename T>
struct PClassInfo;

// Optional class-specific operations of T's descriptor. Specialise before T's reflection
// table and give only what differs:
//   static bool construct(void* memory);                       slot 10 of the kinds without default constructor
//   static void getValue(lua_State*, T& destination);          slot 3
//   static void putValue(lua_State*, const T& source);         slot 4
//   static int pushObjectsOfType(T&, lua_State*, const char*); slot 13
//   static PResult postLoadFixup(PInstanceList*);              slot 14
//   static constexpr bool kFixupAfterLoad = true;              the loader runs slot 14 on loaded lists
//   static void visitChildren(void* object, PIChildClassVisitor&); header kinds
//   static void beforeDestruct(T& object);                      before destructInPlace runs ~T
// Wrappers also take getPointer / putPointer (slots 5 and 6) with T** / T* const*.
template <typename T>
struct PClassHooks
{
};

namespace PReflection {

template <typename T>
PClassDescriptor* parentDescriptor()
{
    using Parent = typename PClassInfo<T>::Parent;
    if constexpr (std::is_void_v<Parent>)
        return nullptr;
    else
        return classOf<Parent>();
}

// T's three images: static storage as large as T.
template <typename T>
struct PClassBuffers
{
    struct alignas(alignof(T) > 16 ? alignof(T) : 16) Block
    {
        unsigned char bytes[sizeof(T)];
    };
    static inline Block s_default;
    static inline Block s_validation;
    static inline Block s_writeMask;

    static void install(PClassDescriptor& descriptor)
    {
        descriptor.setDefaultBuffer(s_default.bytes);
        descriptor.setValidationBuffer(s_validation.bytes);
        descriptor.setWriteMaskBuffer(s_writeMask.bytes);
    }
};

} // namespace PReflection

template <typename T>
class PClassDescriptorForType : public PClassDescriptor
{
protected:
    explicit PClassDescriptorForType(uint32_t alignment)
        : PClassDescriptor(&PNamespace::GetGlobalNamespace(), PClassInfo<T>::kName, sizeof(T), alignment,
                           PReflection::parentDescriptor<T>(),
                           PReflection::offsetOfParent<T, typename PClassInfo<T>::Parent>())
    {
    }
    PClassDescriptorForType(const char* name, uint32_t size, uint32_t alignment)
        : PClassDescriptor(&PNamespace::GetGlobalNamespace(), name, size, alignment)
    {
    }

public:
    using PClassDescriptor::swapEndianness;
    bool swapEndianness(void* object, bool direction) override
    {
        swapEndianness(PReflection::toHandle(static_cast<T*>(object)), direction);
        return true;
    }
    void getPointerFromScriptContext(lua_State* state, void* destination) override
    {
        *static_cast<T**>(destination) = PScripting::PScriptAccessors::PObjectAccessor<T*>::Get(state);
    }
    void putPointerToScriptContext(lua_State* state, const void* source) override
    {
        PScriptStack::ensureSpace(state, 1);
        PScriptValue<T*>::push(state, *static_cast<T* const*>(source));
    }
    bool destructInPlace(PBase* handle) override
    {
        if constexpr (requires(T& object) { PClassHooks<T>::beforeDestruct(object); })
            PClassHooks<T>::beforeDestruct(*PReflection::fromHandle<T>(handle));
        if constexpr (!std::is_trivially_destructible_v<T>)
            PReflection::fromHandle<T>(handle)->~T();
        return true;
    }
};

template <typename T>
class PClassDescriptorAbstract : public PClassDescriptorForType<T>
{
public:
    PClassDescriptorAbstract() : PClassDescriptorAbstract(16) {}

protected:
    explicit PClassDescriptorAbstract(uint32_t alignment) : PClassDescriptorForType<T>(alignment)
    {
        this->m_flags |= ClassFlags::Abstract;
        if constexpr (requires { requires PClassHooks<T>::kFixupAfterLoad; })
            this->m_flags |= ClassFlags::FixupAfterLoad;
        PReflection::PClassBuffers<T>::install(*this);
    }

public:
    void getValueFromScriptContext(lua_State*, void*) override
    {
        printMessage(MessageInfo, "PClassDescriptorAbstract::getValueFromScriptContext: Getting a value for an "
                                  "abstract class from the script context is not supported\n");
    }
    void putValueToScriptContext(lua_State* state, const void* source) override
    {
        if constexpr (requires(const T& value) { PClassHooks<T>::putValue(state, value); })
            PClassHooks<T>::putValue(state, *static_cast<const T*>(source));
        else
            PReflection::pushObject(state, static_cast<const T*>(source));
    }
    void registerMembers() override { PClassInfo<T>::registerClassMembers(); }
    int pushObjectsOfType(void* container, lua_State* state, const char* className) override
    {
        if constexpr (requires(T& object) { PClassHooks<T>::pushObjectsOfType(object, state, className); })
            return PClassHooks<T>::pushObjectsOfType(*static_cast<T*>(container), state, className);
        else
            return PClassDescriptor::pushObjectsOfType(container, state, className);
    }
    PResult postLoadFixup(PInstanceList* instanceList) override
    {
        if constexpr (requires { PClassHooks<T>::postLoadFixup(instanceList); })
            return PClassHooks<T>::postLoadFixup(instanceList);
        else
            return PClassDescriptor::postLoadFixup(instanceList);
    }

protected:
    // Kinds without a default constructor build T only when the class says how.
    static bool constructWithHook(void* memory)
    {
        if constexpr (requires { PClassHooks<T>::construct(memory); })
            return PClassHooks<T>::construct(memory);
        else
            return false;
    }
    static bool constructDefault(void* memory)
    {
        if (memory)
            new (memory) T();
        return true;
    }
};

template <typename T>
class PClassDescriptorConcrete : public PClassDescriptorAbstract<T>
{
public:
    PClassDescriptorConcrete() : PClassDescriptorAbstract<T>(alignof(T)) { this->m_flags &= ~ClassFlags::Abstract; }

    void getValueFromScriptContext(lua_State* state, void* destination) override
    {
        T& target = *static_cast<T*>(destination);
        if constexpr (requires { PClassHooks<T>::getValue(state, target); }) {
            PClassHooks<T>::getValue(state, target);
        } else {
            T& value = PScripting::PScriptAccessors::PObjectAccessor<T&>::Get(state);
            if (&value != &target)
                target = value;
        }
    }
    bool constructInPlace(void* memory) override { return this->constructDefault(memory); }
};

template <typename T>
class PClassDescriptorWithoutDefaultConstructor : public PClassDescriptorAbstract<T>
{
public:
    PClassDescriptorWithoutDefaultConstructor() : PClassDescriptorAbstract<T>(alignof(T))
    {
        this->m_flags = (this->m_flags & ~ClassFlags::Abstract) | ClassFlags::NoDefaultConstructor;
    }

    void getValueFromScriptContext(lua_State*, void*) override {}
    bool constructInPlace(void* memory) override { return this->constructWithHook(memory); }
};

template <typename T>
class PClassDescriptorHeaderWithoutDefaultConstructor : public PClassDescriptorAbstract<T>
{
public:
    using VisitChildrenFunction = void (*)(void* object, PIChildClassVisitor& visitor);

    PClassDescriptorHeaderWithoutDefaultConstructor() : PClassDescriptorHeaderWithoutDefaultConstructor(alignof(T)) {}

protected:
    explicit PClassDescriptorHeaderWithoutDefaultConstructor(uint32_t alignment)
        : PClassDescriptorAbstract<T>(alignment), m_visitChildren(&PClassHooks<T>::visitChildren)
    {
        this->m_flags = (this->m_flags & ~ClassFlags::Abstract) | ClassFlags::Header | ClassFlags::NoDefaultConstructor;
    }

public:
    void getValueFromScriptContext(lua_State*, void*) override {}
    bool constructInPlace(void* memory) override { return this->constructWithHook(memory); }
    bool destructInPlace(PBase* handle) override
    {
        PInternal::PDeleteChildrenVisitor deleter;
        T* object = PReflection::fromHandle<T>(handle);
        visitChildren(object, deleter);
        return PClassDescriptorAbstract<T>::destructInPlace(handle);
    }
    void visitChildren(void* object, PIChildClassVisitor& visitor) override { m_visitChildren(object, visitor); }

    VisitChildrenFunction m_visitChildren;
};

template <typename T>
class PClassDescriptorHeader : public PClassDescriptorHeaderWithoutDefaultConstructor<T>
{
public:
    PClassDescriptorHeader() : PClassDescriptorHeaderWithoutDefaultConstructor<T>(alignof(T))
    {
        this->m_flags &= ~ClassFlags::NoDefaultConstructor;
    }

    bool constructInPlace(void* memory) override { return this->constructDefault(memory); }
};

// A type exposed to scripts that is not a PBase class: no parent, no flags, no images.
// Its script forms come from PClassHooks<T> (the PType messages without them).
template <typename T>
class PClassDescriptorWrapper : public PClassDescriptorForType<T>
{
public:
    PClassDescriptorWrapper() : PClassDescriptorForType<T>(PClassInfo<T>::kName, sizeof(T), alignof(T)) {}

    void getValueFromScriptContext(lua_State* state, void* destination) override
    {
        if constexpr (requires(T& value) { PClassHooks<T>::getValue(state, value); })
            PClassHooks<T>::getValue(state, *static_cast<T*>(destination));
        else
            PType::getValueFromScriptContext(state, destination);
    }
    void putValueToScriptContext(lua_State* state, const void* source) override
    {
        if constexpr (requires(const T& value) { PClassHooks<T>::putValue(state, value); })
            PClassHooks<T>::putValue(state, *static_cast<const T*>(source));
        else
            PType::putValueToScriptContext(state, source);
    }
    void getPointerFromScriptContext(lua_State* state, void* destination) override
    {
        if constexpr (requires { PClassHooks<T>::getPointer(state, static_cast<T**>(destination)); })
            PClassHooks<T>::getPointer(state, static_cast<T**>(destination));
        else
            PType::getPointerFromScriptContext(state, destination);
    }
    void putPointerToScriptContext(lua_State* state, const void* source) override
    {
        if constexpr (requires { PClassHooks<T>::putPointer(state, static_cast<T* const*>(source)); })
            PClassHooks<T>::putPointer(state, static_cast<T* const*>(source));
        else
            PType::putPointerToScriptContext(state, source);
    }
    bool constructInPlace(void*) override { return true; }
    bool destructInPlace(PBase*) override { return true; }
    void registerMembers() override { registerClassDescriptor(this); }
};

// The descriptor of PClassDescriptor itself: abstract, registered with alignment 16.
class PClassDescriptorForClassDescriptor final : public PClassDescriptorAbstract<PClassDescriptor>
{
public:
    PClassDescriptorForClassDescriptor();
};

// The descriptor of PBase: no parent, size 0, no flags; its registration installs three
// one-byte images and joins the global namespace (it enters the type registry at engine
// start, after the core types).
class PClassDescriptorBase final : public PClassDescriptorForType<PBase>
{
public:
    PClassDescriptorBase();
    void registerMembers() override;
};

namespace PReflection {

// The static descriptor of T: its storage exists from program start, so its address can
// be handed out (to subclasses, as their parent) before it is constructed.
template <typename T>
class PStaticClassDescriptor
{
    using Kind = typename PClassInfo<T>::Kind;

public:
    static PClassDescriptor* get() { return reinterpret_cast<PClassDescriptor*>(s_storage); }
    static bool isConstructed() { return s_constructed; }
    static void construct()
    {
        if (s_constructed)
            return;
        new (s_storage) Kind();
        s_constructed = true;
        std::atexit(&destroy);
    }

private:
    static void destroy()
    {
        std::launder(reinterpret_cast<Kind*>(s_storage))->~Kind();
        s_constructed = false;
    }

    alignas(Kind) static inline unsigned char s_storage[sizeof(Kind)];
    static inline bool s_constructed = false;
};

} // namespace PReflection

} // namespace Vudad
