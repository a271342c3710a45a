/*
 * Connects reflected members to their class, finds their bytes inside an object and moves values
 * between those bytes and the Lua stack. A data member registers itself with the class while it is
 * being constructed and leaves it again on destruction. Single members hand the transfer to their
 * type, as a pointer or as a value, while arrays repeat it per element using the count and data of
 * the concrete array kind. A dynamic-type interface and its member point at each other, so
 * whichever dies first clears the other's link.
 */
#include "engine/core/class_member.h"

#include <cstring>

#include <lua.h>

#include "engine/core/class_descriptor.h"
#include "engine/core/memory.h"
#include "engine/core/reflection.h"

namespace Vudad {

namespace {

// Returns null both for a null name and when the allocation fails. The size includes the
// terminating zero.
const char* copyName(const char* name)
{
    if (!name)
        return nullptr;
    size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(engineAllocate(size, 1));
    if (copy)
        std::memcpy(copy, name, size);
    return copy;
}

// Works from the constructor arguments because getFootprint would ask the virtual getArrayView,
// which cannot reach the array class while the base is still being constructed.
uint32_t constructionFootprint(PType* type, uint32_t flags, uint32_t arrayKind)
{
    if (arrayKind == ArrayKind::ElementStorage || (flags & MemberFlags::Pointer))
        return sizeof(void*);
    return type ? type->getSize() : 0;
}

} // namespace

// Without OwnedName the caller's pointer is kept as it is, so that string has to outlive the
// member.
PClassMember::PClassMember(PClassDescriptor* descriptor, const char* name, uint32_t flags)
    : m_classDescriptor(descriptor), m_name((flags & MemberFlags::OwnedName) ? copyName(name) : name), m_flags(flags)
{
}

PClassMember::~PClassMember()
{
    if (m_flags & MemberFlags::OwnedName)
        engineFree(const_cast<char*>(m_name));
}

// Registration happens before any derived constructor body or field is done. Virtual calls made on
// the member during addDataMember reach the versions of this class, and an array's count,
// alignment and callbacks are not set yet.
PClassDataMember::PClassDataMember(PClassDescriptor* descriptor, PType* type, const char* name, int32_t offset,
                                   uint32_t flags, uint32_t arrayKind)
    : PClassData(descriptor, type, name, flags), m_offset(offset)
{
    // A refused member simply stays out of the class.
    descriptor->addDataMember(this, constructionFootprint(type, flags, arrayKind));
}

PClassDataMember::~PClassDataMember()
{
    // A refused member was never linked, so there is nothing to take out of the class for it.
    if (isLinked())
        m_classDescriptor->removeDataMember(this);
    removeAllAnnotations();
    // The interface may live longer than the member. Clearing its pointer keeps its destructor
    // from touching freed memory.
    if (m_dynamicType)
        m_dynamicType->m_member = nullptr;
}

// Null marks a member that is not an array. The array class overrides this to return itself, which
// lets callers get at the array interface from a plain member pointer without a cast.
PClassDataMemberArray* PClassDataMember::getArrayView()
{
    return nullptr;
}

int PClassDataMember::readFromScript(lua_State* state, PBase* handle)
{
    if (isPointer())
        m_type->getPointerFromScriptContext(state, getAddress(handle));
    else
        m_type->getValueFromScriptContext(state, getAddress(handle));
    return 0;
}

int PClassDataMember::pushToScript(lua_State* state, PBase* handle)
{
    if (isPointer())
        m_type->putPointerToScriptContext(state, getAddress(handle));
    else
        m_type->putValueToScriptContext(state, getAddress(handle));
    return 0;
}

PType* PClassDataMember::getType(PBase* handle) const
{
    return m_dynamicType ? m_dynamicType->getDynamicType(handle) : m_type;
}

uint32_t PClassDataMember::getArrayKind()
{
    PClassDataMemberArray* array = getArrayView();
    return array ? array->m_arrayKind : ArrayKind::None;
}

bool PClassDataMember::isElementStoragePointer()
{
    return getArrayKind() == ArrayKind::ElementStorage && !(m_flags & MemberFlags::InlineElement);
}

uint32_t PClassDataMember::getFootprint()
{
    if (isPointer() || isElementStoragePointer())
        return sizeof(void*);
    return m_type ? m_type->getSize() : 0;
}

void* PClassDataMember::getAddress(PBase* handle) const
{
    // The handle may point some bytes into the object, while m_offset counts from the object's
    // start. With m_offset 24 and m_offsetToBase 8, the member lies 16 bytes after the handle.
    return reinterpret_cast<char*>(handle) + m_offset - m_classDescriptor->m_offsetToBase;
}

PClassDataMemberEnum::PClassDataMemberEnum(PClassDescriptor* descriptor, PType* type, const char* name,
                                           int32_t offset, uint32_t flags, uint32_t value)
    : PClassDataMember(descriptor, type, name, offset, flags | MemberFlags::Enumeration, ArrayKind::None),
      m_value(value)
{
}

// The array kind goes to the base constructor as well as into m_arrayKind, since the base needs it
// for the footprint before this field is initialized.
PClassDataMemberArray::PClassDataMemberArray(PClassDescriptor* descriptor, PType* type, const char* name,
                                             int32_t offset, uint32_t flags, uint32_t arrayKind,
                                             uint32_t elementAlignment)
    : PClassDataMember(descriptor, type, name, offset, flags, arrayKind), m_elementAlignment(elementAlignment),
      m_arrayKind(arrayKind)
{
}

PClassDataMemberArray* PClassDataMemberArray::getArrayView()
{
    return this;
}

int PClassDataMemberArray::readFromScript(lua_State* state, PBase* handle)
{
    if (!lua_istable(state, -1))
        return lua_type(state, -1);
    // An absolute index keeps pointing at the table while keys and values are pushed above it.
    int table = lua_gettop(state);
    // The array's own count sets the number of rounds, not the table's length. Surplus table
    // entries are ignored, and a missing entry reaches the type's reader as nil.
    uint32_t count = getCount(handle);
    auto* data = static_cast<unsigned char*>(getData(handle));
    PType* type = getElementType();
    bool pointers = elementsArePointers();
    uint32_t stride = pointers ? uint32_t(sizeof(void*)) : type->getSize();
    for (uint32_t i = 0; i < count; ++i) {
        // Lua tables start at 1, so element 0 is read from key 1.
        lua_pushinteger(state, lua_Integer(i) + 1);
        lua_gettable(state, table);
        if (pointers)
            type->getPointerFromScriptContext(state, data + i * stride);
        else
            type->getValueFromScriptContext(state, data + i * stride);
    }
    return int(count);
}

int PClassDataMemberArray::pushToScript(lua_State* state, PBase* handle)
{
    uint32_t count = getCount(handle);
    auto* data = static_cast<const unsigned char*>(getConstData(handle));
    PType* type = getElementType();
    bool pointers = elementsArePointers();
    uint32_t stride = pointers ? uint32_t(sizeof(void*)) : type->getSize();
    // Reserves room for count entries up front, so the table need not grow while it is filled.
    lua_createtable(state, int(count), 0);
    int table = lua_gettop(state);
    for (uint32_t i = 0; i < count; ++i) {
        lua_pushinteger(state, lua_Integer(i) + 1);
        if (pointers)
            type->putPointerToScriptContext(state, data + i * stride);
        else
            type->putValueToScriptContext(state, data + i * stride);
        // Pops the key and the value, which leaves the table on top for the next round and finally
        // as the result.
        lua_settable(state, table);
    }
    return int(count);
}

// Without an element type the alignment falls back to 1.
PClassDataMemberArrayFixedSize::PClassDataMemberArrayFixedSize(PClassDescriptor* descriptor, PType* elementType,
                                                               const char* name, int32_t offset, uint32_t flags,
                                                               uint32_t count)
    : PClassDataMemberArray(descriptor, elementType, name, offset, flags, ArrayKind::FixedSize,
                            elementType ? elementType->getAlignment() : 1),
      m_count(count)
{
}

PClassDataMemberArrayDynamic::PClassDataMemberArrayDynamic(PClassDescriptor* descriptor, PType* elementType,
                                                           const char* name, int32_t offset, uint32_t flags,
                                                           uint32_t elementAlignment,
                                                           const PElementStorageAccess& access)
    : PClassDataMemberArray(descriptor, elementType, name, offset, flags, ArrayKind::ElementStorage,
                            elementAlignment),
      m_access(access)
{
}

// The callbacks work on the container object itself, so the handle is converted before each call.
void* PClassDataMemberArrayDynamic::getContainer(PBase* handle) const
{
    return m_classDescriptor->objectOf(handle);
}

uint32_t PClassDataMemberArrayDynamic::getCount(PBase* handle)
{
    return m_access.count ? m_access.count(getContainer(handle)) : 0;
}

void* PClassDataMemberArrayDynamic::getData(PBase* handle)
{
    if (m_access.data)
        return m_access.data(getContainer(handle));
    // Without a data callback the member's own bytes are taken as the pointer to the elements.
    // Copying them avoids reading the storage through an unrelated pointer type.
    void* word;
    std::memcpy(&word, getAddress(handle), sizeof(word));
    return word;
}

PResult PClassDataMemberArrayDynamic::setData(PBase* handle, void* data, int count)
{
    if (!m_access.setData)
        return Result::NotInitialized;
    return m_access.setData(getContainer(handle), data, count);
}

PIClassDataMemberDynamicType::PIClassDataMemberDynamicType(PClassDataMember* member) : m_member(member)
{
    member->m_flags |= MemberFlags::DynamicType;
    member->m_dynamicType = this;
}

PIClassDataMemberDynamicType::~PIClassDataMemberDynamicType()
{
    // Another interface may have attached itself to the same member since then. Its link must
    // survive, so only a link to this object is cleared. m_member is null when the member died
    // first.
    if (m_member && m_member->m_dynamicType == this)
        m_member->m_dynamicType = nullptr;
}

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PClassMember, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_classDescriptor, Vudad::MemberFlags::Pointer)
    VUDAD_MEMBER(m_flags, 0)
VUDAD_CLASS_END()
