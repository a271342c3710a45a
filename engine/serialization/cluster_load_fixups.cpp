/*
 * Turns the fix-up tables of a loading cluster into live pointers and arrays, then runs the
 * post-load hooks of the classes. The functions share PClusterLoadState and take their tables from
 * one stream, so they must run in the order in which the tables are stored. User fix-ups have to
 * be resolved before pointer fix-ups, whose records index them, and pointer arrays need their
 * slots before pointers are stored into them. Records are walked list by list. A record that
 * merely does not fit the runtime is logged and passed over, while one that reaches outside its
 * storage ends the load with a code.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/asset_reference.h"
#include "engine/core/child_visitor.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/cluster.h"
#include "engine/core/dynamic_class.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/serialization/cluster_load_state.h"
#include "engine/serialization/fixup_tables.h"
#include "engine/serialization/stored_offset_location.h"
#include "engine/serialization/stream.h"

namespace Vudad::PSerialization::PBinary::PInternal {

namespace {

// Laid directly over the bytes read from the stream: three words, 12 bytes a record. The order and
// size of the fields are the file format and must not change.
struct PUserFixupRecord
{
    uint32_t m_typeID;
    uint32_t m_size;
    uint32_t m_offset;
};

// Logs a reference that resolved to null, and for payloads under 32 bytes also a dump with one
// line of hex and one of characters. Both lines use three columns a byte, so they align.
void logNullResolution(const PType* type, const unsigned char* data, uint32_t size)
{
    printMessage(MessageWarning, "Resolving fixup for '%s' returned NULL pointer\n",
                 type && type->getName() ? type->getName() : "UNKNOWN");
    if (size >= 32)
        return;
    std::string dump = "\t";
    char text[8];
    for (uint32_t i = 0; i < size; ++i) {
        std::snprintf(text, sizeof(text), "%02x ", data[i]);
        dump += text;
    }
    dump += "\n\t";
    for (uint32_t i = 0; i < size; ++i) {
        // Control bytes would break the line, so 0x0a prints as a question mark while 0x41 prints
        // as A.
        std::snprintf(text, sizeof(text), " %c ", data[i] < 0x20 ? '?' : char(data[i]));
        dump += text;
    }
    dump += "\n";
    // The dump goes through a %s because payload characters may include percent signs, which must
    // not be read as a format.
    printMessage(MessageWarning, "%s", dump.c_str());
}

} // namespace

// Maps a stored type ID to its runtime type, be it a plain type or a class. The result is null
// when the ID resolves to nothing and also when the entry found has no runtime counterpart, so
// callers need one test for both.
PType* runtimeTypeOf(const PClassLayoutMatch& match, uint32_t typeID)
{
    PLoadedType* type = nullptr;
    PLoadedClass* record = nullptr;
    if (!resolveTypeIndex(match, typeID, &type, &record))
        return nullptr;
    return type ? type->m_runtimeType : record->m_runtimeDescriptor;
}

// Reads the user fix-ups and resolves each to a pointer, which pointer fix-ups later pick by
// index. The results have to stay in file order for that, so a reference that resolves to null
// keeps its entry.
PResult resolveUserFixups(PClusterLoadState& state, PStreamReader& stream)
{
    const PClusterHeader& header = state.m_header;
    PScopedBlock records;
    if (!state.m_userFixupData.allocate(header.m_userFixupDataSize, 4) ||
        !records.allocate(12ull * header.m_userFixupCount, 4) ||
        state.m_userFixups.resize(header.m_userFixupCount) != Result::Ok)
        return Result::OutOfMemory;
    // The payload bytes come before the records in the stream; the two reads cannot change places.
    if (PResult result = stream.readExact(state.m_userFixupData.get(), header.m_userFixupDataSize))
        return result;
    if (PResult result = stream.readExact(records.get(), 12 * header.m_userFixupCount))
        return result;
    auto* record = reinterpret_cast<PUserFixupRecord*>(records.get());
    PClassDescriptor* importClass = getClassDescriptor<PAssetReferenceImport>();
    for (uint32_t i = 0; i < header.m_userFixupCount; ++i, ++record) {
        // Just the three record words are swapped here; the payload goes to the type's resolver as
        // it was stored.
        if (state.m_swapped) {
            record->m_typeID = __builtin_bswap32(record->m_typeID);
            record->m_size = __builtin_bswap32(record->m_size);
            record->m_offset = __builtin_bswap32(record->m_offset);
        }
        // The offset is tested first so that the subtraction cannot wrap. With 100 payload bytes,
        // offset 90 leaves 10, and a size of 20 is refused.
        if (record->m_offset > header.m_userFixupDataSize || record->m_size > header.m_userFixupDataSize - record->m_offset)
            return refuseCorrupt("user fix-up %u reaches outside the user fix-up data", i);
        PType* type = runtimeTypeOf(state.m_match, record->m_typeID);
        if (!type) {
            printMessage(MessageError, "User fix-up %u names a type the runtime does not have\n", i);
            return Result::NotFound;
        }
        PResolvedUserFixup& resolved = state.m_userFixups.m_els[i];
        // m_data points into m_userFixupData instead of owning a copy, so that block must live
        // until the last pointer fix-up has been applied.
        resolved = {nullptr, state.m_userFixupData.get() + record->m_offset, record->m_size, 0};
        // An import is not resolved yet, because its resolver is to be given the slot that will
        // hold the pointer, and that is known only in storePointer. Until then m_value carries the
        // import class itself, which resolveImport calls.
        if (type == importClass) {
            resolved.m_value = importClass;
            resolved.m_import = 1;
            continue;
        }
        type->resolveReference(&resolved.m_value, resolved.m_data, resolved.m_size, &state.m_lists);
        // A null result is logged but does not stop the load; pointers that use this fix-up are
        // then set to null.
        if (!resolved.m_value)
            logNullResolution(type, resolved.m_data, resolved.m_size);
    }
    return Result::Ok;
}

namespace {

// Chooses the wording of messages, and tells findRecordMember whether a missing member may still
// be a child pointer addressed by bare offset.
enum class PFixupUse
{
    PointerArray,
    Pointer,
    Array,
};

// Finds the member a fix-up names; byte offsets are searched, and the result kept for
// the next record with the same class and offset.
class PFixupMemberFinder
{
public:
    explicit PFixupMemberFinder(const PClassLayoutMatch& match) : m_match(match) {}

    // A reference without the offset bit is an index into the stored member table, checked against
    // its size. With the bit it is a byte offset in the stored class, and object is moved to the
    // part that holds the member found. A null result is cached like a found one.
    PLoadedMember* find(uint32_t reference, uintptr_t& object, const PLoadedClass& record)
    {
        if (!(reference & kMemberOffsetReference))
            return reference < m_match.getMemberCount() ? &m_match.m_members.m_els[reference] : nullptr;
        int32_t offset = int32_t(reference & ~kMemberOffsetReference);
        // The distance moved is taken to depend on class and offset alone, so it is reused for
        // other objects. If 0x1000 moved to 0x1010, an object at 0x1040 moves to 0x1050 without a
        // search.
        if (&record != m_record || offset != m_offset) {
            uintptr_t moved = object;
            uint32_t element = 0;
            m_member = locatePointerArrayElement(m_match, record, moved, offset, element);
            // The difference is unsigned, yet a move to a lower address works too: adding the
            // wrapped value wraps back to the right place.
            m_shift = moved - object;
            m_record = &record;
            m_offset = offset;
        }
        object += m_shift;
        return m_member;
    }

private:
    const PClassLayoutMatch& m_match;
    // Null until the first search; since no record has a null address, the first offset reference
    // is sure to miss the cache.
    const PLoadedClass* m_record = nullptr;
    int32_t m_offset = -1;
    PLoadedMember* m_member = nullptr;
    uintptr_t m_shift = 0;
};

// Finds the object of class G at a stored offset inside a target; cached like the members.
class PPointerTargetFinder
{
public:
    explicit PPointerTargetFinder(const PClassLayoutMatch& match) : m_match(match) {}

    void find(uintptr_t& target, uint32_t offset, const PLoadedClass& record, const PClassDescriptor* required)
    {
        // The required class belongs to the key as well, because the same offset in the same
        // target can lead to different parts for different pointer types.
        if (&record != m_record || offset != m_offset || required != m_required) {
            uintptr_t moved = target;
            m_found = locateStoredOffset(m_match, record, moved, int32_t(offset), required) != nullptr;
            m_shift = moved - target;
            m_record = &record;
            m_offset = offset;
            m_required = required;
        }
        // When nothing matches, the target keeps its address and no error is raised, so the caller
        // goes on with the object it started from.
        if (m_found)
            target += m_shift;
    }

private:
    const PClassLayoutMatch& m_match;
    const PLoadedClass* m_record = nullptr;
    uint32_t m_offset = 0xFFFFFFFF;
    const PClassDescriptor* m_required = nullptr;
    bool m_found = false;
    uintptr_t m_shift = 0;
};

// Each text takes exactly two strings, the class name and then the member name. The caller passes
// the result as a format, so a new text must keep that pair.
const char* notInRuntimeMessage(PFixupUse use)
{
    switch (use) {
    case PFixupUse::PointerArray:
        return "Pointer array fixup refers to array '%s::%s' not in current runtime\n";
    case PFixupUse::Pointer:
        return "Pointer fixup refers to array '%s::%s' not in current runtime\n";
    default:
        return "Array fixup refers to array '%s::%s' not in current runtime\n";
    }
}

// The object a record names and the member it sets; null (with its message) when the
// record is passed over, or with a code in result.
PLoadedMember* findRecordMember(PClusterLoadState& state, PFixupMemberFinder& finder, uint32_t listIndex,
                                uint32_t objectIndex, uint32_t reference, PFixupUse use, uintptr_t& object,
                                PResult& result)
{
    // Dereferenced without a test because forEachListRecord calls back only for lists that were
    // created.
    PInstanceList& list = *state.getList(listIndex);
    PBase* handle = list.getObject(objectIndex);
    // An object the list does not have ends the load, unlike an unknown member, which further down
    // costs just its own record.
    if (!handle) {
        printMessage(MessageError, "A fix-up names object %u of instance list %u, which it does not have\n",
                     objectIndex, listIndex);
        result = Result::NotFound;
        return nullptr;
    }
    // The address has to be set before the finder runs, which adjusts it in place for offset
    // references.
    object = uintptr_t(handle);
    const PLoadedClass& record = state.getClassRecord(listIndex);
    PLoadedMember* member = finder.find(reference, object, record);
    // A member index may name any stored member; only those of the object's class are its own.
    if (member && !(reference & kMemberOffsetReference) && member->m_runtimeMember &&
        !list.m_class->isTypeOf(*member->m_runtimeMember->m_classDescriptor))
        member = nullptr;
    if (!member) {
        if (use == PFixupUse::Pointer && (list.m_class->getFlags() & ClassFlags::Header) &&
            (reference & kMemberOffsetReference))
            return nullptr; // children have no members: the offset addresses the pointer itself
        printMessage(MessageWarning,
                     use == PFixupUse::Pointer
                         ? "Unable to find a pointer data member in class '%s' offset at %d bytes (of %d bytes).\n"
                         : "Unable to find a data member in class '%s' offset at %d bytes (of %d bytes).\n",
                     record.m_name, int(reference & ~kMemberOffsetReference), int(record.getStoredSize()));
        return nullptr;
    }
    // The file knows this member but the runtime class has no counterpart, so there is nothing to
    // set. The result stays Ok and the load goes on.
    if (!member->m_runtimeMember) {
        printMessage(MessageWarning, notInRuntimeMessage(use), member->m_owner->m_name, member->m_name);
        return nullptr;
    }
    return member;
}

// The member's bytes, which must lie in its list's storage.
unsigned char* memberPlace(PClusterLoadState& state, uint32_t listIndex, PClassDataMember& member, uintptr_t object,
                           PResult& result)
{
    auto* place = static_cast<unsigned char*>(member.getAddress(reinterpret_cast<PBase*>(object)));
    // The whole member is measured, not just the element a fix-up sets: a footprint of 8 with 4
    // elements needs 32 bytes inside the list. The product is formed in 64 bits so that it cannot
    // wrap.
    uint64_t bytes = uint64_t(member.getFootprint()) * getRuntimeElementCount(member);
    if (placementHolds(state.getPlacement(listIndex), place, bytes))
        return place;
    result = refuseCorrupt("a fix-up of '%s' lands outside instance list %u", member.getName(), listIndex);
    return nullptr;
}

// Basic elements by their type, class elements member by member (not only basic ones, as
// the elements of a file of the other byte order need it too).
void swapArrayElements(PType& type, unsigned char* elements, uint32_t count, uint32_t elementSize)
{
    PClassDescriptor* descriptor = type.getClassDescriptorView();
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char* element = elements + size_t(i) * elementSize;
        // The descriptor's swap works on a PBase handle, not on the start of the object, hence
        // handleOf. A plain type takes the element address as it is.
        if (descriptor)
            descriptor->swapEndianness(descriptor->handleOf(element), false);
        else
            type.swapEndianness(element, false);
    }
}

PResult readTable(PStreamReader& stream, PScopedBlock& table, uint32_t size)
{
    if (!table.allocate(size, 4))
        return Result::OutOfMemory;
    return stream.readExact(table.get(), size);
}

// Unpacks every list's records of one table.
PResult unpackTable(PClusterLoadState& state, PFixupTableReader& reader, uint32_t PInstanceListHeader::*count)
{
    // unpackList is not told which list it serves, so lists go in file order. Those that were not
    // created are unpacked as well, which keeps record indices in step with forEachListRecord.
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        const PInstanceListHeader& header = state.getListHeader(i);
        if (PResult result = reader.unpackList(header.m_count, header.*count))
            return result;
    }
    return Result::Ok;
}

// Calls apply with a list index and the record's index in the whole table, stopping at the first
// code. Records of a list that was not created are skipped but still counted: with counts 3, 2 and
// 4 and the middle list missing, the last list still starts at record 5.
template <typename F>
PResult forEachListRecord(PClusterLoadState& state, uint32_t PInstanceListHeader::*count, F&& apply)
{
    uint32_t next = 0;
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        uint32_t records = state.getListHeader(i).*count;
        for (uint32_t r = 0; r < records && state.getList(i); ++r) {
            if (PResult result = apply(i, next + r))
                return result;
        }
        next += records;
    }
    return Result::Ok;
}

// What the array and pointer-array fix-ups share: the table read and unpacked, and for each
// record of a created list its object and member, the member's place checked against the
// list; apply sets the member.
template <typename Apply>
PResult applyArrayTable(PClusterLoadState& state, PStreamReader& stream, uint32_t tableSize,
                        uint32_t PInstanceListHeader::*count, PFixupUse use, Apply&& apply)
{
    PScopedBlock table;
    if (PResult result = readTable(stream, table, tableSize))
        return result;
    // The reader works on the bytes of table, so the block is declared first and outlives it.
    PFixupTableReader reader(table.get(), tableSize, PFixupTableKind::Array);
    // Every list is unpacked before the first record is applied, so a table that cannot be decoded
    // changes no object.
    if (PResult result = unpackTable(state, reader, count))
        return result;
    const PArrayFixup* records = reader.getArrayRecords();
    PFixupMemberFinder finder(state.m_match);
    return forEachListRecord(state, count, [&](uint32_t list, uint32_t index) -> PResult {
        const PArrayFixup& record = records[index];
        uintptr_t object;
        PResult result = Result::Ok;
        PLoadedMember* member = findRecordMember(state, finder, list, record.m_object, record.m_member, use, object, result);
        // One return serves two cases: result is still Ok for a record passed over and holds a
        // code for one that is refused. The address from memberPlace is not needed, as apply sets
        // the member through its array view.
        if (!member || !memberPlace(state, list, *member->m_runtimeMember, object, result))
            return result;
        return apply(list, record, *member, object);
    });
}

// A refused buffer is just a warning. The callers return Ok after it, so one container that cannot
// take its data does not cost the cluster.
void logExternalBufferRefused(const PLoadedMember& member)
{
    printMessage(MessageWarning, "Error occurred when setting '%s::%s' to refer to an external buffer\n",
                 member.m_owner->m_name, member.m_name);
}

} // namespace

// Hands each pointer array its run of slots from storage set aside earlier. The slots are filled
// later by applyPointerFixups, so this must run before it.
PResult applyPointerArrayFixups(PClusterLoadState& state, PStreamReader& stream)
{
    bool perList = state.m_mode == PStorageMode::PerList;
    // Block modes: one area for every list; per list: each list's own slots, set per list.
    auto* cursor = reinterpret_cast<void**>(state.m_blockPointerSlots);
    // Per list, the range starts out empty and is replaced at the first record of a list. In the
    // block modes it spans the slots of the whole cluster and is used up across lists.
    void** end = perList ? cursor : cursor + state.m_header.m_pointersInArraysCount;
    int32_t currentList = -1;
    auto apply = [&](uint32_t list, const PArrayFixup& record, PLoadedMember& member, uintptr_t object) -> PResult {
        // This relies on records arriving grouped by list. Coming back to an earlier list would
        // start its slots over, clearing them and handing them out a second time.
        if (perList && currentList != int32_t(list)) {
            const PListPlacement& placement = state.getPlacement(list);
            cursor = reinterpret_cast<void**>(placement.m_pointerSlots);
            end = cursor + placement.m_pointerSlotCount;
            // Cleared so that an element without a pointer fix-up of its own reads as null.
            std::memset(cursor, 0, sizeof(void*) * size_t(placement.m_pointerSlotCount));
            currentList = int32_t(list);
        }
        // What counts is the slots still left: with 10 slots and 7 handed out, an array of 4 is
        // refused because 4 is more than 3.
        if (record.m_count > uint64_t(end - cursor))
            return refuseCorrupt("pointer arrays of instance list %u need more slots than it declares", list);
        PClassDataMemberArray* array = member.m_runtimeMember->getArrayView();
        if (!array || array->setData(reinterpret_cast<PBase*>(object), cursor, int(record.m_count)) != Result::Ok)
            logExternalBufferRefused(member);
        // The cursor moves on even if the member refused the buffer, so a refusal does not shift
        // the slots of the arrays after it.
        cursor += record.m_count;
        return Result::Ok;
    };
    return applyArrayTable(state, stream, state.m_header.m_pointerArrayFixupSize,
                           &PInstanceListHeader::m_pointerArrayFixupCount, PFixupUse::PointerArray, apply);
}

namespace {

// Where a list's array bytes and its storage are, for a pointer into them.
struct PPointerValue
{
    // The finished pointer, which may be null; it is not used when m_import is set.
    void* m_value = nullptr;
    // Set for an import, which is resolved straight into its slot. It points into m_userFixups, so
    // that array must not be resized while the value is in use.
    const PResolvedUserFixup* m_import = nullptr;
};

// Works out what a pointer fix-up points at: a user fix-up, raw array bytes of a list, or an
// object or a part of one. The type of the member decides between the last two, so the same record
// can mean different addresses for different members.
PResult pointerValue(PClusterLoadState& state, PPointerTargetFinder& targets, const PPointerFixup& record,
                     PClassDataMember* member, PPointerValue& value)
{
    if (record.m_userFixup != kNoUserFixup) {
        if (record.m_userFixup >= state.m_userFixups.getCount()) {
            printMessage(MessageError, "A pointer fix-up names user fix-up %u of %u\n", record.m_userFixup,
                         state.m_userFixups.getCount());
            return Result::NotFound;
        }
        const PResolvedUserFixup& user = state.m_userFixups.m_els[record.m_userFixup];
        if (user.m_import)
            value.m_import = &user;
        else
            value.m_value = user.m_value;
        return Result::Ok;
    }
    // The list index comes from the file and is checked before getList uses it. The object must
    // exist even when the pointer goes into array bytes and does not use its address.
    PInstanceList* targetList = record.m_targetList < state.getListCount() ? state.getList(record.m_targetList) : nullptr;
    PBase* target = targetList ? targetList->getObject(record.m_targetObject) : nullptr;
    if (!target) {
        printMessage(MessageError, "A pointer fix-up names object %u of instance list %u, which the cluster lacks\n",
                     record.m_targetObject, record.m_targetList);
        return Result::NotFound;
    }
    PType* type = member ? member->m_type : nullptr;
    PClassDescriptor* pointee = type ? type->getClassDescriptorView() : nullptr;
    // Without a member, or with one typed as PType itself, nothing says which class is wanted, so
    // the target is taken as the class of its own list.
    if (!type || (!pointee && type == getType<PType>()))
        pointee = targetList->m_class;
    const PListPlacement& placement = state.getPlacement(record.m_targetList);
    if (!pointee) {
        // A pointer to a type that is no class goes into the array bytes. An offset equal to their
        // size is accepted and gives the address just past the last byte.
        if (record.m_targetOffset > state.getListHeader(record.m_targetList).m_arraysSize)
            return refuseCorrupt("a pointer reaches past the array bytes of instance list %u", record.m_targetList);
        value.m_value = placement.m_arrays + record.m_targetOffset;
        return Result::Ok;
    }
    uintptr_t address = uintptr_t(target);
    // The search is needed only for a part inside the target or for a target not derived from the
    // wanted class. Otherwise the object's own handle is already right.
    if (record.m_targetOffset != 0 || !targetList->m_class->isTypeOf(*pointee))
        targets.find(address, record.m_targetOffset, state.getClassRecord(record.m_targetList), pointee);
    // The address so far is that of the PBase part, while the pointer must hold the start of the
    // class. With an offset to base of 0x10, a handle at 0x1010 becomes 0x1000.
    value.m_value = reinterpret_cast<unsigned char*>(address) - pointee->m_offsetToBase;
    return Result::Ok;
}

// Children without members are pointers: a store by bare offset must land on one of them.
class PPointerChildFinder final : public PIChildClassVisitor
{
public:
    explicit PPointerChildFinder(const unsigned char* slot) : m_slot(slot) {}
    void visitChild(void* address, uint32_t count, PType*, uint32_t flags) override
    {
        auto* first = static_cast<const unsigned char*>(address);
        // The slot must lie in the child's run of pointers and start exactly on one of them. With
        // 8-byte pointers, first at 0x100 and a count of 3, 0x110 is accepted, 0x114 falls between
        // two pointers and 0x118 is past the end. The slot is compared with first before the
        // subtraction so that the distance cannot be negative.
        if ((flags & MemberFlags::Pointer) && m_slot >= first &&
            uint64_t(m_slot - first) < uint64_t(count) * sizeof(void*) && (m_slot - first) % sizeof(void*) == 0)
            m_found = true;
    }
    bool m_found = false;

private:
    const unsigned char* m_slot;
};

bool isChildPointerSlot(PInstanceList& list, const unsigned char* slot)
{
    PPointerChildFinder finder(slot);
    // The visit starts from the first object of the list, so the slot is matched against the
    // children reached from there.
    list.m_class->visitChildren(list.m_class->objectOf(list.m_firstObject), finder);
    return finder.m_found;
}

// Finishes an import that resolveUserFixups put off. The class kept in m_value writes the slot
// itself, using the payload bytes still held by the state.
PResult resolveImport(PClusterLoadState& state, const PResolvedUserFixup& import, void** slot)
{
    static_cast<PType*>(import.m_value)->resolveReference(slot, import.m_data, import.m_size, &state.m_lists);
    return Result::Ok;
}

bool isAligned(const void* address, const PType& type)
{
    // An alignment of 0 counts as 1, which also keeps the modulo from dividing by zero.
    uint32_t alignment = type.getAlignment() ? type.getAlignment() : 1;
    return uintptr_t(address) % alignment == 0;
}

// Elements a container is pointed at: objects of a list of their class when they hold
// pointers or arrays (whose fix-ups only a list's objects get), else any bytes of a list.
bool externalElementsFit(PClusterLoadState& state, const PPointerFixup& record, PClassDataMemberArray& array,
                         const void* value)
{
    // A user fix-up names no target list, so there would be no storage to check the elements
    // against.
    if (record.m_userFixup != kNoUserFixup || !value)
        return false;
    PClassDescriptor* element = array.getElementType() ? array.getElementType()->getClassDescriptorView() : nullptr;
    if (!element || !holdsReferences(*element))
        return true;
    const PInstanceList& target = *state.getList(record.m_targetList);
    // For such a container m_arrayIndex is the number of elements, not an index. Starting at
    // object 5, a count of 3 fits a list of 8 slots and a count of 4 does not.
    return target.m_class == element && record.m_targetOffset == 0 &&
           uint64_t(record.m_targetObject) + record.m_arrayIndex <= target.m_slotCount;
}

// Stores a resolved pointer in one of four places: a child slot given by bare offset, a pointer in
// the object itself, an element of a pointer container, or a container that is to use the target
// as its elements. m_arrayIndex is an index in the first three and an element count in the last.
PResult storePointer(PClusterLoadState& state, uint32_t list, const PPointerFixup& record, PLoadedMember* member,
                     uintptr_t object, const PPointerValue& value)
{
    const PListPlacement& placement = state.getPlacement(list);
    if (!member) {
        auto* slot = reinterpret_cast<unsigned char*>(object) + (record.m_member & ~kMemberOffsetReference) +
                     uint64_t(record.m_arrayIndex) * sizeof(void*);
        // No member describes this address, so it has to lie in the list's storage and also be a
        // real child pointer before anything is written.
        if (!placementHolds(placement, slot, sizeof(void*)) || !isChildPointerSlot(*state.getList(list), slot))
            return refuseCorrupt("a pointer fix-up of instance list %u lands on no pointer", list);
        if (value.m_import)
            return resolveImport(state, *value.m_import, reinterpret_cast<void**>(slot));
        std::memcpy(slot, &value.m_value, sizeof(void*));
        return Result::Ok;
    }
    PClassDataMember& runtime = *member->m_runtimeMember;
    PResult result = Result::Ok;
    unsigned char* place = memberPlace(state, list, runtime, object, result);
    if (!place)
        return result;
    PClassDataMemberArray* array = runtime.getArrayView();
    auto* handle = reinterpret_cast<PBase*>(object);
    // Here the pointers lie inside the object, as a single one or as a fixed array.
    if (runtime.getArrayKind() != ArrayKind::ElementStorage) {
        if (!runtime.isPointer()) {
            printMessage(MessageWarning, "Pointer fixup refers to '%s::%s', which holds no pointer\n",
                         member->m_owner->m_name, member->m_name);
            return Result::Ok;
        }
        // A single pointer has an element count of 1, so just index 0 passes; a fixed array of 4
        // takes 0 to 3.
        if (record.m_arrayIndex >= getRuntimeElementCount(runtime))
            return refuseCorrupt("pointer %u of '%s' is past its end", record.m_arrayIndex, runtime.getName());
        auto* slot = reinterpret_cast<void**>(place + uint64_t(record.m_arrayIndex) * sizeof(void*));
        if (value.m_import)
            return resolveImport(state, *value.m_import, slot);
        std::memcpy(slot, &value.m_value, sizeof(void*));
        return Result::Ok;
    }
    if (runtime.isPointer()) {
        auto* elements = static_cast<void**>(array->getData(handle));
        // The container got no slots, for instance because its pointer-array fix-up was passed
        // over, so the pointer has nowhere to go and is dropped.
        if (!elements)
            return Result::Ok;
        if (record.m_arrayIndex >= array->getCount(handle))
            return refuseCorrupt("pointer %u of '%s' is past its end", record.m_arrayIndex, runtime.getName());
        if (value.m_import)
            return resolveImport(state, *value.m_import, elements + record.m_arrayIndex);
        elements[record.m_arrayIndex] = value.m_value;
        return Result::Ok;
    }
    if (!externalElementsFit(state, record, *array, value.m_value)) {
        logExternalBufferRefused(*member);
        return Result::Ok;
    }
    // The range is checked against the target's list, not the one that holds the container: a
    // count of 6 with elements of 12 bytes needs 72 bytes there. The alignment is checked too, as
    // the address comes from an offset in the file.
    if (!placementHolds(state.getPlacement(record.m_targetList), value.m_value,
                        uint64_t(record.m_arrayIndex) * getElementSize(runtime)) ||
        !isAligned(value.m_value, *array->getElementType()))
        return refuseCorrupt("elements of '%s' reach outside instance list %u", runtime.getName(), record.m_targetList);
    if (array->setData(handle, value.m_value, int(record.m_arrayIndex)) != Result::Ok)
        logExternalBufferRefused(*member);
    return Result::Ok;
}

} // namespace

// Applies the pointer table, which completes the references between objects. Each record goes
// through three steps: find the member to set, work out the value, store it. The two finders live
// for the whole table so that runs of similar records reuse a search.
PResult applyPointerFixups(PClusterLoadState& state, PStreamReader& stream)
{
    PScopedBlock table;
    if (PResult result = readTable(stream, table, state.m_header.m_pointerFixupSize))
        return result;
    PFixupTableReader reader(table.get(), state.m_header.m_pointerFixupSize, PFixupTableKind::Pointer);
    if (PResult result = unpackTable(state, reader, &PInstanceListHeader::m_pointerFixupCount))
        return result;
    const PPointerFixup* records = reader.getPointerRecords();
    PFixupMemberFinder finder(state.m_match);
    PPointerTargetFinder targets(state.m_match);
    return forEachListRecord(state, &PInstanceListHeader::m_pointerFixupCount, [&](uint32_t list, uint32_t index) -> PResult {
        const PPointerFixup& record = records[index];
        uintptr_t object;
        PResult result = Result::Ok;
        PLoadedMember* member =
            findRecordMember(state, finder, list, record.m_object, record.m_member, PFixupUse::Pointer, object, result);
        if (result)
            return result;
        // findRecordMember returns null with an Ok result both for a record passed over and for a
        // child pointer. Its test for the latter is repeated here to tell them apart, so the two
        // conditions must stay alike.
        bool direct = !member && (state.getList(list)->m_class->getFlags() & ClassFlags::Header) &&
                      (record.m_member & kMemberOffsetReference);
        if (!member && !direct)
            return Result::Ok;
        PPointerValue value;
        if (PResult failed = pointerValue(state, targets, record, member ? member->m_runtimeMember : nullptr, value))
            return failed;
        return storePointer(state, list, record, member, object, value);
    });
}

// Points array members at their elements in the array bytes of the same list. Those bytes must
// have been read already, since they are checked and, where needed, swapped in place here.
PResult applyArrayFixups(PClusterLoadState& state, PStreamReader& stream)
{
    auto apply = [&](uint32_t list, const PArrayFixup& record, PLoadedMember& member, uintptr_t object) -> PResult {
        PClassDataMember& runtime = *member.m_runtimeMember;
        uint32_t elementSize = getElementSize(runtime);
        unsigned char* elements = state.getPlacement(list).m_arrays + record.m_offset;
        uint64_t arrayBytes = state.getListHeader(list).m_arraysSize;
        // Testing the offset first keeps the subtraction from wrapping, and the product is 64 bits
        // wide. With 256 array bytes and offset 240, five elements of 4 bytes need 20 where 16 are
        // left, and are refused.
        if (record.m_offset > arrayBytes || uint64_t(record.m_count) * elementSize > arrayBytes - record.m_offset)
            return refuseCorrupt("array of '%s' reaches past the array bytes of instance list %u", runtime.getName(), list);
        PClassDataMemberArray* array = runtime.getArrayView();
        PType* elementType = array ? array->getElementType() : nullptr;
        PClassDescriptor* elementClass = elementType ? elementType->getClassDescriptorView() : nullptr;
        if (!array || !elementType || (elementClass && holdsReferences(*elementClass))) {
            // Pointers and storage words inside array bytes would be taken from the file as they are.
            printMessage(MessageWarning, "Array fixup refers to '%s::%s', whose elements cannot come from array bytes\n",
                         member.m_owner->m_name, member.m_name);
            return Result::Ok;
        }
        if (!array->elementsArePointers() && !isAligned(elements, *elementType))
            return refuseCorrupt("array of '%s' is not aligned for its elements", runtime.getName());
        // The swap comes after the range and alignment checks, as it writes to the elements, and
        // before setData, so the member is set to elements already in native order.
        if (state.m_swapped && !array->elementsArePointers())
            swapArrayElements(*elementType, elements, record.m_count, elementSize);
        if (array->setData(reinterpret_cast<PBase*>(object), elements, int(record.m_count)) != Result::Ok)
            logExternalBufferRefused(member);
        return Result::Ok;
    };
    return applyArrayTable(state, stream, state.m_header.m_arrayFixupSize, &PInstanceListHeader::m_arrayFixupCount,
                           PFixupUse::Array, apply);
}

namespace {

// A class rebuilt from a differing stored layout runs its static ancestor's fix-up.
bool fixesUpAfterLoad(const PClassDescriptor& descriptor)
{
    // The walk starts with the class itself, so a flag on it or on any ancestor is enough.
    for (const PClassDescriptor* at = &descriptor; at; at = at->getParent()) {
        if (at->getFlags() & ClassFlags::FixupAfterLoad)
            return true;
    }
    return false;
}

} // namespace

// An array whose count promises elements while it holds no storage (a damaged count word, or
// a fix-up that never came) would have its readers index a null pointer, on the render thread
// for an effect's parameter records: such a cluster is refused.
PResult refuseArraysWithoutStorage(PClusterLoadState& state)
{
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        const PInstanceList* list = state.getList(i);
        if (!list)
            continue;
        // Goes up the parents so that arrays declared by a base class are checked as well.
        for (const PClassDescriptor* at = list->m_class; at; at = at->getParent()) {
            for (PClassDataMember* member : at->m_dataMembers) {
                const uint32_t kind = member->getArrayKind();
                PClassDataMemberArray* array = member->getArrayView();
                // Just these two kinds are checked; members of other array kinds and plain members
                // are passed over.
                if (!array || (kind != ArrayKind::VudadArray && kind != ArrayKind::VudadSharray))
                    continue;
                for (uint32_t slot = 0; slot < list->m_slotCount; ++slot) {
                    PBase* object = list->getObject(slot);
                    // An empty array may have no storage; it is a count above 0 with null data
                    // that fails the cluster.
                    if (object && array->getCount(object) > 0 && !array->getConstData(object))
                        return refuseCorrupt("'%s::%s' of instance list %u holds %u elements and no storage",
                                             at->getName(), member->getName(), i, array->getCount(object));
                }
            }
        }
    }
    return Result::Ok;
}

// Runs the hooks in stages, each complete over all lists before the next begins: references and
// dynamic classes, then dynamic members, then the switch of lists to their loaded classes, then
// the flagged classes. The first code stops everything, and later lists are left without their
// hooks.
PResult runLoadHooks(PClusterLoadState& state)
{
    // Comes first, so that no hook reads an array that has a count but no storage.
    if (PResult result = refuseArraysWithoutStorage(state))
        return result;
    PClassDescriptor* references = getClassDescriptor<PAssetReference>();
    PClassDescriptor* classes = getClassDescriptor<PClassDescriptorDynamic>();
    PClassDescriptor* members = getClassDescriptor<PClassDataMemberDynamic>();
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        PInstanceList* list = state.getList(i);
        if (!list)
            continue;
        // Set before the list's own hook runs, and for every created list, whether or not its
        // class has a hook.
        list->m_objectsConstructed = 1;
        if (list->m_class == references || list->m_class == classes) {
            if (PResult result = list->m_class->postLoadFixup(list))
                return result;
        }
    }
    // A loop of its own, because a list of members may stand before the list of classes in the
    // file; this way every class has had its hook first.
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        PInstanceList* list = state.getList(i);
        if (list && list->m_class == members) {
            if (PResult result = list->m_class->postLoadFixup(list))
                return result;
        }
    }
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        PInstanceList* list = state.getList(i);
        const PLoadedClass& record = state.getClassRecord(i);
        if (!list || !record.isCreatable())
            continue;
        // The lookup is by stored name and works only now that the hooks of the dynamic classes
        // have run. Without a match, or if the list already has that class, the list stays as it
        // is.
        PClassDescriptor* loaded = state.m_cluster.getClassDescriptor(record.m_name);
        if (!loaded || loaded == list->m_class)
            continue;
        // Defaults are applied only if the stored class is at least as large as the loaded one: a
        // loaded class of 48 bytes takes none from a stored class of 40.
        if (loaded->isDynamic() && record.m_defaultData && loaded->getSize() <= record.getStoredSize())
            static_cast<PClassDescriptorDynamic*>(loaded)->applyDefaults(record.m_defaultData);
        list->m_class = loaded;
    }
    // Comes last because it goes by list->m_class, which the loop before may have replaced; both
    // the flag test and the hook then use the loaded class.
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        PInstanceList* list = state.getList(i);
        if (list && fixesUpAfterLoad(*list->m_class)) {
            if (PResult result = list->m_class->postLoadFixup(list))
                return result;
        }
    }
    return Result::Ok;
}

} // namespace Vudad::PSerialization::PBinary::PInternal
