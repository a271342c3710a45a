#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/red_black_tree.h"
#include "engine/platform/result.h"

struct lua_State;

namespace Vudad {

class PClassDescriptor;
class PNamedSemanticDescriptor;

// A type registry entry: the tree links.
class PHashEntryConst : public PRedBlackTreeNode
{
};

// The registry key: the name's hash first, the name second. Both are set at registration.
class PHashEntryConstKey
{
public:
    uint32_t m_keyHash = 0;
    const char* m_keyName = nullptr;
};

// Writes a reference to an instance of a type as bytes; resolves such bytes back into a
// pointer. Both return PResult.
using PWriteReferenceCallback = PResult (*)(const void* object, const void** data, uint32_t* length, void* context);
using PResolveReferenceCallback = PResult (*)(void** slot, const void* data, uint32_t length, void* context);

// The run-time description of a type the reflection system knows: a basic type, a class
// (PClassDescriptor) or a named-semantic type.
class PType : public PHashEntryConst, public PHashEntryConstKey, public PBase
{
public:
    PType(const char* name, uint32_t size, uint32_t alignment);
    PType(const PType&) = delete;
    PType& operator=(const PType&) = delete;
    virtual ~PType() = default;

    // Byte-swaps one instance in place; false when the type has nothing to swap.
    virtual bool swapEndianness(void* object, bool direction);
    virtual PClassDescriptor* getClassDescriptorView();
    virtual PNamedSemanticDescriptor* getNamedSemanticView();
    // Pops the value on top of the script stack into the instance at destination.
    virtual void getValueFromScriptContext(lua_State* state, void* destination);
    // Pushes the instance at source.
    virtual void putValueToScriptContext(lua_State* state, const void* source);
    // Pops an object pointer into the pointer slot at destination.
    virtual void getPointerFromScriptContext(lua_State* state, void* destination);
    // Pushes the object whose pointer is in the slot at source.
    virtual void putPointerToScriptContext(lua_State* state, const void* source);

    const char* getName() const { return m_name; }
    uint32_t getSize() const { return uint32_t(m_size); }
    uint32_t getAlignment() const { return m_alignment; }

    // Calls the resolve callback; Result::NotInitialized when the type has none.
    PResult resolveReference(void** slot, const void* data, uint32_t length, void* context) const;

    const char* m_name;
    int32_t m_size;
    uint32_t m_alignment;
    PWriteReferenceCallback m_writeReference = nullptr;
    PResolveReferenceCallback m_resolveReference = nullptr;
};

// A type tag names a type in a signature: the PType's address, bit 0 set when the value
// is a pointer or reference to that type. 0 is void.
using PTypeTag = uintptr_t;

inline PTypeTag makeTypeTag(const PType* type, bool byPointer)
{
    return reinterpret_cast<PTypeTag>(type) | (byPointer ? 1u : 0u);
}
inline PType* getTypeOfTag(PTypeTag tag)
{
    return reinterpret_cast<PType*>(tag & ~PTypeTag(1));
}
inline bool isPointerTag(PTypeTag tag)
{
    return (tag & 1) != 0;
}

// The type of a basic type, a wrapper or PType itself; built on first call.
template <typename T>
PType* getType();
template <>
PType* getType<PType>(); // "PType": types referenced by name

} // namespace Vudad
