#pragma once

#include <cstdint>

#include "engine/core/annotation.h"
#include "engine/core/base.h"
#include "engine/core/simple_double_list.h"
#include "engine/platform/result.h"

struct lua_State;

namespace Vudad {

class PCaller;
class PClassDescriptor;
class PClassDataMemberArray;
class PIClassDataMemberDynamicType;
class PType;

namespace MemberFlags {
enum : uint32_t
{
    OwnedName = 0x01,     // the name is a copy the member owns (built at run time)
    Pointer = 0x02,       // a pointer: never swapped, validation 0, write mask 0
    DynamicType = 0x04,   // a dynamic-type interface reports the pointee's class per object
    Attribute08 = 0x08,   // recorded only
    Attribute10 = 0x10,   // recorded only
    Enumeration = 0x20,
    InlineElement = 0x40, // container storage word that holds the element itself at count 1
};
} // namespace MemberFlags

namespace ArrayKind {
enum : uint32_t
{
    None = 0,
    FixedSize = 1,
    ElementStorage = 2, // the storage word of a container class
    VudadArray = 3,     // a PArray member
    VudadSharray = 4,   // a PSharray member
};
} // namespace ArrayKind

// What data members, methods and functions have in common.
class PClassMember : public PBase, public PSimpleDoubleListElement<PClassMember>
{
public:
    // With OwnedName the name is copied (null when the copy cannot be allocated).
    PClassMember(PClassDescriptor* descriptor, const char* name, uint32_t flags);
    PClassMember(const PClassMember&) = delete;
    PClassMember& operator=(const PClassMember&) = delete;
    ~PClassMember(); // frees an owned name

    const char* getName() const { return m_name; }
    uint32_t getFlags() const { return m_flags; }

    PClassDescriptor* m_classDescriptor;
    const char* m_name;
    uint32_t m_flags;
};

class PClassData : public PClassMember
{
public:
    PClassData(PClassDescriptor* descriptor, PType* type, const char* name, uint32_t flags)
        : PClassMember(descriptor, name, flags), m_type(type)
    {
    }

    PType* m_type; // declared type: basic type, class, or for arrays see the array kinds
};

// One reflected field. Constructing it adds it to its class; a refused member (too
// large, no name, duplicate name) stays unlinked and plays no part in the class.
class PClassDataMember : public PClassData, public PAnnotatable
{
public:
    PClassDataMember(PClassDescriptor* descriptor, PType* type, const char* name, int32_t offset, uint32_t flags,
                     uint32_t arrayKind);
    virtual ~PClassDataMember();

    virtual PClassDataMemberArray* getArrayView();
    // Pops the top script value into this member of the object; pushes it.
    virtual int readFromScript(lua_State* state, PBase* handle);
    virtual int pushToScript(lua_State* state, PBase* handle);

    // The dynamic type for this object when an interface is attached, else the declared one.
    PType* getType(PBase* handle) const;
    uint32_t getArrayKind();
    bool isPointer() const { return (m_flags & MemberFlags::Pointer) != 0; }
    bool isElementStoragePointer();
    // Bytes one element takes in the object: a native pointer for pointers and storage
    // pointers, else the type's size.
    uint32_t getFootprint();
    // The member's bytes in the object whose handle is given.
    void* getAddress(PBase* handle) const;
    bool isLinked() const { return PSimpleDoubleListElement<PClassMember>::isLinked(); }

    int32_t m_offset; // from the object's start, not from the handle
    PIClassDataMemberDynamicType* m_dynamicType = nullptr;
};

class PClassDataMemberEnum final : public PClassDataMember
{
public:
    PClassDataMemberEnum(PClassDescriptor* descriptor, PType* type, const char* name, int32_t offset, uint32_t flags,
                         uint32_t value);

    uint32_t m_value; // recorded only
};

class PClassDataMemberArray : public PClassDataMember
{
public:
    PClassDataMemberArray(PClassDescriptor* descriptor, PType* type, const char* name, int32_t offset,
                          uint32_t flags, uint32_t arrayKind, uint32_t elementAlignment);

    PClassDataMemberArray* getArrayView() override;
    // Reads a script table element by element into the array (not resized); returns the
    // count, or the Lua type of a value that is not a table. The table stays.
    int readFromScript(lua_State* state, PBase* handle) override;
    // Pushes a new table of the elements; returns the count.
    int pushToScript(lua_State* state, PBase* handle) override;

    virtual uint32_t getCount(PBase* handle) = 0;
    virtual PResult resizeArray(PBase* handle, uint32_t count) = 0;
    virtual void* getData(PBase* handle) = 0;
    virtual const void* getConstData(PBase* handle) { return getData(handle); }
    virtual PResult setData(PBase* handle, void* data, int count) = 0;
    virtual PType* getElementType() { return m_type; }
    virtual bool elementsArePointers() { return isPointer(); }

    uint32_t m_elementAlignment;
    uint32_t m_arrayKind;
};

class PClassDataMemberArrayFixedSize : public PClassDataMemberArray
{
public:
    PClassDataMemberArrayFixedSize(PClassDescriptor* descriptor, PType* elementType, const char* name,
                                   int32_t offset, uint32_t flags, uint32_t count);

    uint32_t getCount(PBase*) override { return m_count; }
    PResult resizeArray(PBase*, uint32_t) override { return Result::NotSupported; }
    void* getData(PBase* handle) override { return getAddress(handle); }
    PResult setData(PBase*, void*, int) override { return Result::NotSupported; }

    uint32_t m_count;
};

// How a container class exposes its element storage. Each takes the container object;
// a null callback falls back as described on PClassDataMemberArrayDynamic.
struct PElementStorageAccess
{
    uint32_t (*count)(const void* container);
    void* (*data)(void* container);
    PResult (*setData)(void* container, void* data, int count);
};

// The element storage of a container class (PString, PArray, PSharray): one class for
// every container, the container's operations given as callbacks.
class PClassDataMemberArrayDynamic final : public PClassDataMemberArray
{
public:
    PClassDataMemberArrayDynamic(PClassDescriptor* descriptor, PType* elementType, const char* name,
                                 int32_t offset, uint32_t flags, uint32_t elementAlignment,
                                 const PElementStorageAccess& access);

    uint32_t getCount(PBase* handle) override;                          // 0 without callback
    PResult resizeArray(PBase*, uint32_t) override { return Result::NotSupported; }
    void* getData(PBase* handle) override;                               // else the storage word
    // Result::NotInitialized without callback.
    PResult setData(PBase* handle, void* data, int count) override;

    PElementStorageAccess m_access;

private:
    void* getContainer(PBase* handle) const;
};

// Reports, per object, the class a pointer member points to. Attaches itself to the member.
class PIClassDataMemberDynamicType
{
public:
    explicit PIClassDataMemberDynamicType(PClassDataMember* member);
    virtual ~PIClassDataMemberDynamicType();
    virtual PType* getDynamicType(PBase* handle) = 0;

    PClassDataMember* m_member;
};

// A script method or static script function of a class.
class PClassMethod : public PClassMember
{
public:
    PClassMethod(PClassDescriptor* descriptor, const char* name, uint32_t flags)
        : PClassMember(descriptor, name, flags)
    {
    }
    ~PClassMethod() { PSimpleDoubleListElement<PClassMember>::unlink(); }

    PCaller* m_caller = nullptr;
};

} // namespace Vudad
