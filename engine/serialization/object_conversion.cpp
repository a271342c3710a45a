/*
 * Converts objects between their stored and their runtime layout, in either direction, and swaps
 * the byte order of stored objects in place. convertObjects works out where the objects begin and
 * end, convertPart walks a class and its supers, and convertMember checks one member against those
 * bounds, then copies it or goes back into convertPart for a nested object. A member is handled
 * for the whole run before the next one is started. Swapping walks the same class records, but
 * takes one object at a time and touches only the stored side.
 */
#include <cstring>

#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"
#include "engine/serialization/class_layout_match.h"

namespace Vudad::PSerialization::PBinary {

// The stored offset is held unsigned but read as signed, so a member may lie before its class
// part.
PMemberOffsets getMemberOffsets(const PObjectRun& run, const PLoadedMember& member)
{
    int32_t stored = int32_t(member.m_storedEntry->m_offset);
    int32_t runtime = member.m_runtimeMember->m_offset;
    return run.m_fromFile ? PMemberOffsets{stored, runtime} : PMemberOffsets{runtime, stored};
}

namespace {

// Elements copied as one block: as many fixed-array elements as both sides have.
uint32_t blockElementCount(const PLoadedMember& member)
{
    if (member.m_runtimeMember->getArrayKind() != ArrayKind::FixedSize)
        return 1;
    uint32_t runtime = getRuntimeElementCount(*member.m_runtimeMember);
    uint32_t stored = member.m_storedEntry->getSpanCount();
    return runtime < stored ? runtime : stored;
}

void copyRun(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
             const PLoadedMember& member, uint32_t bytes)
{
    PMemberOffsets offsets = getMemberOffsets(run, member);
    source += offsets.m_source;
    destination += offsets.m_destination;
    for (uint32_t i = 0; i < run.m_count; ++i) {
        // memmove permits source and destination to overlap.
        std::memmove(destination, source, bytes);
        source += run.m_sourceStride;
        destination += run.m_destinationStride;
    }
}

// The bytes of one object on either side, which no member may reach past: stored offsets,
// sizes and counts are not trusted, and a runtime object is only as large as its class.
struct ObjectBounds
{
    uintptr_t m_begin;
    uintptr_t m_end;

    // at is the class part or nested element that offset counts from, not the start of the object.
    // In a 64-byte object, a part at byte 16 with offset 40 starts at 56: 8 bytes just fit, 12 do
    // not. A negative start is refused before it is turned unsigned.
    bool holds(const unsigned char* at, int64_t offset, uint64_t bytes) const
    {
        int64_t start = int64_t(uintptr_t(at) - m_begin) + offset;
        return start >= 0 && uint64_t(start) + bytes <= m_end - m_begin;
    }
};

// A missing type counts as one without a class view, and two such types are equal. The test
// therefore tells members apart only where a class view is involved.
bool sameClassView(PType* a, PType* b)
{
    return (a ? a->getClassDescriptorView() : nullptr) == (b ? b->getClassDescriptorView() : nullptr);
}

// Bytes a member's conversion reads from (or writes to) the stored object.
uint64_t storedBytesTouched(const PLoadedMember& member)
{
    uint64_t block = uint64_t(member.m_storedEntry->m_elementSize) * blockElementCount(member);
    uint64_t value = member.m_runtimeType ? member.m_runtimeType->getSize() : 0;
    return block > value ? block : value;
}

// Bytes a member's conversion writes to (or reads from) the runtime object, nested objects
// aside: a copy moves the stored bytes, a converter the runtime type's.
uint64_t runtimeBytesTouched(const PLoadedMember& member)
{
    uint64_t block = uint64_t(member.m_storedEntry->m_elementSize) * blockElementCount(member);
    PType* type = member.m_runtimeMember->m_type;
    uint64_t value = type ? type->getSize() : 0;
    return block > value ? block : value;
}

struct ObjectPair
{
    ObjectBounds m_stored;
    ObjectBounds m_runtime;
};

void convertPart(const PLoadedClass& record, const PObjectRun& run, const unsigned char* source,
                 unsigned char* destination, const ObjectPair& objects);

// source and destination are the class part in the first object of the run. The bounds are those
// of that object too; in the later objects the member has the same place relative to the object.
void convertMember(const PLoadedMember& member, const PObjectRun& run, const unsigned char* source,
                   unsigned char* destination, const ObjectPair& objects)
{
    PClassDataMember& runtime = *member.m_runtimeMember;
    const PPackedMember& stored = *member.m_storedEntry;
    const unsigned char* storedSide = run.m_fromFile ? source : destination;
    const unsigned char* runtimeSide = run.m_fromFile ? destination : source;
    if (!objects.m_stored.holds(storedSide, int32_t(stored.m_offset), storedBytesTouched(member))) {
        printMessage(MessageWarning, "Data member '%s::%s' lies outside its stored class and keeps its default\n",
                     member.m_owner->m_name, member.m_name);
        // Nothing has been written yet, so the destination keeps what it held before.
        return;
    }
    // Members with a nested class are not checked here. The recursion checks each of their members
    // against the same outer runtime object.
    if (!member.m_typeClass && !objects.m_runtime.holds(runtimeSide, runtime.m_offset, runtimeBytesTouched(member))) {
        printMessage(MessageWarning, "Data member '%s::%s' lies outside its runtime object and keeps its default\n",
                     member.m_owner->m_name, member.m_name);
        return;
    }
    if (member.m_typeClass) {
        uint32_t count = blockElementCount(member);
        int64_t storedStep = stored.m_elementSize;
        int64_t runtimeStep = runtime.getFootprint();
        // Each side steps by its own element size. With 12 bytes stored and 16 at runtime, element
        // 2 is read at 24 and written at 32 when loading. The run is passed on unchanged, because
        // the same element of the next object is still one outer stride away.
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char* from = source + getMemberOffsets(run, member).m_source +
                                        (run.m_fromFile ? storedStep : runtimeStep) * i;
            unsigned char* to = destination + getMemberOffsets(run, member).m_destination +
                                (run.m_fromFile ? runtimeStep : storedStep) * i;
            convertPart(*member.m_typeClass, run, from, to, objects);
        }
        return;
    }
    PMemberConverter routine = member.m_copyRoutine;
    // Without a routine, a one-byte member that is no array takes the byte copy and the rest the
    // block copy.
    if (!routine)
        routine = !runtime.getArrayView() && runtime.getFootprint() == 1 ? &copyMemberBytes : &copyMemberBlocks;
    routine(source, destination, run, member);
}

void convertPart(const PLoadedClass& record, const PObjectRun& run, const unsigned char* source,
                 unsigned char* destination, const ObjectPair& objects)
{
    const PClassDescriptor* left = nullptr;
    // Goes from the class up through its supers, with source and destination moved along to the
    // part of each.
    for (const PLoadedClass* part = &record; part; part = part->m_super) {
        PClassDescriptor* runtime = part->m_runtimeDescriptor;
        // Skips the members of a stored super that is not the runtime parent of the last class
        // seen with a descriptor. The steps at the end of the loop still run, so the parts further
        // up are found.
        bool passedOver = left && runtime && runtime != left->getParent();
        for (uint32_t i = 0; !passedOver && i < part->getMemberCount(); ++i) {
            const PLoadedMember& member = part->m_firstMember[i];
            if (!member.m_runtimeMember || !member.m_storedEntry || !member.m_runtimeType)
                continue;
            // The stored type and the type the member has now must agree on their class, or the
            // bytes would be read as another class.
            if (!sameClassView(member.m_runtimeType, member.m_runtimeMember->m_type))
                continue;
            // Applies to loading only; towards the stored layout, pointer members are converted
            // like the others.
            if (run.m_fromFile && isPointerLike(*member.m_runtimeMember))
                continue; // set by the fix-ups
            convertMember(member, run, source, destination, objects);
        }
        // The signed distance from this class part to its super's part. A side without an entry
        // for the class does not move.
        int32_t storedStep = part->m_storedEntry ? int32_t(part->m_storedEntry->m_offsetFromParent) : 0;
        int32_t runtimeStep = runtime ? runtime->m_offsetFromParent : 0;
        source += run.m_fromFile ? storedStep : runtimeStep;
        destination += run.m_fromFile ? runtimeStep : storedStep;
        if (runtime)
            left = runtime;
    }
}

void swapStoredPart(const PLoadedClass& record, unsigned char* part, const ObjectBounds& object)
{
    const PClassDescriptor* left = nullptr;
    // Ends at the first class without a stored entry, where conversion goes on with a step of 0,
    // because the body below reads stored entries without testing them.
    for (const PLoadedClass* at = &record; at && at->m_storedEntry; at = at->m_super) {
        // As in conversion, a stored super that is not the runtime parent is passed over: a
        // super chain that leads back into a class nested in it would recurse without end.
        PClassDescriptor* runtime = at->m_runtimeDescriptor;
        bool passedOver = left && runtime && runtime != left->getParent();
        if (runtime)
            left = runtime;
        for (uint32_t i = 0; !passedOver && i < at->getMemberCount(); ++i) {
            const PLoadedMember& member = at->m_firstMember[i];
            const PPackedMember& stored = *member.m_storedEntry;
            // The full stored count, not the smaller one used for copying, so surplus stored
            // elements are swapped as well.
            uint32_t count = stored.getSpanCount();
            if ((stored.m_flags & MemberFlags::Pointer) || stored.m_elementSize == 0 ||
                !object.holds(part, int32_t(stored.m_offset), uint64_t(stored.m_elementSize) * count))
                continue;
            unsigned char* element = part + int32_t(stored.m_offset);
            // Nested objects are followed only where the runtime holds the same class by value,
            // as conversion does; stored nesting alone could loop.
            bool nested = member.m_typeClass && member.m_runtimeMember && member.m_typeClass->m_runtimeDescriptor &&
                          member.m_runtimeMember->m_type == member.m_typeClass->m_runtimeDescriptor;
            // An element whose size differs from the runtime type's is neither nested nor basic
            // here, and its bytes stay as they are.
            bool basic = !member.m_typeClass && member.m_runtimeType &&
                         member.m_runtimeType->getSize() == stored.m_elementSize;
            for (uint32_t e = 0; e < count; ++e, element += stored.m_elementSize) {
                if (nested)
                    swapStoredPart(*member.m_typeClass, element, object);
                else if (basic)
                    member.m_runtimeType->swapEndianness(element, false);
            }
        }
        part += int32_t(at->m_storedEntry->m_offsetFromParent);
    }
}

} // namespace

// first is the start of the first object, and the objects lie back to back at the stored size.
// This differs from convertObjects, which is given class parts.
void swapStoredObjects(const PLoadedClass& record, unsigned char* first, uint32_t count)
{
    uint32_t size = record.getStoredSize();
    for (uint32_t i = 0; i < count; ++i, first += size) {
        ObjectBounds object{uintptr_t(first), uintptr_t(first) + size};
        swapStoredPart(record, first + record.getStoredPartOffset(), object);
    }
}

// A null m_copyRoutine makes convertMember choose a copy, so leaving a member alone takes a
// routine that does nothing.
void skipMember(const unsigned char*, unsigned char*, const PObjectRun&, const PLoadedMember&) {}

void copyMemberBytes(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
                     const PLoadedMember& member)
{
    copyRun(source, destination, run, member, 1);
}

void copyMemberBlocks(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
                      const PLoadedMember& member)
{
    // Moves the elements as one piece, which takes them to be equally spaced on both sides.
    // Elements of 4 bytes with 3 at runtime and 5 stored give 12 bytes per object.
    copyRun(source, destination, run, member, member.m_storedEntry->m_elementSize * blockElementCount(member));
}

void convertObjects(const PLoadedClass& record, const PObjectRun& run, const unsigned char* source,
                    unsigned char* destination)
{
    // Both sides are handed over at their class parts; the objects start before them.
    const PClassDescriptor* runtime = record.m_runtimeDescriptor;
    if (!runtime)
        return;
    // Unsigned arithmetic, so a negative part offset wraps and still gives the right address. A
    // part offset of 16 puts the start 16 bytes before the pointer handed in.
    uintptr_t stored = uintptr_t(run.m_fromFile ? source : destination) - uintptr_t(int64_t(record.getStoredPartOffset()));
    // The class part lies at the difference of the two offsets within the allocated block: 32 and
    // 8 mean the object starts 24 bytes earlier.
    uintptr_t live = uintptr_t(run.m_fromFile ? destination : source) -
                     uintptr_t(int64_t(runtime->m_offsetToBaseInAllocatedBlock) - runtime->m_offsetToBase);
    ObjectPair objects{{stored, stored + record.getStoredSize()}, {live, live + runtime->getSize()}};
    convertPart(record, run, source, destination, objects);
}

} // namespace Vudad::PSerialization::PBinary
