#pragma once

#include <cstdint>

#include "engine/core/child_visitor.h"
#include "engine/serialization/class_layout_match.h"

namespace Vudad::PSerialization::PBinary {

// Object addresses here are object handles (the PBase part), as instance lists hand them out.

// An index below the type count names a type record, any other the class record at
// index - type count - 1. True when a record was found; only that output is written.
bool resolveTypeIndex(const PClassLayoutMatch& match, uint32_t index, PLoadedType** type, PLoadedClass** record);

// The first member record of the class alone whose stored range holds the offset.
PLoadedMember* findMemberAtOffset(const PLoadedClass& record, int32_t offset);
// The runtime address of the object the member holds by value (the offset becomes relative
// to it), or 0 for a member that holds none.
uintptr_t descendIntoMember(const PLoadedMember& member, uintptr_t object, int32_t& offset);
// The innermost member record covering a stored offset of an object, with the object
// moved to the nested object that holds it; null when nothing in the runtime covers it.
// With a required class the search stops at the first byte of a nested object of it.
PLoadedMember* locateStoredOffset(const PClassLayoutMatch& match, const PLoadedClass& record, uintptr_t& object,
                                  int32_t offset, const PClassDescriptor* required);
// locateStoredOffset without required class, also giving the pointer's index within the
// member (its stored pointer width apart).
PLoadedMember* locatePointerArrayElement(const PClassLayoutMatch& match, const PLoadedClass& record,
                                         uintptr_t& object, int32_t offset, uint32_t& elementIndex);

namespace PInternal {

// Finds, among the children of a header-class object, the one whose stored range holds an
// offset and searches it.
class PFindNestedClassVisitor final : public PIChildClassVisitor
{
public:
    PFindNestedClassVisitor(const PClassLayoutMatch& match, int32_t offset, uintptr_t object,
                            const PClassDescriptor* required)
        : m_match(match), m_offset(offset), m_object(object), m_required(required)
    {
    }

    void visitChild(void* address, uint32_t count, PType* type, uint32_t flags) override;

    const PClassLayoutMatch& m_match;
    int32_t m_offset;
    uintptr_t m_object;
    const PClassDescriptor* m_required;
    uintptr_t m_foundAddress = 0; // 0 until a child has been taken
    PLoadedMember* m_foundMember = nullptr;
};

} // namespace PInternal

} // namespace Vudad::PSerialization::PBinary
