/*
 * Maps an offset in an object's stored layout to the member record covering it and to the runtime
 * address of the object that holds that member. locateStoredOffset walks a class and its stored
 * supers, picks a member with findMemberAtOffset, steps into by-value members with
 * descendIntoMember and calls itself on their elements. Offsets past a header class's own bytes go
 * to its children through PFindNestedClassVisitor. The offset moves by stored sizes and the
 * address by runtime ones, because the two layouts may differ.
 */
#include "engine/serialization/stored_offset_location.h"

#include "engine/core/class_descriptor.h"

namespace Vudad::PSerialization::PBinary {

namespace {

// Classes nest by value only so deep; a forged layout that holds a class inside itself would
// otherwise be searched without end.
constexpr int kMaxNestingDepth = 64;
// The recursion also passes through visitChildren, whose callback carries no depth, so the level
// is kept here, one count per thread.
thread_local int t_nestingDepth = 0;

// Holds one level of the search for its lifetime, so early returns give it back too. A copy would
// count down twice for one count up.
class PNestingGuard
{
public:
    PNestingGuard() { ++t_nestingDepth; }
    ~PNestingGuard() { --t_nestingDepth; }
    PNestingGuard(const PNestingGuard&) = delete;
    PNestingGuard& operator=(const PNestingGuard&) = delete;
    bool tooDeep() const { return t_nestingDepth > kMaxNestingDepth; }
};

// Stored offsets are 32-bit and signed; forged records can push a sum out of that range.
bool fitsOffset(int64_t offset)
{
    return offset >= INT32_MIN && offset <= INT32_MAX;
}

int64_t storedOffsetToBase(const PLoadedClass& record)
{
    // The stored word is unsigned but holds a signed distance: 0xFFFFFFF8 reads as -8.
    return int32_t(record.m_storedEntry->m_offsetToBase);
}

int64_t storedOffsetToBaseInBlock(const PLoadedClass& record)
{
    return int32_t(record.m_storedEntry->m_offsetToBaseInAllocatedBlock);
}

// Holds its element as a pointer or outside the object: pointers, storage words, and inline
// element storage that does not hold exactly one element of this object.
bool holdsByPointer(const PLoadedMember& member, uintptr_t object)
{
    // The runtime member must exist; locateStoredOffset turns away members without one before it
    // descends.
    PClassDataMember& runtime = *member.m_runtimeMember;
    uint32_t storedFlags = member.m_storedEntry->m_flags;
    bool pointerLike = (storedFlags & MemberFlags::Pointer) || runtime.getArrayKind() == ArrayKind::ElementStorage;
    PClassDataMemberArray* array = runtime.getArrayView();
    // The count comes from the object at hand, so the same member can be held by value in one
    // object and by pointer in the next.
    if (pointerLike && array && (storedFlags & MemberFlags::InlineElement))
        return array->getCount(reinterpret_cast<PBase*>(object)) != 1;
    return pointerLike;
}

PLoadedMember* searchChildren(const PClassLayoutMatch& match, const PLoadedClass& record, uintptr_t& object,
                              int32_t offset, const PClassDescriptor* required)
{
    PInternal::PFindNestedClassVisitor visitor(match, offset, object, required);
    PClassDescriptor& runtime = *record.m_runtimeDescriptor;
    runtime.visitChildren(runtime.objectOf(reinterpret_cast<PBase*>(object)), visitor);
    if (!visitor.m_foundMember)
        return nullptr;
    // The caller's address moves only when a member was found.
    object = visitor.m_foundAddress;
    return visitor.m_foundMember;
}

// Searches each element of a member held by value in turn; as many elements as the runtime
// object has.
PLoadedMember* searchElements(const PClassLayoutMatch& match, const PLoadedMember& member, uintptr_t& object,
                              int32_t offset, const PClassDescriptor* required)
{
    const PLoadedClass& typeClass = *member.m_typeClass;
    uint32_t count = member.m_storedEntry->getSpanCount();
    uint32_t runtimeCount = getRuntimeElementCount(*member.m_runtimeMember);
    if (count > runtimeCount)
        count = runtimeCount;
    uint32_t runtimeSize = typeClass.m_runtimeDescriptor ? typeClass.m_runtimeDescriptor->getSize() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        uintptr_t element = object;
        if (PLoadedMember* found = locateStoredOffset(match, typeClass, element, offset, required)) {
            object = element;
            return found;
        }
        // One step is a runtime size for the address and a stored size for the offset. With stored
        // size 16 and runtime size 24, offset 40 becomes 24 and then 8, which lies in the third
        // element, 48 bytes on.
        object += runtimeSize;
        int64_t next = int64_t(offset) - typeClass.getStoredSize();
        if (!fitsOffset(next))
            break;
        offset = int32_t(next);
    }
    return nullptr;
}

} // namespace

bool resolveTypeIndex(const PClassLayoutMatch& match, uint32_t index, PLoadedType** type, PLoadedClass** record)
{
    if (index < match.getTypeCount()) {
        *type = &match.m_types.m_els[index];
        return true;
    }
    // With 10 types, index 11 is class 0. Index 10 itself wraps to 0xFFFFFFFF, which the range
    // test below rejects.
    uint32_t classIndex = index - match.getTypeCount() - 1;
    if (classIndex >= match.getClassCount())
        return false;
    *record = &match.m_classes.m_els[classIndex];
    return true;
}

PLoadedMember* findMemberAtOffset(const PLoadedClass& record, int32_t offset)
{
    // The offset counts from the base part, member offsets from the start of their class; adding
    // the class's distance to its base brings both to the same origin.
    int64_t position = int64_t(offset) + storedOffsetToBase(record);
    for (uint32_t i = 0; i < record.getMemberCount(); ++i) {
        const PPackedMember& stored = *record.m_firstMember[i].m_storedEntry;
        int64_t start = int32_t(stored.m_offset);
        // Forged sizes and counts span up to 2^64 bytes: compared unsigned, never summed.
        uint64_t span = uint64_t(stored.m_elementSize) * stored.getSpanCount();
        // The first test keeps the difference from going negative before it is cast to unsigned. A
        // span of zero holds no offset.
        if (start <= position && uint64_t(position - start) < span)
            return &record.m_firstMember[i];
    }
    return nullptr;
}

uintptr_t descendIntoMember(const PLoadedMember& member, uintptr_t object, int32_t& offset)
{
    const PLoadedClass* typeClass = member.m_typeClass;
    if (!typeClass || !typeClass->m_storedEntry || holdsByPointer(member, object))
        return 0;
    const PLoadedClass& owner = *member.m_owner;
    // Goes from the owner's base part to its start, to the member, then to the nested object's
    // base part. With both base distances 0, offset 20 in a member stored at 16 becomes 4.
    int64_t nestedOffset = int64_t(offset) + storedOffsetToBase(owner) - storedOffsetToBase(*typeClass) -
                           int32_t(member.m_storedEntry->m_offset);
    if (!fitsOffset(nestedOffset))
        return 0;
    offset = int32_t(nestedOffset);
    // The same walk in the runtime layout: if that member sits at 24 at runtime, the nested object
    // is at object + 24. A class without a descriptor counts as having its base part at its start.
    int64_t nestedToBase = typeClass->m_runtimeDescriptor ? typeClass->m_runtimeDescriptor->m_offsetToBase : 0;
    int64_t ownerToBase = owner.m_runtimeDescriptor ? owner.m_runtimeDescriptor->m_offsetToBase : 0;
    return object + uintptr_t(int64_t(member.m_runtimeMember->m_offset) + nestedToBase - ownerToBase);
}

PLoadedMember* locateStoredOffset(const PClassLayoutMatch& match, const PLoadedClass& record, uintptr_t& object,
                                  int32_t offset, const PClassDescriptor* required)
{
    const PNestingGuard nesting;
    // The guard has already counted this call, so 64 levels are searched and the 65th gives null.
    if (nesting.tooDeep())
        return nullptr;
    for (const PLoadedClass* part = &record; part; part = part->m_super) {
        // A stored super that is no runtime ancestor would place its members on another class.
        if (!part->m_runtimeDescriptor || !part->m_storedEntry || !record.m_runtimeDescriptor ||
            !record.m_runtimeDescriptor->isTypeOf(*part->m_runtimeDescriptor))
            continue;
        // An offset at or past the part's stored end is never passed on to a super. In a header
        // class it may belong to a child object, otherwise nothing covers it.
        if (storedOffsetToBaseInBlock(*part) + offset >= int64_t(part->getStoredSize())) {
            if (part->isStoredHeaderClass())
                return searchChildren(match, *part, object, offset, required);
            return nullptr;
        }
        PLoadedMember* member = findMemberAtOffset(*part, offset);
        // The super is tried with the same offset, since it counts from the shared base part and
        // each class applies its own distance.
        if (!member)
            continue;
        // A member the runtime lacks, or whose changed record no longer agrees with the runtime
        // type, has no usable place in the object.
        if (!member->m_runtimeMember ||
            (member->m_changed && member->m_runtimeType != member->m_runtimeMember->m_type))
            return nullptr;
        int32_t nestedOffset = offset;
        uintptr_t nested = descendIntoMember(*member, object, nestedOffset);
        if (!nested)
            return member;
        const PLoadedClass& typeClass = *member->m_typeClass;
        // Compares positions counted from the start of the part, so only the offset of the nested
        // object's own base part matches, not one further inside it.
        if (required && typeClass.m_runtimeDescriptor && typeClass.m_runtimeDescriptor->isTypeOf(*required) &&
            storedOffsetToBaseInBlock(typeClass) + int32_t(member->m_storedEntry->m_offset) ==
                storedOffsetToBase(*part) + offset) {
            object = nested;
            return member;
        }
        if (PLoadedMember* found = searchElements(match, *member, nested, nestedOffset, required)) {
            object = nested;
            return found;
        }
        // No inner member covers the offset, for instance in padding. The outer member is the
        // answer and object still names its owner, as only the local copy was moved.
        return member;
    }
    return nullptr;
}

PLoadedMember* locatePointerArrayElement(const PClassLayoutMatch& match, const PLoadedClass& record,
                                         uintptr_t& object, int32_t offset, uint32_t& elementIndex)
{
    uintptr_t before = object;
    PLoadedMember* member = locateStoredOffset(match, record, object, offset, nullptr);
    if (member) {
        int64_t within = int64_t(offset) + storedOffsetToBase(*member->m_owner) -
                         int32_t(member->m_storedEntry->m_offset) - int64_t(object - before);
        uint32_t width = member->m_storedEntry->m_elementSize;
        // A distance of 24 with a stored width of 8 gives index 3. A width of zero gives 0 instead
        // of a division by zero.
        elementIndex = width ? uint32_t(uint64_t(within) / width) : 0;
    }
    return member;
}

namespace PInternal {

void PFindNestedClassVisitor::visitChild(void* address, uint32_t count, PType* type, uint32_t flags)
{
    if (m_foundAddress || (flags & MemberFlags::Pointer))
        return;
    PClassDescriptor* childClass = type ? type->getClassDescriptorView() : nullptr;
    if (!childClass)
        return;
    PLoadedClass* record = m_match.findClassRecord(childClass);
    uintptr_t base = uintptr_t(address) + childClass->m_offsetToBaseInAllocatedBlock;
    int64_t relative = int64_t(m_object + m_offset) - int64_t(base);
    int64_t position = (record ? storedOffsetToBaseInBlock(*record) : childClass->m_offsetToBaseInAllocatedBlock) + relative;
    int64_t elementSize = record ? record->getStoredSize() : childClass->getSize();
    // An element size of zero always returns here, so the divisions below never see it.
    if (position < 0 || relative < 0 || position >= elementSize * count)
        return;
    // With stored size 16 and runtime size 24, a distance of 40 selects element 2 at base + 48,
    // and the search goes on inside it at offset 8.
    m_foundAddress = base + uintptr_t(relative / elementSize) * childClass->getSize();
    // Without a record the child still counts as taken: later children are ignored and the search
    // ends with no member.
    if (record)
        m_foundMember = locateStoredOffset(m_match, *record, m_foundAddress, int32_t(relative % elementSize), m_required);
}

} // namespace PInternal

} // namespace Vudad::PSerialization::PBinary
