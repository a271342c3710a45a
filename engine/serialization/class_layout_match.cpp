/*
 * Matches the class layouts stored in a binary file against the runtime's classes and prepares the
 * copying of objects whose layout differs. matchClassLayouts sizes three record arrays, then
 * resolveStoredLayouts fills them in a fixed order, types, classes, members, since the member pass
 * reads what the other two found. It then compares each stored class that has a runtime class,
 * logs what differs, and picks a copy routine per member where something does. The records point
 * into these arrays and into the packed namespace, so the arrays must stay put and the namespace
 * must outlive them.
 */
#include "engine/serialization/class_layout_match.h"

#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"
#include "engine/core/namespace.h"
#include "engine/core/type_registry.h"
#include "engine/serialization/type_conversion.h"

namespace Vudad::PSerialization::PBinary {

// The difference is made signed at the end, so the part may lie either way: 24 in the block
// against 8 gives 16, and 8 against 24 gives -16. A record without a stored entry counts as
// unshifted.
int32_t PLoadedClass::getStoredPartOffset() const
{
    if (!m_storedEntry)
        return 0;
    return int32_t(m_storedEntry->m_offsetToBaseInAllocatedBlock - m_storedEntry->m_offsetToBase);
}

// Searches in file order. A null descriptor would match the first class that the runtime lacks, so
// callers need a real one.
PLoadedClass* PClassLayoutMatch::findClassRecord(const PClassDescriptor* descriptor) const
{
    for (uint32_t i = 0; i < getClassCount(); ++i) {
        if (m_classes.m_els[i].m_runtimeDescriptor == descriptor)
            return &m_classes.m_els[i];
    }
    return nullptr;
}

bool isPointerLike(PClassDataMember& member)
{
    return member.isPointer() || member.isElementStoragePointer();
}

// Covers the class, its parents and classes embedded by value. A pointer ends the search before
// its target type is looked at, so a class that points at itself, such as a list node, cannot make
// the recursion endless.
bool holdsReferences(PClassDescriptor& descriptor)
{
    for (PClassDescriptor* part = &descriptor; part; part = part->getParent()) {
        for (PClassDataMember* member : part->m_dataMembers) {
            if (member->isPointer() || member->getArrayKind() == ArrayKind::ElementStorage)
                return true;
            PClassDescriptor* nested = member->m_type ? member->m_type->getClassDescriptorView() : nullptr;
            if (nested && holdsReferences(*nested))
                return true;
        }
    }
    return false;
}

// A float[4] gives 4; a plain member and an array of another kind both give 1.
uint32_t getRuntimeElementCount(PClassDataMember& member)
{
    PClassDataMemberArray* array = member.getArrayView();
    if (!array || array->m_arrayKind != ArrayKind::FixedSize)
        return 1;
    return static_cast<PClassDataMemberArrayFixedSize*>(array)->m_count;
}

namespace {

// The class of that name that belongs to the namespace itself, not to a child.
PClassDescriptor* findRuntimeClass(const char* name, PNamespace& nameSpace)
{
    // This lookup goes by name alone and may hit a class of another namespace; such a hit is
    // dropped and the namespace itself is asked.
    if (PType* type = findTypeByName(name)) {
        PClassDescriptor* descriptor = type->getClassDescriptorView();
        if (descriptor && descriptor->getNamespace() == &nameSpace)
            return descriptor;
    }
    PClassDescriptor* descriptor = nameSpace.getClassDescriptor(name);
    return descriptor && descriptor->getNamespace() == &nameSpace ? descriptor : nullptr;
}

void resolveTypes(PClassLayoutMatch& match)
{
    const PPackedNamespace& packed = *match.m_namespace;
    for (uint32_t i = 0; i < match.getTypeCount(); ++i) {
        PLoadedType& record = match.m_types.m_els[i];
        record.m_storedEntry = packed.getTypeEntry(i);
        record.m_name = packed.getTypeName(i);
        record.m_runtimeType = findTypeByName(record.m_name);
        if (!record.m_runtimeType)
            printMessage(MessageInfo, "Unable to find type '%s' on load. Has the type been registered?\n",
                         record.m_name);
    }
}

void resolveClasses(PClassLayoutMatch& match, PNamespace& nameSpace)
{
    const PPackedNamespace& packed = *match.m_namespace;
    uint32_t count = match.getClassCount();
    for (uint32_t i = 0; i < count; ++i) {
        PLoadedClass& record = match.m_classes.m_els[i];
        const PPackedClass& stored = packed.getClass(i);
        record.m_storedEntry = &stored;
        record.m_name = packed.getString(stored.m_name);
        record.m_runtimeDescriptor = findRuntimeClass(record.m_name, nameSpace);
        if (!record.m_runtimeDescriptor && !record.isCreatable())
            printMessage(MessageWarning, "File refers to compiled class '%s' which does not exist in the current runtime\n",
                         record.m_name);
        // Stored parents are numbered from 1, with 0 for none, so 3 means m_els[2]. A number past
        // the class count also gives null instead of a pointer outside the array.
        record.m_super = stored.m_parent > 0 && stored.m_parent <= count ? &match.m_classes.m_els[stored.m_parent - 1]
                                                                         : nullptr;
        record.m_defaultData = packed.getDefaultData(stored.m_defaultData);
    }
}

void resolveMembers(PClassLayoutMatch& match)
{
    const PPackedNamespace& packed = *match.m_namespace;
    uint32_t next = 0;
    for (uint32_t c = 0; c < match.getClassCount(); ++c) {
        PLoadedClass& owner = match.m_classes.m_els[c];
        // Members are packed class after class, so one running index serves them all: classes with
        // 2, 0 and 3 members start at 0, 2 and 2.
        owner.m_firstMember = match.m_members.m_els + next;
        for (uint32_t i = 0; i < owner.getMemberCount(); ++i, ++next) {
            PLoadedMember& record = match.m_members.m_els[next];
            const PPackedMember& stored = packed.getMember(next);
            record.m_owner = &owner;
            record.m_storedEntry = &stored;
            record.m_name = packed.getString(stored.m_name);
            if (owner.m_runtimeDescriptor)
                record.m_runtimeMember = owner.m_runtimeDescriptor->findDataMember(record.m_name);
            // One id covers both tables. With 10 types and 3 classes, 0 to 9 are types and 11 to
            // 13 are classes 0 to 2. Id 10 is neither: the unsigned subtraction wraps to
            // 0xFFFFFFFF and fails the test.
            uint32_t typeID = stored.m_typeID;
            if (typeID < match.getTypeCount()) {
                record.m_runtimeType = match.m_types.m_els[typeID].m_runtimeType;
            } else if (typeID - match.getTypeCount() - 1 < match.getClassCount()) {
                record.m_typeClass = &match.m_classes.m_els[typeID - match.getTypeCount() - 1];
                record.m_runtimeType = record.m_typeClass->m_runtimeDescriptor;
            }
            if (!record.m_runtimeType && !(record.m_typeClass && record.m_typeClass->isCreatable()))
                printMessage(MessageInfo, "Unable to find type for '%s::%s' on load. Has the type been registered?\n",
                             owner.m_name, record.m_name);
        }
    }
}

bool refersTo(const PLoadedClass& record, const PClassDataMember* member)
{
    for (uint32_t i = 0; i < record.getMemberCount(); ++i) {
        if (record.m_firstMember[i].m_runtimeMember == member)
            return true;
    }
    return false;
}

// Only logs; a changed parent by itself sets no bit in the class's result. The unresolved stored
// parent is tested first, because its null descriptor would otherwise pass for a changed parent.
void reportSuperClass(const PLoadedClass& record)
{
    const char* name = record.m_runtimeDescriptor->getName();
    PClassDescriptor* parent = record.m_runtimeDescriptor->getParent();
    const PLoadedClass* stored = record.m_super;
    if (parent && stored && !stored->m_runtimeDescriptor)
        printMessage(MessageWarning, "Class '%s' referred to super class '%s' that wasn't found in the runtime\n", name,
                     stored->m_name);
    else if (parent && stored && stored->m_runtimeDescriptor != parent)
        printMessage(MessageWarning, "Class '%s' has changed super class from '%s' (in file) to '%s' (in runtime)\n",
                     name, stored->m_name, parent->getName());
    else if (parent && !stored)
        printMessage(MessageWarning,
                     "Class '%s' now has a super class '%s' (in runtime). It had no super class in the file.\n", name,
                     parent->getName());
    else if (!parent && stored)
        printMessage(MessageWarning, "Class '%s' no longer has a super class. In the file it had '%s'\n", name,
                     stored->m_name);
}

// Chooses the wording by how far the file's type was resolved: to a named runtime type, to a
// stored class without a name, or neither, where the stored class name or UNKNOWN TYPE is printed.
void reportTypeChange(const char* className, const char* memberName, const PLoadedMember& record,
                      const PType* runtimeType)
{
    const char* runtimeName = runtimeType ? runtimeType->getName() : nullptr;
    if (record.m_runtimeType && record.m_runtimeType->getName())
        printMessage(MessageWarning, "Data member '%s::%s' has changed type from '%s' (in file) to '%s' (in runtime)\n",
                     className, memberName, record.m_runtimeType->getName(), runtimeName);
    else if (record.m_typeClass && !record.m_typeClass->m_name)
        printMessage(MessageWarning,
                     "Data member '%s::%s' has changed type from an unknown type in the file to '%s' (in runtime)\n",
                     className, memberName, runtimeName);
    else
        printMessage(MessageWarning,
                     "Data member '%s::%s' has changed type from '%s' (in file) to '%s' (which is not registered as a "
                     "type in the runtime but its class descriptor has been constructed)\n",
                     className, memberName, record.m_typeClass ? record.m_typeClass->m_name : "UNKNOWN TYPE",
                     runtimeName);
}

// Compares one stored member with its runtime member; the differences found.
uint32_t reconcileMember(const char* className, PLoadedMember& record)
{
    const PPackedMember& stored = *record.m_storedEntry;
    PClassDataMember* member = record.m_runtimeMember;
    if (!member) {
        printMessage(MessageWarning, "Data member %s::%s exists in file but does not exist in runtime\n", className,
                     record.m_name);
        return 1;
    }
    const char* name = member->getName();
    // A flag, not a count: a member that has moved and grown is logged twice and still yields 1.
    // The checks go on after a hit so that the log shows each difference.
    uint32_t changed = 0;
    if (int32_t(stored.m_offset) != member->m_offset) {
        printMessage(MessageWarning,
                     "Data member '%s::%s' has moved from %d bytes from the start of the class (in file) to %d bytes "
                     "(in runtime)\n",
                     className, name, int32_t(stored.m_offset), member->m_offset);
        changed = 1;
    }
    if (member->getFootprint() != stored.m_elementSize) {
        printMessage(MessageWarning, "Data member '%s::%s' has changed size from %d bytes (in file) to %d bytes (in runtime)\n",
                     className, name, int32_t(stored.m_elementSize), int32_t(member->getFootprint()));
        changed = 1;
    }
    if (member->m_type != record.m_runtimeType) {
        reportTypeChange(className, name, record, member->m_type);
        changed = 1;
    }
    // OwnedName is taken out of the runtime side, so a name owned at runtime does not count as a
    // layout change.
    uint32_t flags = member->getFlags() & ~MemberFlags::OwnedName;
    if (flags != stored.m_flags) {
        printMessage(MessageWarning, "Data member '%s::%s' has changed flags from 0x%08x (in file) to 0x%08x (in runtime)\n",
                     className, name, stored.m_flags, flags);
        changed = 1;
    }
    if (member->getArrayKind() == ArrayKind::FixedSize && getRuntimeElementCount(*member) != stored.m_elementCount) {
        printMessage(MessageWarning,
                     "Data member array %s::%s has changed size from %d elements (in file) to %d elements (in runtime)\n",
                     className, name, int32_t(stored.m_elementCount), int32_t(getRuntimeElementCount(*member)));
        changed = 1;
    }
    return changed;
}

// The first case that applies wins: no runtime member, then a changed type, then a changed size. A
// member whose type changed therefore goes to its converter even if its size changed too, and is
// skipped when that pair of types has no converter.
PMemberConverter planMember(PLoadedMember& record)
{
    PClassDataMember* member = record.m_runtimeMember;
    if (!member)
        return &skipMember;
    const PPackedMember& stored = *record.m_storedEntry;
    if (member->m_type != record.m_runtimeType) {
        PMemberConverter converter = findConverter(record.m_runtimeType, member->m_type);
        return converter ? converter : &skipMember;
    }
    if (member->getFootprint() != stored.m_elementSize)
        return &skipMember;
    bool sameCount = getRuntimeElementCount(*member) == stored.m_elementCount;
    if (member->getArrayKind() == ArrayKind::FixedSize && !sameCount && int32_t(stored.m_offset) == member->m_offset &&
        (member->getFlags() & ~MemberFlags::OwnedName) == stored.m_flags)
        return &skipMember;
    // Only a lone one-byte member takes the byte copy; a 4-byte float or an array of bytes goes to
    // copyMemberBlocks.
    return !member->getArrayView() && stored.m_elementSize == 1 ? &copyMemberBytes : &copyMemberBlocks;
}

} // namespace

// Needs a record with a runtime class, which resolveStoredLayouts makes sure of. The result has
// one bit per kind of difference, however many members show it: two moved members and one absent
// from the file give Member and MissingInFile.
uint32_t reconcileClassLayout(PLoadedClass& record)
{
    if (!record.m_storedEntry)
        return LayoutDifference::NoStoredEntry;
    PClassDescriptor& runtime = *record.m_runtimeDescriptor;
    const char* name = runtime.getName();
    uint32_t result = 0;
    if (runtime.getSize() != record.getStoredSize()) {
        printMessage(MessageWarning, "Class '%s' has resized from %d bytes (in file) to %d bytes (in runtime)\n", name,
                     int32_t(record.getStoredSize()), int32_t(runtime.getSize()));
        result |= LayoutDifference::Resized;
    }
    reportSuperClass(record);
    for (uint32_t i = 0; i < record.getMemberCount(); ++i) {
        PLoadedMember& member = record.m_firstMember[i];
        uint32_t changed = reconcileMember(name, member);
        member.m_changed |= changed;
        if (changed)
            result |= LayoutDifference::Member;
    }
    // The loop above starts from the file and cannot notice members the file never had, so the
    // runtime's list is walked as well.
    for (PClassDataMember* member : runtime.m_dataMembers) {
        if (!refersTo(record, member)) {
            printMessage(MessageWarning, "Data member %s::%s exists in runtime but does not exist in file\n", name,
                         member->getName());
            result |= LayoutDifference::MissingInFile;
        }
    }
    return result;
}

// Plans the members of the stored parents too, even of a parent that showed no difference itself.
// A parent shared by several changed classes is planned again for each, with the same outcome,
// since planMember works from the resolved records.
void buildCopyPlan(PLoadedClass& record)
{
    for (PLoadedClass* part = &record; part; part = part->m_super) {
        for (uint32_t i = 0; i < part->getMemberCount(); ++i)
            part->m_firstMember[i].m_copyRoutine = planMember(part->m_firstMember[i]);
    }
}

void resolveStoredLayouts(PClassLayoutMatch& match, PNamespace& nameSpace)
{
    resolveTypes(match);
    resolveClasses(match, nameSpace);
    resolveMembers(match);
    for (uint32_t i = 0; i < match.getClassCount(); ++i) {
        PLoadedClass& record = match.m_classes.m_els[i];
        if (!record.m_runtimeDescriptor)
            continue;
        uint32_t result = reconcileClassLayout(record);
        // Adds the parent's bits as they stand now, so they reach a class whose record comes after
        // its parent's. The class's own result, without those bits, decides on the copy plan and
        // goes into m_differences.
        record.m_result = result | (record.m_super ? record.m_super->m_result : 0);
        if (result)
            buildCopyPlan(record);
        match.m_differences |= result;
    }
}

PResult matchClassLayouts(PClassLayoutMatch& match, const PPackedNamespace& packed, PNamespace& nameSpace)
{
    match.m_namespace = &packed;
    // The arrays get their final size before a record is filled, because m_super, m_owner,
    // m_typeClass and m_firstMember point into them and a later resize could leave those dangling.
    // If one fails, nothing is resolved.
    if (match.m_types.resize(packed.getTypeCount()) != Result::Ok ||
        match.m_classes.resize(packed.getClassCount()) != Result::Ok ||
        match.m_members.resize(packed.getMemberCount()) != Result::Ok)
        return Result::OutOfMemory;
    resolveStoredLayouts(match, nameSpace);
    return Result::Ok;
}

} // namespace Vudad::PSerialization::PBinary
