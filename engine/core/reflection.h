/*
 * Turns a table of macros into the code that describes a class at run time. VUDAD_CLASS_BEGIN
 * specialises PClassInfo<T> and the two descriptor functions, then leaves the body of
 * registerClassMembers() open; the entries after it are statements in that body, and
 * VUDAD_CLASS_END adds the class to its namespace and closes the body. PMemberOf chooses the
 * member record from a field's C++ type at compile time. The entries rely on the names Class and
 * vudadDescriptor, so they compile only between a BEGIN and its END.
 */
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/class_descriptor_kinds.h"
#include "engine/core/container_descriptors.h"
#include "engine/core/script_callers.h"

// Reflection tables. Include this only in the .cpp file that reflects a class; headers
// declare the descriptor with VUDAD_DECLARE_CLASS_DESCRIPTOR(T) (class_descriptor.h).
//
//   VUDAD_CLASS_BEGIN(Vudad::PRendering::PLight, Vudad::PBase, Concrete)
//       VUDAD_MEMBER(m_colour, 0)
//       VUDAD_MEMBER(m_shadowCaster, 0x10)      // pointers get flag 2 by themselves
//       VUDAD_ENUM_MEMBER(m_type, 0, 1)
//       VUDAD_METHOD("setColour", &Class::setColour)
//       VUDAD_FUNCTION("getDefault", &Class::getDefault)
//   VUDAD_CLASS_END()
//
// At global scope, T fully qualified; the registered name is T's unqualified name. The
// kind is one of Concrete, Abstract, WithoutDefaultConstructor, Header,
// HeaderWithoutDefaultConstructor. Members name T's own fields in declaration order;
// private fields need VUDAD_REFLECTION_FRIEND inside T. Class-specific slots come from a
// PClassHooks<T> specialisation placed before the table (class_descriptor_kinds.h).
//
// The table defines getClassDescriptor<T>() (the static descriptor's address, valid
// before construction), constructClassDescriptor<T>() (builds it once; the static
// registration table calls these in order) and T's registration function, which the
// descriptor runs through registerMembers(): registry, members, methods, namespace.

namespace Vudad::PReflection {

// The data member object a field of type M is described by. Every kind takes
// (descriptor, name, offset, flags).
template <typename M>
struct PMemberOf : PClassDataMember
{
    // Serves the types that no specialisation below matches. typeOf<M>() drops const and volatile,
    // then resolves a float through getType, a class through its descriptor and an enumeration
    // through its underlying type, so an enum field listed with VUDAD_MEMBER is recorded as a
    // plain integer.
    PMemberOf(PClassDescriptor* descriptor, const char* name, int32_t offset, uint32_t flags)
        : PClassDataMember(descriptor, typeOf<M>(), name, offset, flags, ArrayKind::None)
    {
    }
};

// Records the pointee U and marks the indirection with MemberFlags::Pointer, so a field PLight*
// carries the type of PLight, and a const PLight* the same one. The flag is or-ed in: an entry
// written with 0x10 ends as 0x12, and writing the flag by hand as well changes nothing.
template <typename U>
struct PMemberOf<U*> : PClassDataMember
{
    // U may be a class whose descriptor is not constructed yet. Its getter returns a valid address
    // even then, which lets two classes point at each other whatever their order of registration.
    PMemberOf(PClassDescriptor* descriptor, const char* name, int32_t offset, uint32_t flags)
        : PClassDataMember(descriptor, typeOf<U>(), name, offset, flags | MemberFlags::Pointer, ArrayKind::None)
    {
    }
};

// A field float[4] matches with U = float and N = 4. The offset is that of element 0, and the
// record needs N because nothing in the object itself stores the length.
template <typename U, size_t N>
struct PMemberOf<U[N]> : PClassDataMemberArrayFixedSize
{
    // elementTypeOf strips the pointer from U, so the flag has to put that fact back: PLight*[4]
    // gives the type of PLight, the Pointer flag and a count of 4. Without the flag it would look
    // like four PLight objects stored in place.
    PMemberOf(PClassDescriptor* descriptor, const char* name, int32_t offset, uint32_t flags)
        : PClassDataMemberArrayFixedSize(descriptor, elementTypeOf<U>(), name, offset,
                                         flags | (std::is_pointer_v<U> ? uint32_t(MemberFlags::Pointer) : 0u), N)
    {
    }
};

// Both template arguments are matched, so PArray<PUInt8, 1> lands here with E = PUInt8 and A = 1.
// The inherited constructor must keep accepting (descriptor, name, offset, flags), since
// VUDAD_MEMBER passes just these four.
template <typename E, uint32_t A>
struct PMemberOf<PArray<E, A>> : PClassDataMemberVudadArray<E, A>
{
    using PClassDataMemberVudadArray<E, A>::PClassDataMemberVudadArray;
};

// Same scheme as PArray. Without this match the field would fall to the general case and be
// recorded as an ordinary class member.
template <typename E>
struct PMemberOf<PSharray<E>> : PClassDataMemberVudadSharray<E>
{
    using PClassDataMemberVudadSharray<E>::PClassDataMemberVudadSharray;
};

// Reports the class a pointer member points to by calling a member function of T.
template <typename T, typename F>
class PClassDataMemberDynamicType final : public PIClassDataMemberDynamicType
{
public:
    // The base class is given the member's address, so the member record must outlive this object.
    // VUDAD_DYNAMIC_TYPE meets this by making both function-local statics.
    PClassDataMemberDynamicType(PClassDataMember* member, F function)
        : PIClassDataMemberDynamicType(member), m_function(function)
    {
    }
    // The handle points at the PBase part, not at the start of T, so fromHandle subtracts
    // offsetToBase<T>(): with PBase 8 bytes into T, handle 0x1008 becomes object 0x1000. The
    // handle must not be null, because fromHandle passes null through and m_function is called on
    // the result.
    PType* getDynamicType(PBase* handle) override
    {
        // The function is asked on each call, so the answer follows the object's current state.
        if (PType* type = (fromHandle<T>(handle)->*m_function)())
            return type;
        // For a pointer field this is the pointee type U that PMemberOf recorded.
        return m_member->m_type;
    }

private:
    // A member function pointer of T; its result must convert to PType*.
    F m_function;
};

} // namespace Vudad::PReflection

// The table's offsetof and decltype expressions are evaluated inside
// PClassInfo<T>::registerClassMembers(), which is why PClassInfo is the friend. The qualified name
// requires the PClassInfo template to be declared before the class that uses this macro.
#define VUDAD_REFLECTION_FRIEND                                                                                        \
    template <typename>                                                                                                \
    friend struct ::Vudad::PClassInfo;

// Kind is pasted onto a prefix, so Concrete selects PClassDescriptorConcrete<T>. The name comes
// from the text of T: unqualifiedName keeps what follows the last "::", turning
// "Vudad::PRendering::PLight" into "PLight". A type with a bare comma, such as PArray<E, A>, would
// split into two macro arguments. The opened body calls registerClassDescriptor first, so the
// descriptor is registered before any entry runs.
#define VUDAD_CLASS_BEGIN(T, Parent, Kind) VUDAD_CLASS_BEGIN_KIND(T, Parent, ::Vudad::PClassDescriptor##Kind<T>)

// The general form, for the kinds that are not templates over T.
#define VUDAD_CLASS_BEGIN_KIND(T, ParentT, KindT)                                                                      \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") template <>               \
    struct Vudad::PClassInfo<T>                                                                                        \
    {                                                                                                                  \
        using Class = T;                                                                                               \
        using Parent = ParentT;                                                                                        \
        using Kind = KindT;                                                                                            \
        static constexpr const char* kName = ::Vudad::PReflection::unqualifiedName(#T);                                \
        static void registerClassMembers();                                                                            \
    };                                                                                                                 \
    template <>                                                                                                        \
    ::Vudad::PClassDescriptor* Vudad::getClassDescriptor<T>()                                                          \
    {                                                                                                                  \
        return ::Vudad::PReflection::PStaticClassDescriptor<T>::get();                                                 \
    }                                                                                                                  \
    template <>                                                                                                        \
    void Vudad::constructClassDescriptor<T>()                                                                          \
    {                                                                                                                  \
        ::Vudad::PReflection::PStaticClassDescriptor<T>::construct();                                                  \
    }                                                                                                                  \
    void Vudad::PClassInfo<T>::registerClassMembers()                                                                  \
    {                                                                                                                  \
        ::Vudad::PClassDescriptor& vudadDescriptor = *::Vudad::getClassDescriptor<T>();                                \
        ::Vudad::registerClassDescriptor(&vudadDescriptor);

// The class joins its namespace after its members and methods have been added. The pop pairs with
// the push made by the BEGIN macro, which silences -Winvalid-offsetof because reflected classes
// may have a layout that offsetof warns about; leaving END out would leave both the body and the
// warning state open.
#define VUDAD_CLASS_END()                                                                                              \
    vudadDescriptor.addToNamespace();                                                                                  \
    }                                                                                                                  \
    _Pragma("GCC diagnostic pop")

// A field of the class; its type picks the member kind (basic, class, pointer, fixed
// array, PArray, PSharray).
#define VUDAD_MEMBER(member, flags)                                                                                    \
    static ::Vudad::PReflection::PMemberOf<decltype(Class::member)> vudad_member_##member(                             \
        &vudadDescriptor, #member, int32_t(offsetof(Class, member)), flags);

// The type recorded is the enumeration's underlying type. The variable is named as in
// VUDAD_MEMBER, so a field listed by both macros fails to compile, and VUDAD_DYNAMIC_TYPE finds
// its record by that same name. Being function-local statics, the records are constructed in table
// order, once, when control first reaches them.
#define VUDAD_ENUM_MEMBER(member, flags, value)                                                                        \
    static ::Vudad::PClassDataMemberEnum vudad_member_##member(                                                        \
        &vudadDescriptor, ::Vudad::PReflection::typeOf<decltype(Class::member)>(), #member,                           \
        int32_t(offsetof(Class, member)), flags, value);

// After the member it serves: function is a member function of the class returning the
// pointee's type for an object (null: the declared type).
#define VUDAD_DYNAMIC_TYPE(member, function)                                                                           \
    static ::Vudad::PReflection::PClassDataMemberDynamicType<Class, decltype(function)> vudad_dynamic_type_##member(   \
        &vudad_member_##member, function);

// Creates no static record; both callbacks go straight to the descriptor.
#define VUDAD_REFERENCES(write, resolve) vudadDescriptor.setReferenceCallbacks(write, resolve);

// The braces give each entry its own vudadRecord and vudadCaller, so the names can repeat down the
// table. Both are static because m_caller keeps the caller's address after the function returns.
// The caller receives its function before the record points to it, so a caller reached through
// m_caller already has its target. The add argument names the descriptor's member function to use.
#define VUDAD_CALLER_RECORD(name, CallerT, function, add)                                                              \
    {                                                                                                                  \
        static ::Vudad::PClassMethod vudadRecord(&vudadDescriptor, name, 0);                                           \
        vudadDescriptor.add(&vudadRecord);                                                                             \
        static CallerT vudadCaller;                                                                                    \
        vudadCaller.setFunction(function);                                                                             \
        vudadRecord.m_caller = &vudadCaller;                                                                           \
    }

// decltype(function) fixes the caller's signature at compile time. An overloaded name has no
// single type here and must be cast to the wanted signature first.
#define VUDAD_METHOD(name, function)                                                                                   \
    VUDAD_CALLER_RECORD(name, ::Vudad::PInternal::PCallerImplementation::PMethodCallerConcrete<decltype(function)>,    \
                        function, addMethod)

// A method returning a PResult, whose result type is "Vudad::PResult" rather than PUInt32.
#define VUDAD_RESULT_METHOD(name, function)                                                                            \
    VUDAD_CALLER_RECORD(name,                                                                                          \
                        ::Vudad::PInternal::PCallerImplementation::PResultMethodCallerConcrete<decltype(function)>,    \
                        function, addMethod)

// For a static member function, decltype gives an ordinary function pointer, so no object is
// involved in the call. openScriptBindings publishes m_functions under their bare names, so
// function names share one space across classes.
#define VUDAD_FUNCTION(name, function)                                                                                 \
    VUDAD_CALLER_RECORD(name, ::Vudad::PInternal::PCallerImplementation::PFunctionCallerConcrete<decltype(function)>,  \
                        function, addFunction)

// A wrapper type's descriptor, built with its functions on the first call of its getter.
#define VUDAD_WRAPPER_BEGIN(T)                                                                                         \
    template <>                                                                                                        \
    struct Vudad::PClassInfo<T>                                                                                        \
    {                                                                                                                  \
        using Class = T;                                                                                               \
        using Parent = void;                                                                                           \
        using Kind = ::Vudad::PClassDescriptorWrapper<T>;                                                              \
        static constexpr const char* kName = ::Vudad::PReflection::unqualifiedName(#T);                                \
        static void registerClassMembers(::Vudad::PClassDescriptor& vudadDescriptor);                                  \
    };                                                                                                                 \
    template <>                                                                                                        \
    ::Vudad::PClassDescriptor* Vudad::getClassDescriptor<T>()                                                          \
    {                                                                                                                  \
        static ::Vudad::PClassDescriptorWrapper<T> descriptor;                                                         \
        static bool built = (::Vudad::PClassInfo<T>::registerClassMembers(descriptor), true);                          \
        (void)built;                                                                                                   \
        return &descriptor;                                                                                            \
    }                                                                                                                  \
    template <>                                                                                                        \
    void Vudad::constructClassDescriptor<T>()                                                                          \
    {                                                                                                                  \
        ::Vudad::getClassDescriptor<T>();                                                                              \
    }                                                                                                                  \
    void Vudad::PClassInfo<T>::registerClassMembers(::Vudad::PClassDescriptor& vudadDescriptor)                        \
    {

// The body closed here runs while the getter's static "built" is being initialised. It works on
// the reference it is given, because calling getClassDescriptor<T>() from inside would re-enter
// that initialisation. No diagnostic state is popped, since the wrapper's BEGIN pushes none.
#define VUDAD_WRAPPER_END()                                                                                            \
    vudadDescriptor.addToNamespace();                                                                                  \
    }
