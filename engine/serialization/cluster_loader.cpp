/*
 * Takes a cluster stream through header, packed namespace, class matching and instance list table
 * to memory that is ready for the objects, then hands over to the reading and fix-up steps.
 * loadClusterFromStream keeps one PClusterLoadState for the call, and runLoad passes it from step
 * to step, each building on what the earlier ones left there. The stream is read front to back, so
 * the order in runLoad is fixed. Result::Ok is zero: the first step with another result ends the
 * load and leaves a partly filled cluster.
 */
#include "engine/serialization/cluster_loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/class_descriptor.h"
#include "engine/core/cluster.h"
#include "engine/core/log.h"
#include "engine/core/namespace.h"
#include "engine/serialization/cluster_load_state.h"
#include "engine/serialization/stream.h"
#include "engine/serialization/utility_serialization.h"

namespace Vudad::PSerialization {

namespace PBinary::PInternal {

namespace {

// The alignment need not be a power of two but must not be 0, so callers replace an undeclared one
// by 1. For example, roundUp(13, 8) is 20 / 8 * 8 = 16.
uint64_t roundUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

PClassDescriptor& headerClass()
{
    return *getClassDescriptor<PClusterHeader>();
}

void swapHeader(PClusterHeader& header)
{
    headerClass().swapEndianness(&header, true);
}

// The bytes the header declares after the namespace, wide enough not to wrap.
uint64_t declaredBytesAfterNamespace(const PClusterHeader& header)
{
    // The sum is 64 bits wide from its first product on. 200,000,000 lists come to 7,200,000,000
    // bytes, which 32 bits would cut to 2,905,032,704.
    return 36ull * header.m_instanceListCount + header.m_totalDataSize + header.m_userFixupDataSize +
           12ull * header.m_userFixupCount + 4ull * header.m_headerClassInstanceCount +
           16ull * header.m_headerClassChildCount + header.m_pointerArrayFixupSize + header.m_pointerFixupSize +
           header.m_arrayFixupSize + header.m_indexBufferSize + header.m_vertexBufferSize;
}

// Known before reading, but a short read all the same.
PResult refuseShort()
{
    printMessage(MessageError, "Cluster file is shorter than its header declares\n");
    return Result::UnknownError;
}

// Bytes still in the stream, or none known.
bool isShorterThan(const PStreamReader& stream, uint64_t bytes)
{
    // With an unknown size nothing is refused here, and a shortage shows up later as a failed
    // readExact. With size 1000 and position 900, 100 bytes pass and 101 do not.
    uint32_t size = stream.getSize();
    return size != kUnknownStreamSize && bytes > uint64_t(size) - stream.getPosition();
}

} // namespace

bool PScopedBlock::allocate(uint64_t size, uint32_t alignment)
{
    // The old contents are lost even when the new allocation fails. Both outcomes overwrite
    // m_block, so the destructor cannot free the old block again.
    engineFree(m_block);
    m_block = size <= 0xFFFFFFFFull ? static_cast<unsigned char*>(engineAllocate(size ? size : 1, alignment)) : nullptr;
    return m_block != nullptr;
}

PResult refuseCorrupt(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    printMessage(MessageError, "Cluster file is corrupt: %s\n", text);
    return Result::CorruptData;
}

// Compares by subtraction because address + size could wrap. For storage from 100 to 200, address
// 190 with size 20 fails, since only 10 bytes are left. The end address itself passes only with
// size 0.
bool placementHolds(const PListPlacement& placement, const void* address, uint64_t size)
{
    uintptr_t at = uintptr_t(address);
    uintptr_t start = uintptr_t(placement.m_storage);
    uintptr_t end = uintptr_t(placement.m_storageEnd);
    return at >= start && at <= end && size <= end - at;
}

// Reads 84 bytes before the stored header size is known, then corrects for the difference, since
// the namespace starts at the stored size. In a swapped file whose stored size is not 84, m_header
// is left in file order, which convertHeader has to allow for.
PResult readHeaderAndNamespace(PClusterLoadState& state, PStreamReader& stream)
{
    PClusterHeader& header = state.m_header;
    if (PResult result = stream.readExact(&header, kClusterHeaderSize))
        return result;
    // The marker reveals the byte order. If it matches only after a swap, m_swapped tells later
    // steps to swap what they read.
    if (header.m_vudadMarker != kClusterMarker) {
        swapHeader(header);
        if (header.m_vudadMarker != kClusterMarker)
            return refuseCorrupt("no cluster marker in either byte order");
        state.m_swapped = 1;
    }
    if (header.m_platformID != PRendering::getClusterPlatformID())
        return refuseCorrupt("written for platform 0x%08x", header.m_platformID);
    if (header.m_packedNamespaceSize == 0)
        return refuseCorrupt("the packed namespace is empty");
    // Copied while the header is in the loading machine's order; the swap back to file order
    // further down would garble these fields.
    uint32_t storedSize = state.m_storedHeaderSize = header.m_size;
    uint32_t namespaceSize = header.m_packedNamespaceSize;
    // A stored size of 80 gives 84 - 80 = 4: the last four bytes read open the namespace, and
    // namespaceSize - 4 are still to come. Refusing a larger loan than the namespace holds also
    // keeps the subtractions below from wrapping.
    uint32_t lent = storedSize < kClusterHeaderSize ? kClusterHeaderSize - storedSize : 0;
    if (lent > namespaceSize)
        return refuseCorrupt("a %u-byte header leaves more than the namespace holds", storedSize);
    // A shorter header lends its tail to the namespace; a longer one has more to read.
    if (isShorterThan(stream, uint64_t(namespaceSize) + storedSize - kClusterHeaderSize))
        return refuseShort();
    if (!state.m_namespaceBuffer.allocate(namespaceSize, 4))
        return Result::OutOfMemory;
    unsigned char* packed = state.m_namespaceBuffer.get();
    if (storedSize != kClusterHeaderSize && state.m_swapped)
        swapHeader(header); // back to file order: part of it may belong to the namespace
    if (storedSize < kClusterHeaderSize) {
        std::memcpy(packed, reinterpret_cast<unsigned char*>(&header) + storedSize, lent);
    } else if (storedSize > kClusterHeaderSize) {
        // The extra header bytes stand before the namespace in the stream, so they are read
        // whether or not a conversion follows. The copy stays in file order, as convertHeader
        // expects.
        if (!state.m_storedHeader.allocate(storedSize, 4))
            return Result::OutOfMemory;
        std::memcpy(state.m_storedHeader.get(), &header, kClusterHeaderSize);
        if (PResult result = stream.readExact(state.m_storedHeader.get() + kClusterHeaderSize,
                                              storedSize - kClusterHeaderSize))
            return result;
    }
    if (PResult result = stream.readExact(packed + lent, namespaceSize - lent))
        return result;
    // The swap comes before check and validate, which in turn come before matchClassLayouts,
    // because each goes by the table contents.
    if (state.m_swapped)
        PPackedNamespace::swap(packed, namespaceSize);
    state.m_namespace = PPackedNamespace(packed, namespaceSize);
    if (!state.m_namespace.check())
        return refuseCorrupt("the packed namespace fails its check");
    if (!state.m_namespace.validate())
        return Result::CorruptData;
    if (PResult result = matchClassLayouts(state.m_match, state.m_namespace, PNamespace::GetGlobalNamespace()))
        return result;
    // Default objects are in the file's byte order too; converting them needs the loading machine's.
    for (uint32_t i = 0; state.m_swapped && i < state.m_match.getClassCount(); ++i) {
        const PLoadedClass& record = state.m_match.m_classes.m_els[i];
        if (record.m_defaultData)
            swapStoredObjects(record, const_cast<unsigned char*>(record.m_defaultData), 1);
    }
    return Result::Ok;
}

// Rebuilds the header in the runtime layout when the file describes that class differently. Later
// steps use the header's counts and sizes directly, so this must come before them.
PResult convertHeader(PClusterLoadState& state)
{
    PClusterHeader& header = state.m_header;
    PLoadedClass* record = state.m_match.findClassRecord(&headerClass());
    if (!record)
        return Result::NotFound;
    if (record->m_result != 0) {
        uint32_t storedSize = state.m_storedHeaderSize; // the header may be in file order now
        // An 84-byte header is the one size that was left in the loading machine's order. Swapping
        // it back gives the conversion file order for every stored size.
        if (storedSize == kClusterHeaderSize && state.m_swapped)
            swapHeader(header);
        // The stored header as the file has it, padded so its stored class can be read whole.
        uint32_t classSize = record->getStoredSize();
        // With 80 stored bytes and a stored class of 96, 96 bytes are zeroed and 80 copied over
        // them, so the last 16 read as zero. When the stored header is the longer one, its size
        // decides, so that the copy fits.
        uint32_t padded = storedSize > classSize ? storedSize : classSize;
        PScopedBlock stored;
        if (!stored.allocate(padded > kClusterHeaderSize ? padded : kClusterHeaderSize, 16))
            return Result::OutOfMemory;
        std::memset(stored.get(), 0, padded);
        std::memcpy(stored.get(), state.m_storedHeader.get() ? state.m_storedHeader.get()
                                                               : reinterpret_cast<unsigned char*>(&header),
                    storedSize);
        std::memcpy(&header, headerClass().getDefaultBuffer(), kClusterHeaderSize);
        convertObjects(*record, PObjectRun{1, classSize, kClusterHeaderSize, 1},
                       stored.get() + record->getStoredPartOffset(), reinterpret_cast<unsigned char*>(&header));
        if (state.m_swapped)
            swapHeader(header);
    }
    // Checked again because the conversion may have taken this field from a different offset than
    // the first check read.
    if (header.m_platformID != PRendering::getClusterPlatformID())
        return refuseCorrupt("written for platform 0x%08x", header.m_platformID);
    return Result::Ok;
}

// Needs the converted header, and refuses a short file before storage is allocated for data the
// stream cannot deliver.
PResult checkDeclaredSizes(const PClusterLoadState& state, const PStreamReader& stream)
{
    return isShorterThan(stream, declaredBytesAfterNamespace(state.m_header)) ? refuseShort() : Result::Ok;
}

// Links each list to its class record and gathers the totals that allocateStorage needs. The
// arrays resized here all share the list index.
PResult readInstanceListHeaders(PClusterLoadState& state, PStreamReader& stream)
{
    uint32_t count = state.m_header.m_instanceListCount;
    // Keeps the byte count given to readExact within 32 bits.
    if (count > 0xFFFFFFFFu / kInstanceListHeaderSize)
        return refuseCorrupt("%u instance lists", count);
    if (state.m_listHeaders.resize(count) || state.m_lists.resize(count) || state.m_classRecords.resize(count) ||
        state.m_placements.resize(count))
        return Result::OutOfMemory;
    state.m_cluster.clearFreshState();
    if (PResult result = stream.readExact(state.m_listHeaders.m_els, count * kInstanceListHeaderSize))
        return result;
    PClassDescriptor& listHeaderClass = *getClassDescriptor<PInstanceListHeader>();
    uint64_t dataSize = 0, arrayFixups = 0, pointerFixups = 0, pointerArrayFixups = 0, pointerSlots = 0;
    for (uint32_t i = 0; i < count; ++i) {
        PInstanceListHeader& list = state.m_listHeaders.m_els[i];
        if (state.m_swapped)
            listHeaderClass.swapEndianness(&list, true);
        // Class IDs count from 1. ID 0 wraps to 0xFFFFFFFF in the subtraction and fails the same
        // test as an ID past the table.
        if (list.m_classID - 1 >= state.m_match.getClassCount())
            return refuseCorrupt("instance list %u names class %u of %u", i, list.m_classID,
                                 state.m_match.getClassCount());
        PLoadedClass& record = state.m_match.m_classes.m_els[list.m_classID - 1];
        state.m_classRecords.m_els[i] = &record;
        // An empty class counts as one byte per object, so the file's own size still limits the
        // count. Otherwise a list of 10 bytes could claim billions of objects.
        uint64_t storedSize = record.getStoredSize() ? record.getStoredSize() : 1;
        // More object bytes than the product are accepted, because a header class keeps its
        // children behind the object.
        if (list.m_count == 0 || uint64_t(list.m_count) * storedSize > list.m_objectsSize ||
            uint64_t(list.m_objectsSize) + list.m_arraysSize != list.m_size)
            return refuseCorrupt("instance list %u declares %u objects in %u object bytes of %u", i, list.m_count,
                                 list.m_objectsSize, list.m_size);
        if (record.isStoredHeaderClass() && list.m_count != 1)
            return refuseCorrupt("instance list %u holds %u objects of header class '%s'", i, list.m_count,
                                 record.m_name);
        if (list.m_size > state.m_largestListSize)
            state.m_largestListSize = list.m_size;
        // The sums are 64 bits wide so that they cannot wrap to a matching total: two lists of
        // 0x80000000 bytes give 0x100000000, not 0.
        dataSize += list.m_size;
        arrayFixups += list.m_arrayFixupCount;
        pointerFixups += list.m_pointerFixupCount;
        pointerArrayFixups += list.m_pointerArrayFixupCount;
        pointerSlots += list.m_pointersInArraysCount;
        PClassDescriptor* runtime = record.m_runtimeDescriptor;
        if (runtime && runtime->m_instanceExtraSize) {
            uint32_t alignment = runtime->m_instanceExtraAlignment ? runtime->m_instanceExtraAlignment : 1;
            // Must follow the same rule as the placement in placeBlockList, or extra data would
            // overrun the load block. After 12 bytes, two objects of 8 bytes with alignment 8
            // start at 16 and end at 32.
            state.m_extraTotal = roundUp(state.m_extraTotal, alignment) +
                                 uint64_t(runtime->m_instanceExtraSize) * list.m_count;
            if (alignment > state.m_extraAlignment)
                state.m_extraAlignment = alignment;
        }
    }
    // Block storage is sized by the header's totals but divided up by the list sizes, so the two
    // must agree before anything is reserved.
    const PClusterHeader& header = state.m_header;
    if (dataSize != header.m_totalDataSize || arrayFixups != header.m_arrayFixupCount ||
        pointerFixups != header.m_pointerFixupCount || pointerArrayFixups != header.m_pointerArrayFixupCount ||
        pointerSlots != header.m_pointersInArraysCount)
        return refuseCorrupt("the instance lists do not add up to the header's totals");
    return Result::Ok;
}

namespace {

// Child bytes of a header class: what its list holds beyond its objects.
uint32_t childBytes(const PInstanceListHeader& list, const PClassDescriptor& runtime)
{
    // One 64-byte object in 96 object bytes leaves 32 for children. When the runtime objects need
    // more than the list has, the result is 0 instead of a wrapped difference.
    uint64_t objects = uint64_t(list.m_count) * runtime.getSize();
    return list.m_objectsSize > objects ? uint32_t(list.m_objectsSize - objects) : 0;
}

// Gives a list its place in the shared block. Lists must come in file order, with both offsets
// starting at 0, since each address is the sum of the sizes before it.
PResult placeBlockList(PClusterLoadState& state, uint32_t index, uint64_t& offset, uint64_t& extraOffset)
{
    const PInstanceListHeader& header = state.getListHeader(index);
    PLoadedClass& record = state.getClassRecord(index);
    PClassDescriptor* runtime = record.m_runtimeDescriptor;
    PListPlacement& placement = state.m_placements.m_els[index];
    uint32_t alignment = runtime ? runtime->getAlignment() : record.m_storedEntry->getAlignment();
    // Padding would break the match between the block and the file's layout, so a misaligned list
    // is refused instead.
    if (offset % alignment != 0)
        return refuseCorrupt("instance list %u starts off its class's %u-byte alignment", index, alignment);
    // The address the file's spacing demands. The allocation's own answer is compared with it,
    // since otherwise data read in one piece would land in the wrong list.
    unsigned char* expected = state.m_cluster.getLoadBlocks()->m_dataStart + offset;
    offset += header.m_size;
    if (!runtime) {
        if (record.isStoredHeaderClass())
            return refuseCorrupt("header class '%s' does not exist in the current runtime", record.m_name);
        // A list without a runtime class gets no PInstanceList but still uses up its bytes, or the
        // lists after it would shift.
        return state.m_cluster.allocateFromLoadBlock(header.m_size, alignment) == expected
                   ? Result::Ok
                   : refuseCorrupt("instance list %u does not fit its load block", index);
    }
    uint32_t children = childBytes(header, *runtime);
    PInstanceList* list = state.m_cluster.allocateInstanceList(header.m_objectsSize - children, header.m_count, runtime,
                                                               children + header.m_arraysSize);
    if (!list)
        return Result::OutOfMemory;
    // The storage is still raw here; object data are read in a later step.
    list->m_objectsConstructed = 0;
    state.m_lists.m_els[index] = list;
    if (list->m_storage != expected)
        return refuseCorrupt("instance list %u does not fit its load block", index);
    // The lists' extra data follow one another as the header check summed them.
    if (runtime->m_instanceExtraSize) {
        extraOffset = roundUp(extraOffset, runtime->m_instanceExtraAlignment ? runtime->m_instanceExtraAlignment : 1);
        list->m_instanceExtraData = state.m_blockExtraData + extraOffset;
        extraOffset += uint64_t(runtime->m_instanceExtraSize) * header.m_count;
    }
    // A class changed only by runtime members the file lacks keeps its size: it is read into
    // the scratch buffer and converted into its place, so those members take the class default.
    placement = {list->m_storage, list->m_storage + header.m_size, list->m_storage + header.m_objectsSize, nullptr, 0,
                 record.m_deepResult != 0};
    return Result::Ok;
}

PResult allocateBlockStorage(PClusterLoadState& state)
{
    const PClusterHeader& header = state.m_header;
    // Data, then the native pointer slots of pointer arrays, then the instance extra data.
    uint64_t slots = roundUp(header.m_totalDataSize, sizeof(void*));
    // With 8-byte pointers, 100 data bytes, 3 slots and an extra alignment of 16, slots is 104 and
    // extra is 104 + 24 = 128.
    uint64_t extra = roundUp(slots + uint64_t(sizeof(void*)) * header.m_pointersInArraysCount, state.m_extraAlignment);
    uint64_t total = extra + state.m_extraTotal;
    if (total > 0xFFFFFFFFull)
        return refuseCorrupt("the load block would need %llu bytes", static_cast<unsigned long long>(total));
    // Each accepted list has at least one byte, so a total of 0 means there is no list to place.
    if (total == 0)
        return Result::Ok;
    if (PResult result = state.m_cluster.reserveLoadBlock(uint32_t(total), header.m_totalDataSize, state.getListCount()))
        return result;
    unsigned char* data = state.m_cluster.getLoadBlocks()->m_dataStart;
    state.m_blockPointerSlots = data + slots;
    state.m_blockExtraData = data + extra;
    // A slot that no fix-up fills stays null.
    std::memset(state.m_blockPointerSlots, 0, sizeof(void*) * size_t(header.m_pointersInArraysCount));
    uint64_t offset = 0;
    uint64_t extraOffset = 0;
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        if (PResult result = placeBlockList(state, i, offset, extraOffset))
            return result;
    }
    return Result::Ok;
}

// Sizes the list by its runtime class, which may differ from the stored one, so the file's spacing
// no longer applies. A list without a runtime class gets no storage at all.
PResult allocateListStorage(PClusterLoadState& state, uint32_t index)
{
    const PInstanceListHeader& header = state.getListHeader(index);
    PLoadedClass& record = state.getClassRecord(index);
    PClassDescriptor* runtime = record.m_runtimeDescriptor;
    if (!runtime && record.isStoredHeaderClass())
        return refuseCorrupt("header class '%s' does not exist in the current runtime", record.m_name);
    if (!runtime)
        return Result::Ok;
    bool changed = record.m_deepResult != 0;
    uint32_t children = childBytes(header, *runtime);
    uint64_t objectsEnd = uint64_t(header.m_count) * runtime->getSize() + children;
    // Arrays (on a 16-byte boundary when converted), then the pointer slots (pointer
    // aligned), then the instance extra data.
    uint64_t extra = children + header.m_arraysSize + (changed ? 15 : 0) + (sizeof(void*) - 1) +
                     uint64_t(sizeof(void*)) * header.m_pointersInArraysCount;
    // Padding is counted at its worst, n - 1 bytes for a boundary of n, because the real addresses
    // are known only after the allocation.
    if (runtime->m_instanceExtraSize) {
        uint32_t alignment = runtime->m_instanceExtraAlignment ? runtime->m_instanceExtraAlignment : 1;
        extra += alignment - 1 + uint64_t(runtime->m_instanceExtraSize) * header.m_count;
    }
    // Guards the cast to 32 bits below. The 32-bit sum of children and m_arraysSize cannot wrap:
    // children is at most m_objectsSize, and those two sizes were checked to add up to m_size.
    if (objectsEnd + extra > 0xFFFFFFFFull)
        return refuseCorrupt("instance list %u would need more than 4 GB", index);
    PInstanceList* list = state.m_cluster.allocateInstances(header.m_count, runtime, uint32_t(extra));
    if (!list)
        return Result::OutOfMemory;
    list->m_objectsConstructed = 0;
    state.m_lists.m_els[index] = list;
    unsigned char* storage = list->m_storage;
    // An unchanged list keeps its arrays at the file's distance from the objects. In a changed one
    // the objects may end anywhere: after 0x1005 the arrays start at 0x1010.
    unsigned char* arrays = changed ? reinterpret_cast<unsigned char*>(roundUp(uintptr_t(storage + objectsEnd), 16))
                                    : storage + header.m_objectsSize;
    auto* slots = reinterpret_cast<unsigned char*>(roundUp(uintptr_t(arrays + header.m_arraysSize), sizeof(void*)));
    if (runtime->m_instanceExtraSize) {
        uint32_t alignment = runtime->m_instanceExtraAlignment ? runtime->m_instanceExtraAlignment : 1;
        list->m_instanceExtraData = reinterpret_cast<unsigned char*>(
            roundUp(uintptr_t(slots + uint64_t(sizeof(void*)) * header.m_pointersInArraysCount), alignment));
    }
    // The end here takes in the pointer slots and extra data too, while a block list's end stops
    // after its arrays.
    state.m_placements.m_els[index] = {storage,
                                       storage + uint64_t(list->m_slotCount) * runtime->getSize() + list->m_spareBytes,
                                       arrays,
                                       slots,
                                       header.m_pointersInArraysCount,
                                       changed};
    return Result::Ok;
}

} // namespace

PResult allocateStorage(PClusterLoadState& state)
{
    // Compared for equality, not as a bit test: MissingInFile together with any other difference
    // must go list by list.
    uint32_t differences = state.m_match.m_differences;
    state.m_mode = differences == 0                               ? PStorageMode::SingleRead
                   : differences == LayoutDifference::MissingInFile ? PStorageMode::SharedBlock
                                                                    : PStorageMode::PerList;
    if (state.m_mode != PStorageMode::PerList)
        return allocateBlockStorage(state);
    for (uint32_t i = 0; i < state.getListCount(); ++i) {
        if (PResult result = allocateListStorage(state, i))
            return result;
    }
    return Result::Ok;
}

namespace {

PResult runLoad(PClusterLoadState& state, PStreamReader& stream)
{
    if (PResult result = readHeaderAndNamespace(state, stream))
        return result;
    if (PResult result = convertHeader(state))
        return result;
    if (PResult result = checkDeclaredSizes(state, stream))
        return result;
    // Must precede the list steps: they read each record's runtime class, and the storage mode
    // depends on m_differences, which this call can still extend.
    if (PResult result = createDynamicClasses(state.m_match, state.m_cluster))
        return result;
    if (PResult result = state.m_buffers.beginLoad(state.m_cluster, state.m_header))
        return result;
    if (PResult result = readInstanceListHeaders(state, stream))
        return result;
    if (PResult result = allocateStorage(state))
        return result;
    if (PResult result = readObjectData(state, stream))
        return result;
    if (PResult result = resolveUserFixups(state, stream))
        return result;
    if (PResult result = fixHeaderClassChildren(state, stream))
        return result;
    if (PResult result = applyPointerArrayFixups(state, stream))
        return result;
    if (PResult result = applyPointerFixups(state, stream))
        return result;
    if (PResult result = applyArrayFixups(state, stream))
        return result;
    if (PResult result = checkHeaderClassChildren(state))
        return result;
    // Hooks wait until the fix-up steps have given pointers and arrays their values.
    if (PResult result = runLoadHooks(state))
        return result;
    return state.m_buffers.finishLoad(stream, state.m_cluster);
}

} // namespace

} // namespace PBinary::PInternal

PResult loadClusterFromStream(PStreamReader& stream, PCluster& cluster)
{
    if (!isSerializationReady())
        return Result::NotInitialized;
    if (!stream.isOpen())
        return Result::AccessDenied;
    PBinary::PInternal::PClusterLoadState state(cluster);
    PResult result = PBinary::PInternal::runLoad(state, stream);
    // Runs after success and failure alike, because a step that fails after beginLoad never
    // reaches finishLoad.
    state.m_buffers.unmap();
    return result;
}

} // namespace Vudad::PSerialization
