#pragma once

#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "engine/core/array.h"
#include "engine/core/class_descriptor_kinds.h"
#include "engine/core/pstring.h"
#include "engine/core/sharray.h"

// The descriptors of the engine containers (PArray<E, A>, PSharray<E>) used as member
// types, built on first use and named after their element ("PArray<PString>",
// "PSharray<PInputAction *>"), and the data members of those kinds (3 and 4). Part of
// the reflection templates; include reflection.h.

namespace Vudad {

namespace PReflection {

template <typename C>
struct PContainerTraits;

// An array aligned above its element's own alignment is a type of its own, named with the
// alignment ("PArray<PUInt8,4>" beside "PArray<PUInt8>").
template <typename E, uint32_t A>
struct PContainerTraits<PArray<E, A>>
{
    using Element = E;
    static constexpr const char* kPrefix = "PArray<";
    static constexpr uint32_t kNamedAlignment = A > alignof(E) ? A : 0;
};

template <typename E>
struct PContainerTraits<PSharray<E>>
{
    using Element = E;
    static constexpr const char* kPrefix = "PSharray<";
    static constexpr uint32_t kNamedAlignment = 0;
};

template <typename C>
class PContainerClassDescriptor;

// The count word of container C; writers leave out its not-owned bit.
template <typename C>
void buildCountMember(PClassDescriptor& descriptor)
{
    static PClassDataMember count(&descriptor, getType<PUInt32>(), "m_count", offsetof(C, m_count), 0,
                                  ArrayKind::None);
    static PAnnotationWithValue<unsigned int> countMask(&g_writeMaskAnnotationKind, getType<PUInt32>(),
                                                        kArrayCountMask);
    if (!countMask.isLinked())
        count.addAnnotation(&countMask);
}

// Builds the container members as statics, once.
template <typename C>
struct PContainerMembers;

template <typename E, uint32_t A>
struct PContainerMembers<PArray<E, A>>
{
    using C = PArray<E, A>;

    static void build(PClassDescriptor& descriptor)
    {
        buildCountMember<C>(descriptor);
        static constexpr PElementStorageAccess access = {
            [](const void* array) { return static_cast<const C*>(array)->getCount(); },
            nullptr, // the storage word is the data
            [](void* array, void* data, int count) {
                return static_cast<C*>(array)->setExternalStorage(static_cast<E*>(data), count);
            },
        };
        static PClassDataMemberArrayDynamic elements(&descriptor, elementTypeOf<E>(), "m_els", offsetof(C, m_els),
                                                     std::is_pointer_v<E> ? uint32_t(MemberFlags::Pointer) : 0u, A, access);
    }
};

template <typename E>
struct PContainerMembers<PSharray<E>>
{
    using C = PSharray<E>;

    static void build(PClassDescriptor& descriptor)
    {
        static constexpr PElementStorageAccess access = {
            [](const void* array) { return static_cast<const C*>(array)->getCount(); },
            [](void* array) -> void* { return static_cast<C*>(array)->getStorage(); },
            [](void* array, void* data, int count) {
                return static_cast<C*>(array)->setExternalStorage(static_cast<E*>(data), count);
            },
        };
        // Pointer elements stay pointers, so no element image is ever copied over them.
        static PClassDataMemberArrayDynamic slot(
            &descriptor, elementTypeOf<E>(), "m_u", offsetof(C, m_u),
            MemberFlags::InlineElement | (std::is_pointer_v<E> ? uint32_t(MemberFlags::Pointer) : 0u), 4, access);
        buildCountMember<C>(descriptor);
    }
};

// A concrete descriptor that takes its name on the first call that gives one; that
// call also builds its members, enters it into the type registry and adds it to the
// global namespace.
template <typename C>
class PContainerClassDescriptor final : public PClassDescriptorConcrete<C>
{
public:
    static PClassDescriptor* get(const char* name = nullptr)
    {
        static PContainerClassDescriptor descriptor;
        if (name && !descriptor.m_name && descriptor.m_ownedName.assign(name) == Result::Ok) {
            descriptor.m_name = descriptor.m_ownedName.c_str();
            descriptor.registerMembers();
        }
        return &descriptor;
    }

    // Named after the element's registered name; unnamed while the element has none.
    static PClassDescriptor* getNamed()
    {
        using E = typename PContainerTraits<C>::Element;
        const char* element = elementTypeOf<E>()->m_name;
        if (!element)
            return get();
        char alignment[16] = "";
        if (PContainerTraits<C>::kNamedAlignment)
            std::snprintf(alignment, sizeof(alignment), ",%u", PContainerTraits<C>::kNamedAlignment);
        char name[256];
        std::snprintf(name, sizeof(name), "%s%s%s%s>", PContainerTraits<C>::kPrefix, element,
                      std::is_pointer_v<E> ? " *" : "", alignment);
        return get(name);
    }

    // The registration function: nothing while the descriptor has no name.
    static void registerNamed()
    {
        PClassDescriptor& descriptor = *get();
        if (!descriptor.m_name)
            return;
        registerClassDescriptor(&descriptor);
        PContainerMembers<C>::build(descriptor);
        descriptor.addToNamespace();
    }

private:
    PString m_ownedName;
};

// A container's descriptor is its named one.
template <typename E, uint32_t A>
struct PClassOf<PArray<E, A>>
{
    static PClassDescriptor* get() { return PContainerClassDescriptor<PArray<E, A>>::getNamed(); }
};
template <typename E>
struct PClassOf<PSharray<E>>
{
    static PClassDescriptor* get() { return PContainerClassDescriptor<PSharray<E>>::getNamed(); }
};

} // namespace PReflection

template <typename E, uint32_t A>
struct PClassInfo<PArray<E, A>>
{
    using Parent = PBase;
    using Kind = PReflection::PContainerClassDescriptor<PArray<E, A>>;
    static constexpr const char* kName = nullptr;
    static void registerClassMembers() { Kind::registerNamed(); }
};

template <typename E>
struct PClassInfo<PSharray<E>>
{
    using Parent = PBase;
    using Kind = PReflection::PContainerClassDescriptor<PSharray<E>>;
    static constexpr const char* kName = nullptr;
    static void registerClassMembers() { Kind::registerNamed(); }
};

// A PArray member of a class.
template <typename E, uint32_t A>
class PClassDataMemberVudadArray : public PClassDataMemberArray
{
    using Container = PArray<E, A>;

public:
    PClassDataMemberVudadArray(PClassDescriptor* descriptor, const char* name, int32_t offset, uint32_t flags)
        : PClassDataMemberArray(descriptor, PReflection::typeOf<Container>(), name, offset, flags,
                                ArrayKind::VudadArray, A)
    {
    }

    uint32_t getCount(PBase* handle) override { return container(handle).getCount(); }
    PResult resizeArray(PBase* handle, uint32_t count) override { return container(handle).resize(count); }
    void* getData(PBase* handle) override { return const_cast<std::remove_const_t<E>*>(container(handle).m_els); }
    PResult setData(PBase* handle, void* data, int count) override
    {
        if (count < 0)
            return Result::InvalidArgument;
        container(handle).setStorage(static_cast<E*>(data), uint32_t(count) | kArrayNotOwned);
        return Result::Ok;
    }
    PType* getElementType() override { return PReflection::elementTypeOf<E>(); }
    bool elementsArePointers() override { return std::is_pointer_v<E>; }

private:
    Container& container(PBase* handle) { return *static_cast<Container*>(getAddress(handle)); }
};

// A PSharray member of a class.
template <typename E>
class PClassDataMemberVudadSharray : public PClassDataMemberArray
{
    using Container = PSharray<E>;

public:
    PClassDataMemberVudadSharray(PClassDescriptor* descriptor, const char* name, int32_t offset, uint32_t flags)
        : PClassDataMemberArray(descriptor, PReflection::typeOf<Container>(), name, offset, flags,
                                ArrayKind::VudadSharray, 4)
    {
    }

    uint32_t getCount(PBase* handle) override { return container(handle).getCount(); }
    PResult resizeArray(PBase* handle, uint32_t count) override { return container(handle).resize(count); }
    void* getData(PBase* handle) override { return container(handle).getStorage(); }
    PResult setData(PBase* handle, void* data, int count) override
    {
        return container(handle).setExternalStorage(static_cast<E*>(data), count);
    }
    PType* getElementType() override { return PReflection::elementTypeOf<E>(); }
    bool elementsArePointers() override { return std::is_pointer_v<E>; }

private:
    Container& container(PBase* handle) { return *static_cast<Container*>(getAddress(handle)); }
};

} // namespace Vudad
