/*
 * Turns the object bytes of a stored cluster into runtime objects. Each list is read either
 * straight into its own storage or, when its placement has changed, through a scratch block;
 * finishList then brings it to runtime layout and byte order and clears the pointers and
 * containers that fix-ups fill later. After that, fixHeaderClassChildren reads the child records
 * and repairs the arrays lying behind header objects, comparing them with what each object itself
 * reports. It leaves the records and a table of runs in the load state, because
 * checkHeaderClassChildren needs both once the fix-ups have been applied.
 */
#include <cstring>

#include "engine/core/class_descriptor.h"
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/serialization/cluster_load_state.h"
#include "engine/serialization/stored_offset_location.h"
#include "engine/serialization/stream.h"

namespace Vudad::PSerialization::PBinary::PInternal {

namespace {

// A slot is the start of an object's allocated block, while the handle points at the PBase inside
// it. With a class size of 64 and an offset of 16, the object at index 2 starts at byte 128 and
// its handle is at 144.
PBase* handleAt(const PClassDescriptor& descriptor, unsigned char* slot)
{
    return reinterpret_cast<PBase*>(slot + descriptor.m_offsetToBaseInAllocatedBlock);
}

// Declared ahead because this and clearObject call each other: an element held inline may itself
// contain containers.
void clearContainer(PClassDataMember& storage, PBase* handle);

// Walks the members of one object (its class and ancestors) and of everything it holds by
// value.
void clearObject(PClassDescriptor& descriptor, PBase* handle)
{
    for (PClassDescriptor* part = &descriptor; part; part = part->getParent()) {
        for (PClassDataMember* member : part->m_dataMembers) {
            auto* address = static_cast<unsigned char*>(member->getAddress(handle));
            uint32_t count = getRuntimeElementCount(*member);
            // Pointers are nulled here whatever the file held, so one that gets no fix-up stays
            // null instead of keeping a stored value.
            if (member->isPointer()) {
                std::memset(address, 0, size_t(member->getFootprint()) * count);
                continue;
            }
            // The container's handle is passed rather than the member's address, since the element
            // count has to be read from the container itself.
            if (member->getArrayKind() == ArrayKind::ElementStorage) {
                clearContainer(*member, handle);
                continue;
            }
            // Members with no class behind them, such as plain numbers, hold nothing to clear and
            // keep their loaded value.
            PClassDescriptor* nested = member->m_type ? member->m_type->getClassDescriptorView() : nullptr;
            if (!nested)
                continue;
            for (uint32_t i = 0; i < count; ++i)
                clearObject(*nested, nested->handleOf(address + size_t(i) * nested->getSize()));
        }
    }
}

// A container keeps an element held in its own storage word; anything it would hold
// elsewhere comes from a fix-up, so the container starts empty.
void clearContainer(PClassDataMember& storage, PBase* handle)
{
    PClassDescriptor& container = *storage.m_classDescriptor;
    // Both conditions are needed: the flag says the storage word can hold an element, and the
    // count of exactly 1 says that it does now. The count is read from the loaded object, so it
    // must already be in native byte order.
    bool inline_ = (storage.getFlags() & MemberFlags::InlineElement) && storage.getArrayView()->getCount(handle) == 1;
    if (!inline_) {
        // The whole container object is zeroed, not just its storage member, so that no stored
        // count is left beside a null pointer.
        std::memset(container.objectOf(handle), 0, container.getSize());
        return;
    }
    // The inline element is loaded data and stays; just the pointers and containers inside it are
    // cleared.
    PClassDescriptor* element = storage.m_type ? storage.m_type->getClassDescriptorView() : nullptr;
    if (element)
        clearObject(*element, element->handleOf(storage.getAddress(handle)));
}

// Fills every object of a converted list with its class default, then converts the stored
// objects into them; header-class children and the array bytes follow.
void convertList(PClusterLoadState& state, uint32_t index, unsigned char* source)
{
    const PInstanceListHeader& header = state.getListHeader(index);
    PLoadedClass& record = state.getClassRecord(index);
    PClassDescriptor& runtime = *record.m_runtimeDescriptor;
    PInstanceList& list = *state.getList(index);
    const PListPlacement& placement = state.getPlacement(index);
    unsigned char* storage = list.m_storage;
    // A class without a default buffer (one of no size) starts its objects zeroed.
    const unsigned char* defaults = runtime.getDefaultBuffer();
    // Defaults go in before the conversion because a runtime member with no stored counterpart has
    // nothing to be converted from and must keep the value laid down here.
    for (uint32_t i = 0; i < header.m_count; ++i) {
        unsigned char* object = storage + size_t(i) * runtime.getSize();
        if (defaults)
            std::memcpy(object, defaults, runtime.getSize());
        else
            std::memset(object, 0, runtime.getSize());
    }
    // The swap is done in place on the source, before conversion, so that convertObjects reads
    // values in native order.
    if (state.m_swapped)
        swapStoredObjects(record, source, header.m_count);
    // The target steps forward from the block start to the first handle, then back by
    // m_offsetToBase. With offsets of 16 and 4, writing starts 12 bytes into the storage.
    convertObjects(record, PObjectRun{header.m_count, record.getStoredSize(), runtime.getSize(), 1},
                   source + record.getStoredPartOffset(),
                   storage + runtime.m_offsetToBaseInAllocatedBlock - runtime.m_offsetToBase);
    // Children keep their stored distance from the header object, since child records address them
    // by that offset. With one stored object of 100 bytes and an m_objectsSize of 400, 300 bytes
    // are copied to offset 100, even if the runtime object is smaller. A larger one would overlap
    // them, which checkGrowth later turns into a failed load.
    uint32_t storedObjects = header.m_count * record.getStoredSize();
    if (record.isStoredHeaderClass() && header.m_objectsSize > storedObjects)
        std::memcpy(storage + storedObjects, source + storedObjects, header.m_objectsSize - storedObjects);
    // The arrays have a destination of their own, because a changed object size can move them away
    // from their stored offset.
    std::memcpy(placement.m_arrays, source + header.m_objectsSize, header.m_arraysSize);
}

// The source pointer selects the path: if it equals the list's storage, the bytes were read in
// place and already have the runtime layout; otherwise they sit in the scratch block and need
// converting.
void finishList(PClusterLoadState& state, uint32_t index, unsigned char* source)
{
    const PInstanceListHeader& header = state.getListHeader(index);
    PInstanceList& list = *state.getList(index);
    PClassDescriptor& runtime = *list.m_class;
    if (source == list.m_storage) {
        runtime.resetPaddingToDefault(list.m_firstObject, header.m_count);
        if (state.m_swapped) {
            for (uint32_t i = 0; i < header.m_count; ++i)
                runtime.swapEndianness(handleAt(runtime, list.m_storage + size_t(i) * runtime.getSize()), false);
        }
    } else {
        convertList(state, index, source); // converted in the loading machine's byte order
    }
    // This must come after the swap or conversion, because clearing a container looks at its
    // element count, which would be misread in the file's byte order.
    clearLoadedObjects(runtime, list.m_firstObject, header.m_count);
}

} // namespace

// An array of pointers is measured by the pointer, not by the type pointed to. A member without a
// known type gives 0, so callers must be ready for a zero size.
uint32_t getElementSize(PClassDataMember& member)
{
    PClassDataMemberArray* array = member.getArrayView();
    if (array && array->elementsArePointers())
        return sizeof(void*);
    PType* type = array ? array->getElementType() : member.m_type;
    return type ? type->getSize() : 0;
}

// The handle is first turned back into the start of its block, because consecutive objects are
// spaced by class size from block start to block start.
void clearLoadedObjects(PClassDescriptor& descriptor, PBase* first, uint32_t count)
{
    auto* slot = reinterpret_cast<unsigned char*>(descriptor.objectOf(first));
    for (uint32_t i = 0; i < count; ++i, slot += descriptor.getSize())
        clearObject(descriptor, descriptor.handleOf(slot));
}

PResult readObjectData(PClusterLoadState& state, PStreamReader& stream)
{
    uint32_t count = state.getListCount();
    if (state.m_mode == PStorageMode::SingleRead) {
        // An empty cluster returns before its load blocks are touched.
        if (state.m_header.m_totalDataSize == 0)
            return Result::Ok;
        // A PResult tests true on failure, so this form returns the error and falls through on Ok.
        if (PResult result = stream.readExact(state.m_cluster.getLoadBlocks()->m_dataStart, state.m_header.m_totalDataSize))
            return result;
        // The single read has put each list at its final address, so finishList gets the storage
        // itself as source and never converts in this mode.
        for (uint32_t i = 0; i < count; ++i) {
            if (state.getList(i))
                finishList(state, i, state.getList(i)->m_storage);
        }
        return Result::Ok;
    }
    PScopedBlock scratch;
    // One block serves all changed lists in turn, so it must be as large as the biggest of them.
    // Its contents last just until the next changed list is read.
    if (state.m_largestListSize && !scratch.allocate(state.m_largestListSize, 16))
        return Result::OutOfMemory;
    for (uint32_t i = 0; i < count; ++i) {
        const PInstanceListHeader& header = state.getListHeader(i);
        PInstanceList* list = state.getList(i);
        if (!list) {
            // A list with no runtime object still occupies bytes in the stream. They have to be
            // passed over exactly, or each later list would be read from the wrong position.
            uint32_t before = stream.getPosition();
            stream.skip(header.m_size);
            // A short skip is detected from the distance moved. Unsigned subtraction keeps that
            // distance right even if the position wraps.
            if (stream.getPosition() - before != header.m_size)
                return Result::UnknownError;
            continue;
        }
        unsigned char* target = state.getPlacement(i).m_changed ? scratch.get() : list->m_storage;
        if (PResult result = stream.readExact(target, header.m_size))
            return result;
        finishList(state, i, target);
    }
    return Result::Ok;
}

namespace {

// Four 32-bit words with no padding, matching the 16 bytes per record that are read straight from
// the stream. Changing a field breaks both the read and the word-wise swap.
struct PChildRecord
{
    uint32_t m_typeID;
    // Counted in bytes from the start of the list's first object, not from the end of the header
    // class.
    uint32_t m_offset;
    uint32_t m_flags; // bit 1: skip
    uint32_t m_count;
};

// Marks runs of pointers: fixChildRecord passes them over, and clearPointerChildren nulls them.
constexpr uint32_t kSkipChildRecord = 0x2;

// The count is in words, not bytes or records; 5 child records make 20 words.
void swapWords(void* words, uint64_t count)
{
    auto* word = static_cast<uint32_t*>(words);
    for (uint64_t i = 0; i < count; ++i)
        word[i] = __builtin_bswap32(word[i]);
}

// A header class, or one of its children's classes, that grew cannot be laid out in the
// stored bytes.
bool checkGrowth(PClusterLoadState& state, const PLoadedClass& header, const PChildRecord* records, uint32_t count,
                 PResult& result)
{
    // Growth doesn't end the loop, so a single load attempt logs each class that grew before it
    // fails.
    bool grew = false;
    PClassDescriptor& runtime = *header.m_runtimeDescriptor;
    // If 96 stored bytes became 112 at runtime, the header object would cover the first 16 bytes
    // of its children.
    if (runtime.getSize() > header.getStoredSize()) {
        printMessage(MessageWarning, "Header class '%s' is larger at runtime than stored in the file (%d vs %d bytes)\n",
                     runtime.getName(), int(runtime.getSize()), int(header.getStoredSize()));
        grew = true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        PLoadedType* type = nullptr;
        PLoadedClass* child = nullptr;
        // Resolving every record here, including those marked to skip, is what lets fixChildRecord
        // use the same IDs without testing the result again.
        if (!resolveTypeIndex(state.m_match, records[i].m_typeID, &type, &child)) {
            result = Result::NotFound;
            return false;
        }
        PClassDescriptor* childClass = child ? child->m_runtimeDescriptor : nullptr;
        if (childClass && childClass->getSize() > child->getStoredSize()) {
            printMessage(MessageWarning, "Class '%s' is larger at runtime than stored in the file (%d vs %d bytes)\n",
                         childClass->getName(), int(childClass->getSize()), int(child->getStoredSize()));
            grew = true;
        }
    }
    result = grew ? Result::UnknownError : Result::Ok;
    return !grew;
}

// Works in place on a run of children. A nonzero m_result selects conversion through a temporary
// object; with zero the layouts match and at most a byte swap is needed. Either way the run ends
// up packed at the runtime size.
PResult fixClassChildren(PClusterLoadState& state, const PLoadedClass& record, unsigned char* first, uint32_t count)
{
    PClassDescriptor& runtime = *record.m_runtimeDescriptor;
    uint32_t size = runtime.getSize();
    if (record.m_result != 0) {
        PScopedBlock temporary;
        if (!temporary.allocate(record.getStoredSize(), 16))
            return Result::OutOfMemory;
        // Runtime children are no larger than stored ones, so each is read before it is overwritten.
        for (uint32_t i = 0; i < count; ++i) {
            // The copy is needed because source and target can overlap. With 32 stored and 24
            // runtime bytes, child 1 is read from 32 and written to 24 through 47, while child 2
            // still waits untouched at 64.
            std::memcpy(temporary.get(), first + size_t(i) * record.getStoredSize(), record.getStoredSize());
            unsigned char* target = first + size_t(i) * size;
            std::memcpy(target, runtime.getDefaultBuffer(), size);
            if (state.m_swapped)
                swapStoredObjects(record, temporary.get(), 1);
            convertObjects(record, PObjectRun{1, record.getStoredSize(), size, 1},
                           temporary.get() + record.getStoredPartOffset(),
                           target + runtime.m_offsetToBaseInAllocatedBlock - runtime.m_offsetToBase);
        }
    } else if (state.m_swapped) {
        for (uint32_t i = 0; i < count; ++i)
            runtime.swapEndianness(handleAt(runtime, first + size_t(i) * size), false);
    }
    PBase* handle = handleAt(runtime, first);
    runtime.resetPaddingToDefault(handle, count);
    clearLoadedObjects(runtime, handle, count);
    return Result::Ok;
}

// Needs checkGrowth to have passed for the same records, both for the resolved types and for the
// guarantee that no child class is larger than its stored form.
PResult fixChildRecord(PClusterLoadState& state, uint32_t listIndex, const PChildRecord& child)
{
    if (child.m_flags & kSkipChildRecord)
        return Result::Ok;
    PLoadedType* type = nullptr;
    PLoadedClass* record = nullptr;
    resolveTypeIndex(state.m_match, child.m_typeID, &type, &record);
    PInstanceList& list = *state.getList(listIndex);
    auto* first = static_cast<unsigned char*>(list.m_class->objectOf(list.m_firstObject)) + child.m_offset;
    if (record && !record->m_runtimeDescriptor) {
        printMessage(MessageWarning,
                     "Skipping fix up of header class child object '%s' since there is no runtime version\n",
                     record->m_name);
        return Result::Ok;
    }
    // The stored size is the one to check, since it is at least as large as the runtime size and
    // so covers the run before and after conversion. A plain type with no runtime version counts
    // as 0 and its bytes are left alone.
    uint32_t storedSize = record ? record->getStoredSize() : (type->m_runtimeType ? type->m_runtimeType->getSize() : 0);
    // The product is taken in 64 bits; 65536 children of 65536 bytes would wrap to 0 in 32 and
    // pass.
    if (!placementHolds(state.getPlacement(listIndex), first, uint64_t(storedSize) * child.m_count))
        return refuseCorrupt("header class children reach outside instance list %u", listIndex);
    if (record)
        return fixClassChildren(state, *record, first, child.m_count);
    if (state.m_swapped && type->m_runtimeType) {
        for (uint32_t i = 0; i < child.m_count; ++i)
            type->m_runtimeType->swapEndianness(first + size_t(i) * storedSize, false);
    }
    return Result::Ok;
}

// A header object's own words say where its children are, and teardown and later searches
// follow them: every run it reports must be the next child record of the file, with the same
// place, count, type and pointer kind, inside the list's storage.
class PChildAgreement final : public PIChildClassVisitor
{
public:
    PChildAgreement(const PClusterLoadState& state, uint32_t listIndex, const PChildRecord* records, uint32_t count)
        : m_state(state), m_listIndex(listIndex), m_records(records), m_count(count)
    {
    }

    // Called once for each run the header object reports. Runs are matched by order, so the object
    // must report them in the order of the file's records.
    void visitChild(void* address, uint32_t count, PType* type, uint32_t flags) override
    {
        // A report beyond the last record means the object claims children the file doesn't have.
        if (m_next == m_count) {
            m_agrees = false;
            return;
        }
        // The index moves on even after a mismatch, so m_next tells whether anything was reported
        // at all.
        const PChildRecord& record = m_records[m_next++];
        const PInstanceList& list = *m_state.getList(m_listIndex);
        auto* header = static_cast<unsigned char*>(list.m_class->objectOf(list.m_firstObject));
        bool pointer = (flags & MemberFlags::Pointer) != 0;
        uint64_t elementSize = pointer ? sizeof(void*) : type ? type->getSize() : 0;
        // Once false, the result stays false. For a header object at 0x1000 and an m_offset of
        // 0x40, the reported address must be 0x1040, and a run is a pointer run exactly when its
        // record carries the skip flag.
        m_agrees = m_agrees && uintptr_t(address) == uintptr_t(header) + record.m_offset && count == record.m_count &&
                   type == runtimeTypeOf(m_state.m_match, record.m_typeID) &&
                   pointer == ((record.m_flags & kSkipChildRecord) != 0) &&
                   placementHolds(m_state.getPlacement(m_listIndex), address, elementSize * count);
    }

    // Comparing the counts catches an object that reports fewer runs than the file lists. No
    // records and no reports count as agreement.
    bool agrees() const { return m_agrees && m_next == m_count; }
    bool reportedNothing() const { return m_next == 0; }

private:
    const PClusterLoadState& m_state;
    uint32_t m_listIndex;
    const PChildRecord* m_records;
    uint32_t m_count;
    uint32_t m_next = 0;
    bool m_agrees = true;
};

// Child pointers come from the fix-ups alone, as member pointers do: the pointer runs the file
// names start null.
PResult clearPointerChildren(PClusterLoadState& state, uint32_t listIndex, const PChildRecord& child)
{
    // Runs held by value were dealt with in fixChildRecord, so just the pointer runs remain.
    if (!(child.m_flags & kSkipChildRecord))
        return Result::Ok;
    PInstanceList& list = *state.getList(listIndex);
    auto* first = static_cast<unsigned char*>(list.m_class->objectOf(list.m_firstObject)) + child.m_offset;
    const uint64_t bytes = uint64_t(child.m_count) * sizeof(void*);
    // fixChildRecord returned before its own bounds check for these records, so the range has to
    // be checked here before it is written.
    if (!placementHolds(state.getPlacement(listIndex), first, bytes))
        return refuseCorrupt("header class children reach outside instance list %u", listIndex);
    std::memset(first, 0, size_t(bytes));
    return Result::Ok;
}

// Reporting nothing is kept apart from disagreeing because it earns a second check after the
// fix-ups, while a disagreement fails the load at once.
enum class PChildCheck
{
    Agrees,
    Disagrees,
    ReportsNothing,
};

PChildCheck checkChildRuns(PClusterLoadState& state, uint32_t listIndex, const PChildRecord* records, uint32_t count)
{
    PChildAgreement agreement(state, listIndex, records, count);
    PInstanceList& list = *state.getList(listIndex);
    list.m_class->visitChildren(list.m_class->objectOf(list.m_firstObject), agreement);
    // Agreement is tested first, so a header object with no records and no reports is accepted
    // instead of being deferred.
    if (agreement.agrees())
        return PChildCheck::Agrees;
    return agreement.reportedNothing() ? PChildCheck::ReportsNothing : PChildCheck::Disagrees;
}

PResult refuseChildRuns(const PClusterLoadState& state, uint32_t listIndex)
{
    return refuseCorrupt("the children header class '%s' reports in instance list %u are not those of the file",
                         state.getList(listIndex)->m_class->getName(), listIndex);
}

} // namespace

// The stream must stand at the child counts, which are followed directly by the records. The
// header objects must be finished already, since their own words are used to find the children.
PResult fixHeaderClassChildren(PClusterLoadState& state, PStreamReader& stream)
{
    const PClusterHeader& header = state.m_header;
    PScopedBlock counts;
    // The records live in the state, unlike the counts, because the deferred check reads them
    // after this function has returned.
    PScopedBlock& records = state.m_childRecords;
    if (!counts.allocate(4ull * header.m_headerClassInstanceCount, 4) ||
        !records.allocate(16ull * header.m_headerClassChildCount, 4) ||
        !state.m_childRuns.allocate(8ull * state.getListCount(), 4))
        return Result::OutOfMemory;
    // Two words per list: the index of its first child record, then the number of records still to
    // be checked. Zeroing the table makes "nothing deferred" the starting state for all lists.
    auto* runs = reinterpret_cast<uint32_t*>(state.m_childRuns.get());
    std::memset(runs, 0, 8ull * state.getListCount());
    if (PResult result = stream.readExact(counts.get(), 4 * header.m_headerClassInstanceCount))
        return result;
    if (PResult result = stream.readExact(records.get(), 16 * header.m_headerClassChildCount))
        return result;
    if (state.m_swapped) {
        swapWords(counts.get(), header.m_headerClassInstanceCount);
        swapWords(records.get(), 4ull * header.m_headerClassChildCount);
    }
    auto* childCounts = reinterpret_cast<const uint32_t*>(counts.get());
    auto* children = reinterpret_cast<const PChildRecord*>(records.get());
    // Counts and records are consumed in list order, and lists passed over take neither. With
    // counts 2, 0 and 3, the header lists get records 0 to 1, none, and 2 to 4.
    uint32_t nextCount = 0;
    uint32_t nextRecord = 0;
    // A list without a runtime class is no header list; the header lists after it still
    // need their children checked.
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        if (!state.getList(i) || !(state.getList(i)->m_class->getFlags() & ClassFlags::Header))
            continue;
        // A file without child counts gives its header objects no children.
        if (header.m_headerClassInstanceCount != 0 && nextCount == header.m_headerClassInstanceCount)
            return refuseCorrupt("more header-class lists than child counts");
        uint32_t group = header.m_headerClassInstanceCount != 0 ? childCounts[nextCount++] : 0;
        // Comparing with what is left avoids a sum that could wrap. With 10 records and 8 used, a
        // group of 3 exceeds the remaining 2 and is refused.
        if (group > header.m_headerClassChildCount - nextRecord)
            return refuseCorrupt("child count %u of instance list %u exceeds the child records", group, i);
        const PChildRecord* own = children + nextRecord;
        runs[2 * i] = nextRecord;
        nextRecord += group;
        PResult result = Result::Ok;
        // Runs for the whole group before any child is rewritten.
        if (!checkGrowth(state, state.getClassRecord(i), own, group, result))
            return result;
        for (uint32_t c = 0; c < group; ++c) {
            if (PResult failed = fixChildRecord(state, i, own[c]))
                return failed;
        }
        // Also done for an empty group, so that a header object reporting children the file
        // doesn't list is refused.
        const PChildCheck check = checkChildRuns(state, i, own, group);
        if (check == PChildCheck::Disagrees)
            return refuseChildRuns(state, i);
        // An object that cannot report its children yet may report them through what its
        // fix-ups give it (a parameter buffer through its definitions): it is checked after them.
        if (check == PChildCheck::ReportsNothing)
            runs[2 * i + 1] = group;
        for (uint32_t c = 0; c < group; ++c) {
            if (PResult failed = clearPointerChildren(state, i, own[c]))
                return failed;
        }
    }
    return Result::Ok;
}

// Call this after the fix-ups and while the state still holds the records and the run table. Lists
// that already agreed have a zero count and are not visited again.
PResult checkHeaderClassChildren(PClusterLoadState& state)
{
    auto* children = reinterpret_cast<const PChildRecord*>(state.m_childRecords.get());
    auto* runs = reinterpret_cast<const uint32_t*>(state.m_childRuns.get());
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        // Without a run table nothing was deferred, so each list passes.
        const uint32_t deferred = runs ? runs[2 * i + 1] : 0;
        // This time reporting nothing is a failure as well, since no later step could supply the
        // children.
        if (deferred && checkChildRuns(state, i, children + runs[2 * i], deferred) != PChildCheck::Agrees)
            return refuseChildRuns(state, i);
    }
    return Result::Ok;
}

} // namespace Vudad::PSerialization::PBinary::PInternal
